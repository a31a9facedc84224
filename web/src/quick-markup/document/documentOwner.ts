// The quick-markup annotation document: one store per session with its own
// undo history, the crop inside the frozen image, text drafts, the Escape
// cascade and a disposal after which nothing works any more.
import { createStore } from "zustand/vanilla";
import { nanoid } from "nanoid";
import type { AnnotationDocument, AnnotationDocumentStore, CommitResult, DocumentSource } from "../../editor/document/annotationDocument";
import type { Annotation } from "../../editor/document/annotationTypes";
import { normalizeQuickMarkupCrop, sameRect, type Rect } from "../model/crop";
import { ANNOTATION_TYPES, INITIAL_TOOL_SETTINGS, TOOL_PRESETS, isQuickMarkupTool, notAvailable } from "../model/tools";

export interface QuickMarkupSessionView {
  sessionId: string;
  png: ArrayLike<number> | ArrayBuffer | Uint8Array;
  sourceBounds: { width: number; height: number };
  crop: Rect | null;
  activeWindowLabel: string | null;
}

export type EscapeOutcome = "session-cancelled" | "gesture-cancelled" | "draft-committed";

export type FinalizeDocument = Pick<
  AnnotationDocument,
  "source" | "annotations" | "selectedId" | "editingTextId" | "editingTextDraft" | "currentTool" | "cropRect" | "toolSettings"
>;

export interface QuickMarkupDocumentOwner {
  store: AnnotationDocumentStore;
  prepareForFinalize: () => FinalizeDocument;
  handleEscape: () => EscapeOutcome;
  escape: () => EscapeOutcome;
  cancel: () => void;
  dispose: () => void;
  /**
   * A document made before its crop was known starts over at this crop: only
   * while nothing has been done in it (no history, nothing drawn); false when
   * it is too late.
   */
  startAtCrop: (crop: Rect | null) => boolean;
  readonly disposed: boolean;
}

interface Snapshot {
  annotations: Annotation[];
  cropRect: Rect;
  selectedId: string | null;
  editingTextId: string | null;
  editingTextDraft: string | null;
}

export const HISTORY_LIMIT = 50;
const DISPOSED = "AnnotationDocumentOwner has been disposed";
const DATA_URL_CHUNK = 32768;

function copyBytes(png: QuickMarkupSessionView["png"] | null | undefined): Uint8Array {
  if (png == null) throw new Error("Quick Markup source PNG is required");
  if (png instanceof Uint8Array) return new Uint8Array(png);
  if (png instanceof ArrayBuffer) return new Uint8Array(png.slice(0));
  if (!Array.isArray(png)) throw new Error("Quick Markup source PNG is invalid");
  // One pass that checks and copies: a monitor's PNG is millions of numbers,
  // and iterator-based copies of that many are slow in the engine.
  const out = new Uint8Array(png.length);
  for (let i = 0; i < png.length; i++) {
    const b: unknown = png[i];
    if (typeof b !== "number") throw new Error("Quick Markup source PNG is invalid");
    out[i] = b;
  }
  return out;
}

function pngUrl(bytes: Uint8Array): { url: string; owned: boolean } {
  if (typeof URL !== "undefined" && typeof URL.createObjectURL === "function" && typeof Blob !== "undefined") {
    return { url: URL.createObjectURL(new Blob([bytes as BlobPart], { type: "image/png" })), owned: true };
  }
  let binary = "";
  for (let i = 0; i < bytes.length; i += DATA_URL_CHUNK) binary += String.fromCharCode(...bytes.subarray(i, i + DATA_URL_CHUNK));
  return { url: `data:image/png;base64,${btoa(binary)}`, owned: false };
}

const isText = (a: Annotation | undefined) => !!a && (a.type === "text" || a.type === "callout");
const clone = <T,>(v: T): T => JSON.parse(JSON.stringify(v)) as T;

const EMPTY_SOURCE: DocumentSource = { bytes: new Uint8Array(0), objectUrl: "", imageElement: null, width: 0, height: 0 };

