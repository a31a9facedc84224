// How the editor finishes its session with the core: claim the operation,
// render and install the PNG, then copy, save or cancel, rolling the claim
// back where the core can still take it.
import type Konva from "konva";
import { invoke, listen } from "../native";
import { renderAnnotatedImage, renderAnnotatedPng } from "../editor/export/render";
import { dataUrlToBytes } from "../editor/export/exportErrors";
import { saveImageToLocation, stripVerbatimPrefix } from "../editor/export/save";
import { useExportStore } from "../editor/export/exportStore";
import { useSettingsStore } from "../stores/settingsStore";
import i18n from "../i18n";
import { newRequestId } from "../main/capture/uuid";
import { timed, timedAsync } from "../lib/timing";
import type { FinalizeDocument } from "./document/documentOwner";

export class QuickMarkupFinalizeError extends Error {
  constructor(
    message: string,
    readonly category: string,
    readonly operationId: string | undefined,
    readonly retryable: boolean,
    readonly sessionLocked: boolean,
  ) {
    super(message);
    this.name = "QuickMarkupFinalizeError";
  }
}

export type FinalizeKind = "copy" | "save";

export interface FinalizeOptions {
  /** Called once the picture is rendered and installed: the page has nothing left to draw for it. */
  onRendered?: () => void;
}

export interface CopyOptions extends FinalizeOptions {
  onProgress?: (payload: { operationId: string; phase: string; elapsedMs: number }) => void;
}

export interface QuickMarkupFinalizer {
  readonly canFinalize: boolean;
  copy?: (document: FinalizeDocument, options?: CopyOptions) => Promise<unknown>;
  save?: (document: FinalizeDocument, options?: FinalizeOptions) => Promise<unknown>;
  cancel?: () => Promise<unknown>;
}

/** A rejected command as the editor's error: the core's category object, or "internal". */
export function toFinalizeError(error: unknown): QuickMarkupFinalizeError {
  if (error && typeof error === "object" && typeof (error as { category?: unknown }).category === "string") {
    const e = error as { category: string; operationId?: unknown; retryable?: unknown; sessionLocked?: unknown };
    return new QuickMarkupFinalizeError(
      e.category,
      e.category,
      typeof e.operationId === "string" ? e.operationId : undefined,
      e.retryable === true,
      e.sessionLocked === true,
    );
  }
  return new QuickMarkupFinalizeError("internal", "internal", undefined, false, false);
}

export const failureText = (kind: FinalizeKind) =>
  i18n.t(kind === "copy" ? "messages:quickMarkupCopyFailed" : "messages:quickMarkupSaveFailed");

/** The failure a copy or save reports: the kind's text, the error's facts. */
export function wrapFailure(kind: FinalizeKind, error: unknown): QuickMarkupFinalizeError {
  const text = failureText(kind);
  if (error instanceof QuickMarkupFinalizeError)
    return new QuickMarkupFinalizeError(text, error.category, error.operationId, error.retryable, error.sessionLocked);
  return new QuickMarkupFinalizeError(text, "internal", undefined, false, false);
}

async function command<T>(name: string, args: Record<string, unknown>): Promise<T> {
  try {
    return await invoke<T>(name, args);
  } catch (e) {
    throw toFinalizeError(e);
  }
}

const newOperationId = () => newRequestId();

/**
 * Resolves once the page has rendered the document changes made before it was
 * called: a store change renders synchronously in a microtask queued at the
 * change. A timer would also let a frame be painted first (up to 60 ms).
 */
export const afterStoreRender = () => Promise.resolve();

export interface DefaultFinalizerOptions {
  sessionId: string;
  getStage: () => Konva.Stage | null;
}

