// The quick-markup editor: one document per session, the canvas, the bars
// placed around the crop, and the three ways to end the session.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import type Konva from "konva";
import { useStore } from "zustand";
import { AnnotationDocumentProvider } from "../editor/document/AnnotationDocumentProvider";
import i18n from "../i18n";
import { prepareFastPng } from "../editor/export/fastPng";
import { timed } from "../lib/timing";
import "./quickMarkup.css";
import { QuickMarkupActionBar, type ActiveOperation } from "./QuickMarkupActionBar";
import { QuickMarkupCanvas } from "./QuickMarkupCanvas";
import { holdLayerDraws } from "./layerDrawHold";
import { QuickMarkupToolRail } from "./QuickMarkupToolRail";
import { QuickMarkupToolSettings } from "./QuickMarkupToolSettings";
import { createAnnotationDocumentOwner, type QuickMarkupDocumentOwner, type QuickMarkupSessionView } from "./document/documentOwner";
import { QuickMarkupFinalizeError, createDefaultFinalizer, finalizerComplete, type QuickMarkupFinalizer } from "./finalizer";
import type { QuickMarkupLayout } from "./model/layout";
import { initialToolbarPlacement, placeQuickMarkupToolbars } from "./model/placement";
import { toolNameKey, type QuickMarkupToolSettings as Settings } from "./model/tools";
import { srOnly } from "./Toolbar";
import { useQuickMarkupShortcuts } from "./useQuickMarkupShortcuts";

export interface QuickMarkupAppProps {
  session: QuickMarkupSessionView;
  controller?: QuickMarkupFinalizer;
  /** The session's image already decoded (the overlay's frozen image). */
  picture?: HTMLImageElement | null;
  /**
   * Built ahead while its session is still being confirmed, out of sight: it
   * takes no keys until this turns false. Its first frame then only paints
   * what is laid out and drawn already.
   */
  preparing?: boolean;
}

const t = (key: string, options?: Record<string, unknown>) => i18n.t(key, options);

/** Readies what a copy needs (its encoder) while the selection is still being drawn. */
export function prepareQuickMarkup(): void {
  void prepareFastPng();
}

function StatusLine({ text }: { text: string }) {
  return (
    <div role="status" aria-live="polite" data-testid="quick-markup-status" style={srOnly}>
      {text}
    </div>
  );
}