/** A picture of the session's image that is already decoded, of the source's size. */
function usablePicture(picture: HTMLImageElement | null | undefined, width: number, height: number) {
  return picture && picture.complete && picture.naturalWidth === width && picture.naturalHeight === height ? picture : null;
}

/**
 * `picture` is the frozen image the overlay already shows, when it has one:
 * the same PNG the session holds, so the editor draws it at once instead of
 * decoding the whole screenshot a second time.
 */
export function createAnnotationDocumentOwner(
  session: QuickMarkupSessionView,
  picture?: HTMLImageElement | null,
): QuickMarkupDocumentOwner {
  const { width, height } = session.sourceBounds ?? { width: NaN, height: NaN };
  if (!(Number.isFinite(width) && width > 0 && Number.isFinite(height) && height > 0))
    throw new Error("Quick Markup source bounds must be positive");
  const bytes = copyBytes(session.png);
  const { url, owned } = pngUrl(bytes);
  const borrowed = usablePicture(picture, width, height);
  const imageElement = borrowed ?? (typeof Image !== "undefined" ? new Image() : null);
  if (imageElement && !borrowed) imageElement.src = url;
  const source: DocumentSource = { bytes, objectUrl: url, imageElement, width, height };

  let disposed = false;
  let past: Snapshot[] = [];
  let future: Snapshot[] = [];
  let gesture: Snapshot | null = null;

  const guard = () => {
    if (disposed) throw new Error(DISPOSED);
  };
  // Every action refuses once the document is gone.
  const action =
    <A extends unknown[], R>(fn: (...args: A) => R) =>
    (...args: A): R => {
      guard();
      return fn(...args);
    };

  const store = createStore<AnnotationDocument>()(() => ({}) as AnnotationDocument);
  const get = () => store.getState();
  const set = (patch: Partial<AnnotationDocument>) => store.setState(patch);

  const snapshot = (s: AnnotationDocument, withEditing: boolean): Snapshot => {
    const byId = (id: string | null) => (id ? s.annotations.find((a) => a.id === id) : undefined);
    const editing = withEditing && isText(byId(s.editingTextId)) ? s.editingTextId : null;
    return {
      annotations: clone(s.annotations),
      cropRect: { ...s.cropRect },
      selectedId: byId(s.selectedId) ? s.selectedId : null,
      editingTextId: editing,
      editingTextDraft: editing ? s.editingTextDraft : null,
    };
  };
  const sameAs = (a: Snapshot, b: Snapshot) => JSON.stringify(a) === JSON.stringify(b);
  const flags = () => {
    if (!disposed) set({ canUndo: past.length > 0, canRedo: future.length > 0 });
  };
  const push = (entry: Snapshot) => {
    past.push(entry);
    if (past.length > HISTORY_LIMIT) past.shift();
    future = [];
  };
  const commitGesture = () => {
    if (!gesture) return;
    const start = gesture;
    gesture = null;
    if (!sameAs(snapshot(get(), false), start)) push(start);
    flags();
  };
  // Before each discrete change: close the gesture, then keep the state.
  const record = () => {
    commitGesture();
    push(snapshot(get(), false));
  };
  const startGesture = () => {
    if (!gesture) gesture = snapshot(get(), false);
  };
  const clearTransient = { dragLivePosition: null, focusBlurDrawingPreview: null } as const;
  const restore = (s: Snapshot) => {
    set({
      annotations: clone(s.annotations),
      cropRect: { ...s.cropRect },
      selectedId: s.selectedId,
      editingTextId: s.editingTextId,
      editingTextDraft: s.editingTextDraft,
      ...clearTransient,
    });
    flags();
  };

  const endEditing = () => set({ editingTextId: null, editingTextDraft: null });

  const commitTextDraft = (): CommitResult => {
    const s = get();
    if (!s.editingTextId) return "none";
    const id = s.editingTextId;
    const target = s.annotations.find((a) => a.id === id);
    if (!isText(target)) {
      set({ editingTextId: null, editingTextDraft: null, selectedId: s.selectedId === id ? null : s.selectedId });
      return "discarded";
    }
    const text = s.editingTextDraft ?? target!.text ?? "";
    if (text.trim()) {
      if (text !== target!.text) {
        record();
        set({ annotations: get().annotations.map((a) => (a.id === id ? { ...a, text } : a)) });
      }
      endEditing();
      flags();
      return "committed";
    }
    record();
    set({
      annotations: get().annotations.filter((a) => a.id !== id),
      selectedId: get().selectedId === id ? null : get().selectedId,
    });
    endEditing();
    flags();
    return "discarded";
  };

  const patchOf = (target: Annotation, changes: Partial<Annotation>) => {
    const { type: _ignored, ...rest } = changes;
    const differs = Object.entries(rest).some(([k, v]) => JSON.stringify((target as unknown as Record<string, unknown>)[k]) !== JSON.stringify(v));
    return differs ? rest : null;
  };

  const update = (id: string, changes: Partial<Annotation>, silent: boolean) => {
    const target = get().annotations.find((a) => a.id === id);
    if (!target) return;
    const patch = patchOf(target, changes);
    if (!patch) return;
    if (silent) startGesture();
    else record();
    set({ annotations: get().annotations.map((a) => (a.id === id ? { ...a, ...patch } : a)) });
    flags();
  };

  const discardGesture = (): boolean => {
    const s = get();
    const had = !!gesture || s.dragLivePosition != null || s.focusBlurDrawingPreview != null;
    if (gesture) {
      const start = gesture;
      gesture = null;
      const editing = start.annotations.find((a) => a.id === s.editingTextId);
      const keep = isText(editing);
      set({
        annotations: clone(start.annotations),
        cropRect: { ...start.cropRect },
        selectedId: keep ? s.editingTextId : start.annotations.some((a) => a.id === s.selectedId) ? s.selectedId : null,
        editingTextId: keep ? s.editingTextId : null,
        editingTextDraft: keep ? s.editingTextDraft : null,
      });
    }
    set({ ...clearTransient });
    flags();
    return had;
  };

  const step = (from: () => Snapshot[], to: () => Snapshot[]) => {
    commitTextDraft();
    commitGesture();
    const list = from();
    if (list.length === 0) return;
    const entry = list.pop()!;
    to().push(snapshot(get(), false));
    restore(entry);
  };

  store.setState({
    source,
    annotations: [],
    selectedId: null,
    editingTextId: null,
    editingTextDraft: null,
    currentTool: "select",
    dragLivePosition: null,
    focusBlurDrawingPreview: null,
    cropRect: normalizeQuickMarkupCrop({ width, height }, session.crop),
    toolSettings: { ...INITIAL_TOOL_SETTINGS },
    canUndo: false,
    canRedo: false,
    addAnnotation: action((a) => {
      if (!ANNOTATION_TYPES.has(a.type)) throw notAvailable(a.type);
      record();
      const id = nanoid();
      set({ annotations: [...get().annotations, { ...a, id } as Annotation] });
      flags();
      return id;
    }),
    updateAnnotation: action((id, changes) => update(id, changes, false)),
    updateAnnotationSilent: action((id, changes) => update(id, changes, true)),
    commitHistory: action(() => commitGesture()),
    deleteAnnotation: action((id) => {
      const s = get();
      if (!s.annotations.some((a) => a.id === id)) return;
      record();
      set({
        annotations: s.annotations.filter((a) => a.id !== id),
        selectedId: s.selectedId === id ? null : s.selectedId,
        editingTextId: s.editingTextId === id ? null : s.editingTextId,
        editingTextDraft: s.editingTextId === id ? null : s.editingTextDraft,
        ...clearTransient,
      });
      flags();
    }),
    setSelectedId: action((id) => {
      commitTextDraft();
      const exists = id != null && get().annotations.some((a) => a.id === id);
      set({ selectedId: exists ? id : null, ...(exists ? { editingTextId: null, editingTextDraft: null } : {}) });
    }),
    setEditingTextId: action((id) => {
      const target = id == null ? undefined : get().annotations.find((a) => a.id === id);
      if (!isText(target)) return endEditing();
      set({ selectedId: id, editingTextId: id, editingTextDraft: target!.text ?? "" });
    }),
    setEditingTextDraft: action((text) => set({ editingTextDraft: text })),
    setCurrentTool: action((tool) => {
      if (!isQuickMarkupTool(tool)) throw notAvailable(tool);
      commitTextDraft();
      set({
        currentTool: tool,
        selectedId: null,
        editingTextId: null,
        editingTextDraft: null,
        toolSettings: { ...get().toolSettings, ...TOOL_PRESETS[tool] },
      });
    }),
    setCropRect: action((r) => {
      const next = normalizeQuickMarkupCrop({ width, height }, r);
      if (sameRect(next, get().cropRect)) return;
      record();
      set({ cropRect: next });
      flags();
    }),
    setDragLivePosition: action((p) => set({ dragLivePosition: p })),
    setFocusBlurDrawingPreview: action((p) => set({ focusBlurDrawingPreview: p })),
    getNextNumber: action(() => {
      const settings = get().toolSettings;
      set({ toolSettings: { ...settings, numberCounter: settings.numberCounter + 1 } });
      return settings.numberCounter;
    }),
    commitTextDraft: action(commitTextDraft),
    updateTextContent: action((id, text) => {
      const s = get();
      const target = s.annotations.find((a) => a.id === id);
      if (!isText(target)) return;
      if (!text.trim()) {
        record();
        set({ annotations: s.annotations.filter((a) => a.id !== id), selectedId: s.selectedId === id ? null : s.selectedId });
      } else if (text !== target!.text) {
        record();
        set({ annotations: s.annotations.map((a) => (a.id === id ? { ...a, text } : a)) });
      }
      if (get().editingTextId === id) endEditing();
      flags();
    }),
    discardGesture: action(discardGesture),
    saveToHistoryDebounced: action(() => startGesture()),
    undo: action(() => step(() => past, () => future)),
    redo: action(() => step(() => future, () => past)),
  } as Partial<AnnotationDocument> as AnnotationDocument);

  const prepareForFinalize = (): FinalizeDocument => {
    guard();
    commitGesture();
    commitTextDraft();
    commitGesture();
    set({ ...clearTransient });
    const s = get();
    return {
      source: { ...s.source, bytes: new Uint8Array(s.source.bytes) },
      annotations: clone(s.annotations),
      selectedId: s.selectedId,
      editingTextId: s.editingTextId,
      editingTextDraft: s.editingTextDraft,
      currentTool: s.currentTool,
      cropRect: { ...s.cropRect },
      toolSettings: { ...s.toolSettings },
    };
  };

  const dispose = () => {
    if (disposed) return;
    gesture = null;
    past = [];
    future = [];
    set({
      source: EMPTY_SOURCE,
      annotations: [],
      selectedId: null,
      editingTextId: null,
      editingTextDraft: null,
      cropRect: { x: 0, y: 0, width: 0, height: 0 },
      ...clearTransient,
      canUndo: false,
      canRedo: false,
    });
    disposed = true;
    if (imageElement && !borrowed) imageElement.removeAttribute("src");
    if (owned) URL.revokeObjectURL(url);
  };

  const handleEscape = (): EscapeOutcome => {
    if (disposed) return "session-cancelled";
    const s = get();
    if (gesture || s.dragLivePosition != null || s.focusBlurDrawingPreview != null) {
      discardGesture();
      return "gesture-cancelled";
    }
    if (s.editingTextId && commitTextDraft() !== "none") return "draft-committed";
    dispose();
    return "session-cancelled";
  };

  const startAtCrop = (crop: Rect | null): boolean => {
    const s = get();
    if (disposed || gesture || past.length > 0 || future.length > 0 || s.annotations.length > 0) return false;
    const next = normalizeQuickMarkupCrop({ width, height }, crop);
    if (!sameRect(next, s.cropRect)) set({ cropRect: next });
    return true;
  };

  return {
    store,
    prepareForFinalize,
    startAtCrop,
    handleEscape,
    escape: handleEscape,
    cancel: dispose,
    dispose,
    get disposed() {
      return disposed;
    },
  };
}
