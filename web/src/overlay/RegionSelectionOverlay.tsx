// The region overlay: the frozen monitor image, a rectangle drawn on it, and
// the outcome sent to the main page ("region-selected" or
// "region-selection-cancelled") before the overlays are closed.
import { Suspense, lazy, useCallback, useEffect, useLayoutEffect, useRef, useState, type CSSProperties, type MouseEvent } from "react";
import { flushSync } from "react-dom";
import { invoke, listen } from "../native";
import { continuationsEqual, type CaptureContinuation } from "../capture/continuation";
import type { QuickMarkupSessionView } from "../quick-markup/document/documentOwner";
import { foreseenSessionView, sameSessionView } from "../quick-markup/document/sessionView";
import { promotionCrop } from "../quick-markup/model/crop";
import { overlayClient, windowLabel } from "./overlayClient";
import { pictureAddress } from "./pictureAddress";
import {
  HANDLE_PLACES,
  HANDLE_SIZE,
  contains,
  handleAt,
  moveSelection,
  normalizeDrag,
  resizeSelection,
  roundHalfUp,
  selectionFromDrag,
  toPhysical,
  type Drag,
  type Handle,
  type Point,
  type Rect,
} from "./selection";
import { readRegionSelectionMode } from "./selectionMode";

type Mode = "idle" | "drawing" | "confirming" | "moving" | "resizing";

interface Activation {
  generation: number;
  continuation: CaptureContinuation;
}

interface DragStart {
  point: Point;
  rect: Rect;
  handle: Handle | null;
}

const ACCENT = "#0078d4";

// The quick-markup editor loads only for markup captures, fetched as soon as
// such a capture activates so the promotion does not wait for it. Once loaded
// it is rendered directly: a lazy component suspends on its first render even
// then, and React holds a fallback it has shown for half a second.
type QuickMarkupModule = typeof import("../quick-markup/QuickMarkupApp");
let quickMarkupModule: QuickMarkupModule | null = null;
const loadQuickMarkup = () =>
  import("../quick-markup/QuickMarkupApp").then((m) => {
    m.prepareQuickMarkup();
    quickMarkupModule = m;
    return m;
  });
const QuickMarkupApp = lazy(() => loadQuickMarkup().then((m) => ({ default: m.QuickMarkupApp })));

/** Resolves after the next two animation frames: what was set is then painted. */
export function nextPaint(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())));
}

// Resolves once the picture is decoded, which the web view does off the page's
// thread: the element then paints at once, where a merely loaded one would be
// decoded by the first paint that draws it. A loaded element keeps its bytes,
// so the Blob's address is let go once it has been decoded.
function loadImage(src: string): Promise<{ img: HTMLImageElement; bytes: Uint8Array | null }> {
  let address: ReturnType<typeof pictureAddress>;
  try {
    address = pictureAddress(src);
  } catch {
    return Promise.reject(new Error("image failed to load"));
  }
  const img = new Image();
  img.decoding = "async";
  img.src = address.url;
  return img.decode().then(
    () => {
      address.release();
      return { img, bytes: address.bytes ?? null };
    },
    () => {
      address.release();
      return Promise.reject(new Error("image failed to load"));
    },
  );
}

// Start-up milestones on the page's performance timeline, for the benchmark.
const mark = (name: string) => performance.mark?.(`overlay:${name}`);

const viewport = () => ({ width: window.innerWidth, height: window.innerHeight });

// The decoded element itself goes on the page: a new element for the same
// data URL would parse the URL again and might decode again.
function FrozenImage({ picture }: { picture: HTMLImageElement }) {
  const host = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const parent = host.current;
    if (!parent) return;
    picture.alt = "";
    picture.draggable = false;
    Object.assign(picture.style, frozenImage);
    parent.appendChild(picture);
    return () => picture.remove();
  }, [picture]);
  return <div ref={host} style={{ display: "contents" }} />;
}

