import { createStore, type StoreApi } from "zustand/vanilla";
import { useAnnotationStore, type AnnotationFields, type LiveRect } from "./annotationStore";
import { useImageStore } from "../image/imageStore";
import { useCropStore, type Rect } from "../crop/cropStore";
import { useHistoryStore } from "../history/historyStore";
import { pickToolStyle, type Annotation, type NewAnnotation, type ToolStyle } from "./annotationTypes";

export interface DocumentSource {
  bytes: Uint8Array;
  objectUrl: string;
  imageElement: HTMLImageElement | null;
  width: number;
  height: number;
}

export type CommitResult = "none" | "discarded" | "committed";

export interface AnnotationDocumentOperations {
  addAnnotation: (a: NewAnnotation) => string;
  updateAnnotation: (id: string, patch: Partial<Annotation>) => void;
  updateAnnotationSilent: (id: string, patch: Partial<Annotation>) => void;
  commitHistory: () => void;
  deleteAnnotation: (id: string) => void;
  setSelectedId: (id: string | null) => void;
  setEditingTextId: (id: string | null) => void;
  setEditingTextDraft: (text: string | null) => void;
  setCurrentTool: (tool: string) => void;
  setCropRect: (r: Rect | null) => void;
  setDragLivePosition: (p: AnnotationFields["dragLivePosition"]) => void;
  setFocusBlurDrawingPreview: (r: LiveRect | null) => void;
  getNextNumber: () => number;
  commitTextDraft: () => CommitResult;
  updateTextContent: (id: string, text: string) => void;
  discardGesture: () => boolean;
  saveToHistoryDebounced: () => void;
  undo: () => void;
  redo: () => void;
}

export interface AnnotationDocument extends AnnotationDocumentOperations {
  source: DocumentSource;
  annotations: Annotation[];
  selectedId: string | null;
  editingTextId: string | null;
  editingTextDraft: string | null;
  currentTool: string;
  dragLivePosition: AnnotationFields["dragLivePosition"];
  focusBlurDrawingPreview: LiveRect | null;
  cropRect: Rect;
  toolSettings: ToolStyle & { numberCounter: number };
  canUndo: boolean;
  canRedo: boolean;
}

export type AnnotationDocumentStore = StoreApi<AnnotationDocument>;

export interface AnnotationDocumentOwner {
  store: AnnotationDocumentStore;
  connect: () => void;
  disconnect: () => void;
  dispose: () => void;
}

const EMPTY_BYTES = new Uint8Array(0);

function readSource(): DocumentSource {
  const s = useImageStore.getState();
  return {
    bytes: s.imageBytes ?? EMPTY_BYTES,
    objectUrl: s.imageUrl ?? "",
    imageElement: s.imageElement,
    width: s.originalWidth,
    height: s.originalHeight,
  };
}

function fullRect(source: DocumentSource): Rect {
  return { x: 0, y: 0, width: Math.max(0, source.width), height: Math.max(0, source.height) };
}

function readCrop(source: DocumentSource): Rect {
  const r = useCropStore.getState().cropRect;
  return r ? { ...r, width: Math.max(0, r.width), height: Math.max(0, r.height) } : fullRect(source);
}

function readAnnotationGroup() {
  const a = useAnnotationStore.getState();
  return {
    annotations: a.annotations,
    selectedId: a.selectedId,
    editingTextId: a.editingTextId,
    editingTextDraft: a.editingTextDraft,
    currentTool: a.currentTool,
    dragLivePosition: a.dragLivePosition,
    focusBlurDrawingPreview: a.focusBlurDrawingPreview,
    toolSettings: { ...pickToolStyle(a), numberCounter: a.numberCounter },
  };
}

function readHistory() {
  const h = useHistoryStore.getState();
  return { canUndo: h.past.length > 0, canRedo: h.future.length > 0 };
}