export function createDefaultFinalizer({ sessionId, getStage }: DefaultFinalizerOptions): QuickMarkupFinalizer {
  const recover = (operationId: string) => invoke("recover_finalize", { sessionId, operationId }).catch(() => undefined);

  // A copy goes to the clipboard and is encoded for speed; a saved file keeps
  // the web view's smaller encoding.
  const render = (kind: FinalizeKind, stage: Konva.Stage, document: FinalizeDocument): Uint8Array => {
    const args = { stage, document, cropRect: document.cropRect, pixelRatio: 1 };
    return kind === "copy" ? renderAnnotatedPng(args) : dataUrlToBytes(renderAnnotatedImage(args));
  };

  const prepare = async (kind: FinalizeKind, document: FinalizeDocument, options: FinalizeOptions) => {
    const stage = getStage();
    if (!stage) throw new Error(failureText(kind));
    const operationId = newOperationId();
    // The claim goes out first and the picture is drawn while it travels; it
    // is used only once the claim is granted, and a refusal ends the attempt
    // as before. The page renders the settled document first, so a text
    // draft just committed is on the stage.
    const claim = timedAsync("quick-markup:begin", () => command("begin_finalize", { sessionId, operationId, kind }));
    claim.catch(() => undefined);
    await afterStoreRender();
    let drawn: { png: Uint8Array } | { failure: unknown };
    try {
      drawn = { png: timed("quick-markup:render", () => render(kind, stage, document)) };
    } catch (e) {
      drawn = { failure: e };
    }
    await claim;
    try {
      if ("failure" in drawn) throw drawn.failure;
      const png = drawn.png;
      // The bridge carries a byte array as the array of numbers the command reads.
      await timedAsync("quick-markup:install", () => command("install_finalized_png", { sessionId, operationId, png }));
      options.onRendered?.();
      return { operationId, png };
    } catch (e) {
      await recover(operationId);
      throw toFinalizeError(e);
    }
  };

  const copy = async (document: FinalizeDocument, options: CopyOptions = {}) => {
    try {
      const { operationId } = await prepare("copy", document, options);
      let unlisten: (() => void) | null = null;
      if (options.onProgress) {
        const onProgress = options.onProgress;
        unlisten = await listen<{ operationId: string; phase: string; elapsedMs: number }>("clipboard-progress", (event) => {
          if (event.payload?.operationId === operationId) onProgress(event.payload);
        }).catch(() => null);
      }
      try {
        return await invoke("complete_quick_markup_copy", { sessionId, operationId });
      } catch (e) {
        const failure = toFinalizeError(e);
        if (!failure.sessionLocked) await recover(operationId);
        throw failure;
      } finally {
        unlisten?.();
      }
    } catch (e) {
      throw wrapFailure("copy", e);
    }
  };

  const save = async (document: FinalizeDocument, options: FinalizeOptions = {}) => {
    try {
      const { operationId, png } = await prepare("save", document, options);
      const settings = useSettingsStore.getState();
      const exportState = useExportStore.getState();
      try {
        const saved = await saveImageToLocation({
          format: "png",
          saveLocation: settings.saveLocation,
          customSavePath: settings.customSavePath,
          filenameTemplate: exportState.filenameTemplate,
          counter: exportState.exportCounter,
          width: document.cropRect.width,
          height: document.cropRect.height,
          bytes: png,
          onSuccess: () => useExportStore.getState().incrementCounter(),
        });
        useExportStore.getState().setLastSavePath(stripVerbatimPrefix(saved.savedPath));
      } catch (e) {
        await recover(operationId);
        throw toFinalizeError(e);
      }
      try {
        return await invoke("complete_quick_markup_save", { sessionId, operationId });
      } catch (e) {
        // The file is written: the session cannot go back to annotating.
        const f = toFinalizeError(e);
        throw new QuickMarkupFinalizeError(f.message, f.category, f.operationId, false, true);
      }
    } catch (e) {
      throw wrapFailure("save", e);
    }
  };

  const cancel = () => command("cancel_quick_markup_session", { sessionId });

  return {
    get canFinalize() {
      return getStage() !== null;
    },
    copy,
    save,
    cancel,
  };
}

export const finalizerComplete = (f: QuickMarkupFinalizer) => f.canFinalize && !!f.copy && !!f.save && !!f.cancel;