export function RegionSelectionOverlay() {
  const [mode, setMode] = useState<Mode>("idle");
  const [drag, setDrag] = useState<Drag | null>(null);
  const [selection, setSelection] = useState<Rect | null>(null);
  const [activeHandle, setActiveHandle] = useState<Handle | null>(null);
  const [image, setImage] = useState<string | null>(null);
  const [ready, setReady] = useState(false);
  const [quickMarkup, setQuickMarkupState] = useState<QuickMarkupEditor | null>(null);
  const quickMarkupRef = useRef<QuickMarkupEditor | null>(null);
  const setQuickMarkup = (next: QuickMarkupEditor | null) => {
    quickMarkupRef.current = next;
    setQuickMarkupState(next);
  };
  // The frozen image as decoded for this activation, and its PNG; the editor
  // draws the one and starts from the other.
  const frozen = useRef<HTMLImageElement | null>(null);
  const frozenPng = useRef<Uint8Array | null>(null);
  const promoting = useRef(false);
  // Tells one editor build from the next, so a new build is a new editor.
  const editorBuilds = useRef(0);

  // Values the asynchronous steps and document listeners read at their time.
  const generation = useRef(0);
  const inProgress = useRef(false);
  const activated = useRef(false);
  const activation = useRef<Activation | null>(null);
  const scale = useRef(1);
  const imageSize = useRef<{ width: number; height: number } | null>(null);
  const busy = useRef(false);
  const readyRef = useRef(false);
  const modeRef = useRef<Mode>("idle");
  const selectionRef = useRef<Rect | null>(null);
  const dragStart = useRef<DragStart | null>(null);
  const surface = useRef<HTMLDivElement>(null);

  const setModeBoth = (m: Mode) => {
    modeRef.current = m;
    setMode(m);
  };
  const dragRef = useRef<Drag | null>(null);
  const setDragBoth = (d: Drag | null) => {
    dragRef.current = d;
    setDrag(d);
  };
  const setSelectionBoth = (r: Rect | null) => {
    selectionRef.current = r;
    setSelection(r);
  };
  const setReadyBoth = (r: boolean) => {
    readyRef.current = r;
    setReady(r);
  };

  const sendReady = useCallback((gen: number, continuation: CaptureContinuation) => {
    if (gen !== generation.current) return;
    overlayClient.ready(continuation).catch(() => undefined);
  }, []);

  const showAndFocus = async () => {
    const win = overlayClient.window();
    // Both go out at once: the core runs a page's window calls on its main
    // thread in the order they were sent, so the window is shown before it is
    // focused, and the page waits for one round trip instead of two.
    await Promise.all([win.show(), win.setFocus()]);
    surface.current?.focus();
  };

  // A markup capture's editor is built out of sight once the overlay shows,
  // at the whole image: a selection then only moves its crop, and the
  // promotion no longer waits for the editor's build (about 100 ms at 1080p).
  const prepareEditor = useCallback(async (gen: number, continuation: CaptureContinuation) => {
    const module = await loadQuickMarkup().catch(() => null);
    const picture = frozen.current;
    const png = frozenPng.current;
    const size = imageSize.current;
    if (!module || gen !== generation.current || quickMarkupRef.current || busy.current || !picture || !png || !size) return;
    const view = foreseenSessionView(continuation.sessionId, png, size, null, windowLabel());
    setQuickMarkup({ view, picture, preparing: true, build: ++editorBuilds.current });
  }, []);

  const activate = useCallback(async () => {
    if (inProgress.current || activated.current) return;
    inProgress.current = true;
    const gen = ++generation.current;
    const stale = () => gen !== generation.current;
    activation.current = null;
    setReadyBoth(false);
    setModeBoth("idle");
    setDragBoth(null);
    setSelectionBoth(null);
    imageSize.current = null;
    frozen.current = null;
    frozenPng.current = null;
    setQuickMarkup(null);
    dragStart.current = null;
    busy.current = false;

    let continuation: CaptureContinuation | null = null;
    try {
      mark("activate");
      continuation = await overlayClient.continuation();
      if (stale()) return;
      if (!continuation) throw new Error("Overlay activation has no capture continuation");
      activation.current = { generation: gen, continuation };
      if (continuation.action === "markup") void loadQuickMarkup().catch(() => undefined);
      mark("image-requested");
      const [factor, data] = await Promise.all([
        overlayClient.window().scaleFactor(),
        overlayClient.screenshot(continuation),
      ]);
      if (stale()) return;
      mark("image-received");
      const ratio = window.devicePixelRatio;
      scale.current = ratio ? ratio : factor;
      imageSize.current = {
        width: Math.max(1, roundHalfUp(window.innerWidth * scale.current)),
        height: Math.max(1, roundHalfUp(window.innerHeight * scale.current)),
      };
      if (data) {
        const src = data.startsWith("data:") ? data : `data:image/png;base64,${data}`;
        try {
          const { img, bytes } = await loadImage(src);
          if (stale()) return;
          imageSize.current = { width: Math.max(1, img.naturalWidth), height: Math.max(1, img.naturalHeight) };
          frozen.current = img;
          frozenPng.current = bytes;
          setImage(src);
          mark("image-decoded");
        } catch {
          console.error("Failed to load screenshot");
        }
      } else {
        console.warn("No screenshot data available");
      }
      // Shown only once the frozen image is on the page, so the desktop never
      // sees an empty overlay. A hidden page does not paint, so waiting for
      // frames here would only delay the show: the image is committed now and
      // the first frame after mapping draws it.
      flushSync(() => setReadyBoth(true));
      mark("committed");
      await showAndFocus();
      if (stale()) return;
      await nextPaint();
      mark("shown");
      activated.current = true;
      inProgress.current = false;
      sendReady(gen, continuation);
      if (continuation.action === "markup") void prepareEditor(gen, continuation);
    } catch (e) {
      if (stale()) return;
      inProgress.current = false;
      if (!continuation) {
        console.error(e instanceof Error ? e.message : e);
        setReadyBoth(false);
        return;
      }
      activation.current = activation.current ?? { generation: gen, continuation };
      console.error("Overlay activation failed:", e);
      scale.current = 1;
      setReadyBoth(true);
      await overlayClient.window().show().catch(() => undefined);
      sendReady(gen, continuation);
    }
  }, [sendReady, prepareEditor]);

  useEffect(() => {
    void activate();
    let unlisten: (() => void) | null = null;
    let gone = false;
    listen("overlay-activate", () => void activate())
      .then((off) => (gone ? off() : (unlisten = off)))
      .catch(() => undefined);
    return () => {
      gone = true;
      unlisten?.();
      generation.current += 1;
      inProgress.current = false;
      activated.current = false;
      activation.current = null;
      imageSize.current = null;
    };
  }, [activate]);

  const deliver = useCallback(async (kind: "confirm" | "cancel", rect?: Rect) => {
    const act = activation.current;
    if (busy.current || !act) return;
    const { continuation, generation: gen } = act;
    const stale = () => gen !== generation.current;
    const label = windowLabel();
    busy.current = true;
    setReadyBoth(false);
    setModeBoth("idle");
    setDragBoth(null);
    setImage(null);
    setQuickMarkup(null);
    try {
      if (kind === "confirm" && rect) {
        try {
          const monitor = await overlayClient.monitor(continuation);
          if (stale()) return;
          const shot = await overlayClient.takeScreenshot(continuation);
          if (stale()) return;
          if (!shot) throw new Error(`Screenshot data unavailable for ${label}`);
          const physical = toPhysical(rect, scale.current);
          await overlayClient.emit("region-selected", {
            ...physical,
            ...(monitor && monitor.id != null ? { monitorId: monitor.id } : {}),
            windowLabel: label,
            screenshotBase64: shot,
            continuation,
          });
        } catch (e) {
          if (stale()) return;
          const current = await overlayClient.continuation().catch(() => undefined);
          if (stale()) return;
          // The capture was replaced meanwhile: it is not ours to answer.
          if (current === undefined || !continuationsEqual(current, continuation)) return;
          console.error("Failed to get overlay monitor:", e);
          await overlayClient.emit("region-selection-cancelled", { windowLabel: label, continuation });
        }
      } else {
        await overlayClient.clearScreenshot(continuation);
        if (stale()) return;
        await overlayClient.emit("region-selection-cancelled", { windowLabel: label, continuation });
      }
    } catch (e) {
      console.error("Emit error:", e);
    }
    if (stale()) return;
    try {
      const closed = await overlayClient.close(continuation);
      if (closed !== true) return;
    } catch (e) {
      console.error("Close overlay error:", e);
      try {
        await overlayClient.window().hide();
      } catch (h) {
        console.error("Hide window error:", h);
      }
    }
    if (!stale()) busy.current = false;
  }, []);

  // A markup capture's selection turns this window into its quick-markup editor.
  // While the core checks and commits the promotion, the editor out of sight
  // (built ahead, or now if there is none) takes the view the answer will be;
  // it is shown once the answer is that view, and any other answer starts it
  // anew from the answer.
  const promote = useCallback(async (rect: Rect) => {
    const act = activation.current;
    if (busy.current || promoting.current || !act) return;
    const size = imageSize.current ?? { width: window.innerWidth, height: window.innerHeight };
    const crop = promotionCrop(rect, size, scale.current);
    const label = windowLabel();
    promoting.current = true;
    busy.current = true;
    mark("promotion-requested");
    const answer = invoke<QuickMarkupSessionView>("promote_overlay_to_quick_markup", {
      sessionId: act.continuation.sessionId,
      windowLabel: label,
      crop,
    });
    const picture = frozen.current;
    const foreseen =
      quickMarkupModule && picture && frozenPng.current && imageSize.current
        ? foreseenSessionView(act.continuation.sessionId, frozenPng.current, imageSize.current, crop, label)
        : null;
    // The editor built ahead, when there is one, only moves to the crop.
    const build = quickMarkupRef.current?.preparing ? quickMarkupRef.current.build : ++editorBuilds.current;
    if (foreseen) setQuickMarkup({ view: foreseen, picture, preparing: true, build });
    try {
      const [view] = await Promise.all([answer, loadQuickMarkup().catch(() => null)]);
      mark("promotion-answered");
      // At once, so the editor shows in the frame the web view is about to
      // paint rather than in the one after.
      flushSync(() => {
        setReadyBoth(false);
        setDragBoth(null);
        setSelectionBoth(null);
        setImage(null);
        if (foreseen && sameSessionView(foreseen, view)) setQuickMarkup({ view: foreseen, picture, preparing: false, build });
        else setQuickMarkup({ view, picture: frozen.current, preparing: false, build: ++editorBuilds.current });
      });
    } catch (e) {
      promoting.current = false;
      busy.current = false;
      setModeBoth("confirming");
      console.error("Quick Markup promotion failed:", e);
    }
  }, []);

  const commit = useCallback(
    (rect: Rect) => {
      if (activation.current?.continuation.action === "markup") {
        void promote(rect);
        return;
      }
      void deliver("confirm", rect);
    },
    [deliver, promote],
  );

  const accepting = () => readyRef.current && !busy.current;
  const pointOf = (e: { clientX: number; clientY: number }): Point => ({ x: e.clientX, y: e.clientY });

  const onMouseDown = (e: MouseEvent) => {
    if (!accepting()) return;
    const p = pointOf(e);
    const sel = selectionRef.current;
    if (modeRef.current === "confirming" && sel) {
      const handle = handleAt(sel, p);
      if (handle) {
        dragStart.current = { point: p, rect: sel, handle };
        setActiveHandle(handle);
        setModeBoth("resizing");
        return;
      }
      if (contains(sel, p)) {
        dragStart.current = { point: p, rect: sel, handle: null };
        setModeBoth("moving");
        return;
      }
    }
    if (modeRef.current === "idle" || modeRef.current === "confirming") {
      setSelectionBoth(null);
      dragStart.current = null;
      setModeBoth("drawing");
      setDragBoth({ startX: p.x, startY: p.y, endX: p.x, endY: p.y });
    }
  };

  const onMouseMove = (e: MouseEvent) => {
    if (!accepting() || modeRef.current !== "drawing") return;
    const p = pointOf(e);
    if (dragRef.current) setDragBoth({ ...dragRef.current, endX: p.x, endY: p.y });
  };

  const onMouseUp = (e: MouseEvent) => {
    if (!accepting() || modeRef.current !== "drawing" || !dragRef.current) return;
    const p = pointOf(e);
    const rect = selectionFromDrag({ ...dragRef.current, endX: p.x, endY: p.y });
    setDragBoth(null);
    if (!rect) {
      setSelectionBoth(null);
      setModeBoth("idle");
      return;
    }
    setSelectionBoth(rect);
    if (readRegionSelectionMode() === "quick") commit(rect);
    else setModeBoth("confirming");
  };

  const onDoubleClick = (e: MouseEvent) => {
    const sel = selectionRef.current;
    if (!accepting() || modeRef.current !== "confirming" || !sel || !contains(sel, pointOf(e))) return;
    commit(sel);
  };

  // Moving and resizing follow the pointer over the whole document.
  useEffect(() => {
    if (mode !== "moving" && mode !== "resizing") return;
    const move = (e: globalThis.MouseEvent) => {
      const start = dragStart.current;
      if (!start) return;
      const p = pointOf(e);
      const next =
        modeRef.current === "moving"
          ? moveSelection(start.rect, p.x - start.point.x, p.y - start.point.y, viewport())
          : resizeSelection(start.rect, start.handle!, p, viewport());
      setSelectionBoth(next);
    };
    const up = () => {
      setActiveHandle(null);
      setModeBoth("confirming");
    };
    document.addEventListener("mousemove", move);
    document.addEventListener("mouseup", up);
    return () => {
      document.removeEventListener("mousemove", move);
      document.removeEventListener("mouseup", up);
    };
  }, [mode]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!readyRef.current) return;
      if (e.key === "Escape") {
        e.preventDefault();
        void deliver("cancel");
      } else if (e.key === "Enter" && modeRef.current === "confirming" && selectionRef.current && !busy.current) {
        e.preventDefault();
        commit(selectionRef.current);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [commit, deliver]);

  const Loaded = quickMarkupModule?.QuickMarkupApp;
  // Keyed, so the editor built out of sight stays the same editor once the
  // overlay before it is gone.
  const editor = quickMarkup && (
    <div key={`quick-markup-${quickMarkup.build}`} data-testid="overlay-quick-markup" style={quickMarkup.preparing ? outOfSight : undefined}>
      {Loaded ? (
        <Loaded session={quickMarkup.view} picture={quickMarkup.picture} preparing={quickMarkup.preparing} />
      ) : (
        <Suspense fallback={<div style={{ ...fullWindow, background: "#070b14" }} />}>
          <QuickMarkupApp session={quickMarkup.view} picture={quickMarkup.picture} />
        </Suspense>
      )}
    </div>
  );
  if (quickMarkup && !quickMarkup.preparing) return editor;

  const box = mode === "drawing" && drag ? normalizeDrag(drag) : selection;
  const cursor = !ready
    ? "default"
    : mode === "moving"
      ? "move"
      : mode === "resizing" && activeHandle
        ? HANDLE_PLACES[activeHandle].cursor
        : "crosshair";

  const overlay = (
    <div
      key="overlay"
      ref={surface}
      data-testid="overlay-surface"
      tabIndex={0}
      style={{ ...fullWindow, cursor }}
      onMouseDown={onMouseDown}
      onMouseMove={onMouseMove}
      onMouseUp={onMouseUp}
      onDoubleClick={onDoubleClick}
    >
      {image && frozen.current && <FrozenImage picture={frozen.current} />}
      {mode === "idle" && <div style={dimLayer} />}
      {box && (
        <div
          data-testid="overlay-selection"
          style={{
            ...selectionBox,
            left: box.x,
            top: box.y,
            width: box.width,
            height: box.height,
            pointerEvents: mode === "drawing" ? "none" : undefined,
            cursor: mode === "confirming" || mode === "moving" ? "move" : undefined,
          }}
        >
          {mode === "confirming" &&
            (Object.keys(HANDLE_PLACES) as Handle[]).map((h) => (
              <div
                key={h}
                style={{
                  ...handleStyle,
                  left: `calc(${HANDLE_PLACES[h].left * 100}% - ${HANDLE_SIZE / 2}px)`,
                  top: `calc(${HANDLE_PLACES[h].top * 100}% - ${HANDLE_SIZE / 2}px)`,
                  cursor: HANDLE_PLACES[h].cursor,
                }}
              />
            ))}
        </div>
      )}
      {box && mode !== "idle" && (
        <div style={{ ...sizeLabel, left: box.x, top: Math.max(0, box.y - 28) }}>
          {Math.round(box.width)} x {Math.round(box.height)}
        </div>
      )}
      {ready && mode === "idle" && (
        <div style={idleHint}>
          <div>Kéo để chọn vùng</div>
          <div style={{ fontSize: 12, opacity: 0.8 }}>ESC để hủy</div>
        </div>
      )}
      {mode === "confirming" && (
        <div style={confirmHint}>
          <div>Enter hoặc double-click để chụp</div>
          <div style={{ opacity: 0.8 }}>Kéo để điều chỉnh vùng, ESC để hủy</div>
        </div>
      )}
    </div>
  );
  return <>{[overlay, editor]}</>;
}