export function QuickMarkupApp({ session, controller, picture, preparing = false }: QuickMarkupAppProps) {
  const [owner, setOwner] = useState<{ id: string; owner: QuickMarkupDocumentOwner; made: number } | null>(null);
  const [startError, setStartError] = useState<string | null>(null);
  // Counts documents that had to be made anew for the same session.
  const [remade, setRemade] = useState(0);

  // Before the first paint, so the editor shows in the frame after the dark area.
  useLayoutEffect(() => {
    let created: QuickMarkupDocumentOwner | null = null;
    try {
      created = timed("quick-markup:document", () => createAnnotationDocumentOwner(session, picture));
      setOwner({ id: session.sessionId, owner: created, made: remade });
      setStartError(null);
    } catch (e) {
      setOwner(null);
      setStartError(e instanceof Error ? e.message : String(e));
    }
    return () => created?.dispose();
    // A new session id is a new document; the same session keeps its own.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [session.sessionId, remade]);

  // An editor built before its crop was known takes the crop it is given
  // while it is prepared; a document in which something was done is made anew.
  const crop = session.crop;
  useLayoutEffect(() => {
    if (!preparing || !owner || owner.id !== session.sessionId) return;
    if (!owner.owner.startAtCrop(crop)) setRemade((n) => n + 1);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [preparing, owner, crop?.x, crop?.y, crop?.width, crop?.height]);

  if (!owner || owner.id !== session.sessionId || owner.made !== remade) {
    return (
      <div style={{ position: "fixed", inset: 0, background: "#070b14" }}>
        <StatusLine text={startError ?? t("toolbar:markupProgress.starting")} />
      </div>
    );
  }
  // A document made anew is a new editor.
  return <Editor key={`${owner.id}:${owner.made}`} session={session} owner={owner.owner} controller={controller} preparing={preparing} />;
}

interface EditorProps {
  session: QuickMarkupSessionView;
  owner: QuickMarkupDocumentOwner;
  controller?: QuickMarkupFinalizer;
  preparing: boolean;
}

function Editor({ session, owner, controller, preparing }: EditorProps) {
  const store = owner.store;
  const [active, setActive] = useState<ActiveOperation>(null);
  const [locked, setLocked] = useState(false);
  const [status, setStatus] = useState("");
  const [layout, setLayout] = useState<QuickMarkupLayout | null>(null);
  const [stage, setStage] = useState<Konva.Stage | null>(null);
  const [barSize, setBarSize] = useState<{ width: number; height: number } | null>(null);
  const [pictureReady, setPictureReady] = useState(false);
  const stageRef = useRef<Konva.Stage | null>(null);
  const activeRef = useRef<ActiveOperation>(null);
  const barRef = useRef<HTMLDivElement>(null);
  const tool = useStore(store, (d) => d.currentTool);
  const settings = useStore(store, (d) => d.toolSettings) as Settings;
  const canUndo = useStore(store, (d) => d.canUndo);
  const canRedo = useStore(store, (d) => d.canRedo);

  const finalizer = useMemo(
    () => controller ?? createDefaultFinalizer({ sessionId: session.sessionId, getStage: () => stageRef.current }),
    [controller, session.sessionId],
  );
  const onStage = useCallback((s: Konva.Stage | null) => {
    stageRef.current = s;
    setStage(s);
  }, []);
  const onPictureReady = useCallback(() => setPictureReady(true), []);
  const complete = stage !== null && finalizerComplete(finalizer);
  useEffect(prepareQuickMarkup, []);
  // For the latency benchmark: the editor with its frozen image on screen.
  useEffect(() => {
    if (!pictureReady || preparing) return;
    let frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(() => performance.mark?.("quick-markup:painted"));
    });
    return () => cancelAnimationFrame(frame);
  }, [pictureReady, preparing]);

  const begin = (op: Exclude<ActiveOperation, null>) => {
    activeRef.current = op;
    setActive(op);
  };
  const failed = (e: unknown) => {
    const error = e instanceof QuickMarkupFinalizeError ? e : null;
    activeRef.current = null;
    setActive(null);
    // The session cannot go back to annotating: only a cancel can end it.
    if (error?.sessionLocked) setLocked(true);
    setStatus(e instanceof Error ? e.message : String(e));
  };
  const ready = () => activeRef.current === null && !locked && complete;

  const copy = () => {
    if (!ready() || !finalizer.copy) return;
    // Held before the disabled state renders: the canvas shows it once the picture is drawn.
    const release = holdLayerDraws();
    begin("copy");
    const copying = t("toolbar:markupProgress.copying");
    setStatus(copying);
    Promise.resolve()
      .then(() => finalizer.copy!(owner.prepareForFinalize(), { onRendered: release, onProgress: () => setStatus(`${copying} 15s`) }))
      .catch(failed)
      .finally(release);
  };
  const save = () => {
    if (!ready() || !finalizer.save) return;
    const release = holdLayerDraws();
    begin("save");
    setStatus(t("toolbar:markupProgress.saving"));
    Promise.resolve()
      .then(() => finalizer.save!(owner.prepareForFinalize(), { onRendered: release }))
      .catch(failed)
      .finally(release);
  };
  const cancel = () => {
    if (activeRef.current !== null || !complete || !finalizer.cancel) return;
    begin("cancel");
    Promise.resolve()
      .then(() => finalizer.cancel!())
      .then(() => owner.cancel())
      .catch(failed);
  };
  const selectTool = (next: string) => {
    store.getState().setCurrentTool(next);
    setStatus(t("toolbar:toolActive", { tool: t(`toolbar:${toolNameKey(next)}`) }));
  };
  const changeSettings = (changed: Partial<Settings>) => {
    store.setState({ toolSettings: { ...store.getState().toolSettings, ...changed } });
  };

  useQuickMarkupShortcuts({
    enabled: !preparing,
    operationActive: active !== null,
    locked,
    editingText: () => !owner.disposed && store.getState().editingTextId !== null,
    run: (action) => {
      if (action === "escape") {
        if (owner.handleEscape() === "session-cancelled") cancel();
      } else if (action === "commit-text") {
        if (!owner.disposed) store.getState().commitTextDraft();
      } else if (owner.disposed) {
        return;
      } else if (action === "undo") store.getState().undo();
      else if (action === "redo") store.getState().redo();
      else if (action === "copy") copy();
      else if (action === "save") save();
    },
  });

  // The settings bar is an obstacle for the other bars.
  useLayoutEffect(() => {
    const el = barRef.current;
    if (!el) return setBarSize(null);
    const measure = () => {
      const r = el.getBoundingClientRect();
      setBarSize((cur) => (cur && cur.width === r.width && cur.height === r.height ? cur : { width: r.width, height: r.height }));
    };
    measure();
    const observer = typeof ResizeObserver !== "undefined" ? new ResizeObserver(measure) : null;
    observer?.observe(el);
    return () => observer?.disconnect();
  }, [tool]);

  const placement = layout
    ? placeQuickMarkupToolbars({ viewport: layout.viewport, crop: layout.crop, safeInsets: layout.safeInsets, settingsBar: barSize })
    : initialToolbarPlacement({ width: window.innerWidth, height: window.innerHeight });
  const disabled = active !== null || locked;

  return (
    <AnnotationDocumentProvider store={store}>
      <div data-testid="quick-markup-app" style={{ position: "fixed", inset: 0, background: "#070b14", overflow: "hidden" }}>
        <QuickMarkupCanvas interactionDisabled={disabled} onLayout={setLayout} onStage={onStage} onPictureReady={onPictureReady} />
        <QuickMarkupToolRail
          currentTool={tool}
          orientation={placement.rail.orientation}
          tooltipSide={placement.rail.tooltipSide}
          disabled={disabled}
          onSelect={selectTool}
          style={{ left: placement.rail.x, top: placement.rail.y, width: placement.rail.width, height: placement.rail.height }}
        />
        <QuickMarkupToolSettings ref={barRef} tool={tool} settings={settings} disabled={disabled} onChange={changeSettings} />
        <QuickMarkupActionBar
          active={active}
          locked={locked}
          finalizerComplete={complete}
          canUndo={canUndo}
          canRedo={canRedo}
          tooltipSide={placement.actions.tooltipSide}
          style={{ left: placement.actions.x, top: placement.actions.y, width: placement.actions.width, height: placement.actions.height }}
          onCancel={cancel}
          onUndo={() => !owner.disposed && store.getState().undo()}
          onRedo={() => !owner.disposed && store.getState().redo()}
          onSave={save}
          onCopy={copy}
        />
        <StatusLine text={status} />
      </div>
    </AnnotationDocumentProvider>
  );
}