/** Assembles the editor's stores into the one document the canvas components read. */
export function createAnnotationDocumentOwner(): AnnotationDocumentOwner {
  let disposed = false;
  let unsubscribers: (() => void)[] = [];

  const guard = <A extends unknown[], R>(f: (...args: A) => R) => (...args: A): R => {
    if (disposed) throw new Error("AnnotationDocumentOwner has been disposed");
    return f(...args);
  };
  const ann = () => useAnnotationStore.getState();

  const operations: AnnotationDocumentOperations = {
    addAnnotation: guard((a) => ann().addAnnotation(a)),
    updateAnnotation: guard((id, patch) => ann().updateAnnotation(id, patch)),
    updateAnnotationSilent: guard((id, patch) => ann().updateAnnotationSilent(id, patch)),
    commitHistory: guard(() => ann().saveToHistory()),
    deleteAnnotation: guard((id) => ann().deleteAnnotation(id)),
    setSelectedId: guard((id) => ann().setSelected(id)),
    setEditingTextId: guard((id) => ann().setEditingTextId(id)),
    setEditingTextDraft: guard((t) => ann().setEditingTextDraft(t)),
    setCurrentTool: guard((tool) => ann().setTool(tool)),
    setCropRect: guard((r) => useCropStore.getState().setCropRect(r ? { ...r } : null)),
    setDragLivePosition: guard((p) => ann().setDragLivePosition(p)),
    setFocusBlurDrawingPreview: guard((r) => ann().setFocusBlurDrawingPreview(r)),
    getNextNumber: guard(() => ann().getNextNumber()),
    commitTextDraft: guard((): CommitResult => {
      const { editingTextId, editingTextDraft, annotations, selectedId } = ann();
      if (!editingTextId) return "none";
      const target = annotations.find((a) => a.id === editingTextId);
      if (!target) {
        useAnnotationStore.setState({
          editingTextId: null,
          editingTextDraft: null,
          selectedId: selectedId === editingTextId ? null : selectedId,
        });
        return "discarded";
      }
      const draft = editingTextDraft ?? target.text ?? "";
      if (!draft.trim()) {
        ann().updateTextContent(editingTextId, draft);
        return "discarded";
      }
      ann().updateTextContent(editingTextId, draft);
      return "committed";
    }),
    updateTextContent: guard((id, text) => ann().updateTextContent(id, text)),
    discardGesture: guard(() => {
      const { dragLivePosition, focusBlurDrawingPreview } = ann();
      const had = dragLivePosition !== null || focusBlurDrawingPreview !== null;
      useAnnotationStore.setState({ dragLivePosition: null, focusBlurDrawingPreview: null });
      return had;
    }),
    saveToHistoryDebounced: guard(() => ann().saveToHistoryDebounced()),
    undo: guard(() => ann().undo()),
    redo: guard(() => ann().redo()),
  };

  const initialSource = readSource();
  const store = createStore<AnnotationDocument>()(() => ({
    ...operations,
    ...readAnnotationGroup(),
    source: initialSource,
    cropRect: readCrop(initialSource),
    ...readHistory(),
  }));

  const publish = (patch: Partial<AnnotationDocument>) => {
    if (!disposed) store.setState(patch);
  };

  const connect = () => {
    if (disposed || unsubscribers.length) return;
    const source = readSource();
    publish({ ...readAnnotationGroup(), source, cropRect: readCrop(source), ...readHistory() });
    unsubscribers = [
      useAnnotationStore.subscribe((s, prev) => {
        if (
          s.annotations !== prev.annotations ||
          s.selectedId !== prev.selectedId ||
          s.editingTextId !== prev.editingTextId ||
          s.editingTextDraft !== prev.editingTextDraft ||
          s.currentTool !== prev.currentTool ||
          s.dragLivePosition !== prev.dragLivePosition ||
          s.focusBlurDrawingPreview !== prev.focusBlurDrawingPreview ||
          s.numberCounter !== prev.numberCounter ||
          pickToolStyleChanged(s, prev)
        ) {
          publish(readAnnotationGroup());
        }
      }),
      useImageStore.subscribe((s, prev) => {
        const changed =
          s.imageBytes !== prev.imageBytes || s.imageUrl !== prev.imageUrl || s.originalWidth !== prev.originalWidth || s.originalHeight !== prev.originalHeight;
        if (changed) {
          const next = readSource();
          publish(useCropStore.getState().cropRect ? { source: next } : { source: next, cropRect: fullRect(next) });
        } else if (s.imageElement !== prev.imageElement) {
          publish({ source: { ...store.getState().source, imageElement: s.imageElement } });
        }
      }),
      useCropStore.subscribe((s, prev) => {
        if (s.cropRect !== prev.cropRect) publish({ cropRect: readCrop(store.getState().source) });
      }),
      useHistoryStore.subscribe(() => publish(readHistory())),
    ];
  };

  const disconnect = () => {
    unsubscribers.forEach((u) => u());
    unsubscribers = [];
  };

  return {
    store,
    connect,
    disconnect,
    dispose: () => {
      disconnect();
      disposed = true;
    },
  };
}

function pickToolStyleChanged(a: AnnotationFields, b: AnnotationFields): boolean {
  const x = pickToolStyle(a);
  const y = pickToolStyle(b);
  return (Object.keys(x) as (keyof ToolStyle)[]).some((k) => x[k] !== y[k]);
}