interface QuickMarkupEditor {
  view: QuickMarkupSessionView;
  picture: HTMLImageElement | null;
  /** Built from the foreseen view while the promotion is answered. */
  preparing: boolean;
  build: number;
}

// Laid out at the window's size and drawn, but beside the window and hidden.
// Hidden in place, the web view spent longer on the frame after the build
// (at 3840x2160 about 90 ms past the layers' draws, against 65 ms beside the
// window). The transform makes this box the one the editor's fixed elements
// are placed in, of the window's size.
const outOfSight: CSSProperties = {
  position: "fixed",
  left: 0,
  top: 0,
  width: "100vw",
  height: "100vh",
  transform: "translateX(-300vw)",
  visibility: "hidden",
};

const fullWindow: CSSProperties = {
  position: "fixed",
  inset: 0,
  userSelect: "none",
  outline: "none",
  background: "#000",
};
const frozenImage: CSSProperties = {
  position: "absolute",
  inset: 0,
  width: "100vw",
  height: "100vh",
  objectFit: "fill",
  pointerEvents: "none",
};
const dimLayer: CSSProperties = { position: "absolute", inset: 0, background: "rgba(0, 0, 0, 0.3)" };
const selectionBox: CSSProperties = {
  position: "absolute",
  border: `2px solid ${ACCENT}`,
  background: "transparent",
  boxShadow: "0 0 0 9999px rgba(0, 0, 0, 0.4)",
  zIndex: 1,
};
const handleStyle: CSSProperties = {
  position: "absolute",
  width: HANDLE_SIZE,
  height: HANDLE_SIZE,
  background: ACCENT,
  border: "1px solid #fff",
};
const sizeLabel: CSSProperties = {
  position: "absolute",
  zIndex: 2,
  color: "#fff",
  fontSize: 12,
  background: "rgba(0, 120, 212, 0.9)",
  padding: "4px 8px",
  borderRadius: 4,
  whiteSpace: "nowrap",
};
const idleHint: CSSProperties = {
  position: "absolute",
  left: "50%",
  top: "50%",
  transform: "translate(-50%, -50%)",
  zIndex: 2,
  color: "#fff",
  fontSize: 16,
  background: "rgba(0, 0, 0, 0.7)",
  padding: "12px 24px",
  borderRadius: 8,
  textAlign: "center",
  pointerEvents: "none",
};
const confirmHint: CSSProperties = {
  position: "absolute",
  left: "50%",
  top: 20,
  transform: "translateX(-50%)",
  zIndex: 2,
  color: "#fff",
  fontSize: 12,
  background: "rgba(0, 0, 0, 0.75)",
  padding: "8px 12px",
  borderRadius: 6,
  textAlign: "center",
  pointerEvents: "none",
};
