import { nanoid } from "nanoid";
import { create } from "zustand";
import { persist } from "zustand/middleware";
import { HISTORY_DEBOUNCE_MS, useHistoryStore, type HistoryStep, type ImageSnapshot } from "../history/historyStore";
import { safeJsonStorage } from "../../lib/safeStorage";
import {
  BLUR_DEFAULT_RADIUS,
  DEFAULT_TOOL_STYLE,
  PIXELATE_DEFAULT_SIZE,
  TOOL_DEFAULTS,
  pickToolStyle,
  type Annotation,
  type AnnotationType,
  type NewAnnotation,
  type ToolSettingsMap,
  type ToolStyle,
} from "./annotationTypes";
import {
  ANNOTATION_SETTINGS_KEY,
  ANNOTATION_SETTINGS_VERSION,
  mergeAnnotationSettings,
  migrateAnnotationSettings,
  type PersistedAnnotationSettings,
} from "./annotationSettings";
import { cloneAnnotationWithOffset, defaultCurveControlPoint, nextNumberFor } from "./numbering";
import { styleFromAnnotation, styleOnSelect } from "./selectionStyle";

export interface LiveRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface AnnotationFields extends ToolStyle {
  annotations: Annotation[];
  clipboardAnnotations: Annotation[];
  selectedId: string | null;
  editingTextId: string | null;
  editingTextDraft: string | null;
  currentTool: string;
  previousTool: string | null;
  dragLivePosition: (LiveRect & { id: string }) | null;
  focusBlurDrawingPreview: LiveRect | null;
  isEyedropperActive: boolean;
  eyedropperPreviousTool: string | null;
  numberCounter: number;
  toolSettings: ToolSettingsMap;
  restoreImageFromHistory: ((snapshot: ImageSnapshot) => void) | null;
  getCurrentImageSnapshot: (() => ImageSnapshot) | null;
}

export interface TextEffectPreset {
  effect: ToolStyle["textEffect"];
  strokeColor?: string;
  strokeWidth?: number;
}

export interface TextStylePreset {
  fontSize: number;
  fontFamily: string;
  fontWeight: string;
  fontStyle: string;
}

export interface AnnotationActions {
  addAnnotation: (a: NewAnnotation) => string;
  updateAnnotation: (id: string, patch: Partial<Annotation>) => void;
  updateAnnotationSilent: (id: string, patch: Partial<Annotation>) => void;
  deleteAnnotation: (id: string) => void;
  deleteSelected: () => void;
  copySelected: () => void;
  cutSelected: () => void;
  pasteAnnotations: () => void;
  duplicateSelected: () => void;
  moveToFront: (id: string) => void;
  moveToBack: (id: string) => void;
  moveUp: (id: string) => void;
  moveDown: (id: string) => void;
  reorderAnnotations: (from: number, to: number) => void;
  toggleVisibility: (id: string) => void;
  setSelected: (id: string | null) => void;
  setEditingTextId: (id: string | null) => void;
  setEditingTextDraft: (text: string | null) => void;
  updateTextContent: (id: string, text: string) => void;
  commitPendingTextEdit: () => void;
  setTool: (tool: string) => void;
  setPreviousTool: (tool: string | null) => void;
  activateEyedropper: () => void;
  deactivateEyedropper: () => void;
  getNextNumber: () => number;
  resetNumberCounter: () => void;
  setDragLivePosition: (p: AnnotationFields["dragLivePosition"]) => void;
  setFocusBlurDrawingPreview: (r: LiveRect | null) => void;
  setStrokeColor: (v: string) => void;
  setFillColor: (v: string) => void;
  setFillOpacity: (v: number) => void;
  setStrokeWidth: (v: number) => void;
  setLineStyle: (v: ToolStyle["lineStyle"]) => void;
  setFontSize: (v: number) => void;
  setFontFamily: (v: string) => void;
  setFontWeight: (v: string) => void;
  setFontStyle: (v: string) => void;
  setTextAlign: (v: ToolStyle["textAlign"]) => void;
  setTextDecoration: (v: ToolStyle["textDecoration"]) => void;
  setTextEffect: (v: ToolStyle["textEffect"]) => void;
  setArrowPointerAtStart: (v: boolean) => void;
  setArrowPointerStyle: (v: ToolStyle["arrowPointerStyle"]) => void;
  setArrowCurved: (v: boolean) => void;
  setBlurEffectType: (v: ToolStyle["blurEffectType"]) => void;
  setBlurIntensity: (v: number) => void;
  setFocusBlurIntensity: (v: number) => void;
  setHighlighterColor: (v: string) => void;
  setHighlighterWidth: (v: number) => void;
  setHighlighterOpacity: (v: number) => void;
  setTextBgColor: (v: string) => void;
  setTextBgOpacity: (v: number) => void;
  applyTextEffectPreset: (p: TextEffectPreset) => void;
  applyTextStylePreset: (p: TextStylePreset) => void;
  saveCurrentStyleAsDefault: () => void;
  resetToolDefaults: () => void;
  saveToHistory: (image?: ImageSnapshot) => void;
  saveToHistoryDebounced: () => void;
  undo: () => void;
  redo: () => void;
  canUndo: () => boolean;
  canRedo: () => boolean;
  clearAnnotations: () => void;
  setRestoreImageCallback: (f: ((s: ImageSnapshot) => void) | null) => void;
  setGetImageSnapshotCallback: (f: (() => ImageSnapshot) | null) => void;
}

export type AnnotationState = AnnotationFields & AnnotationActions;

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const TEXT_KINDS: readonly AnnotationType[] = ["text", "callout"];

export const initialAnnotationFields: AnnotationFields = {
  ...DEFAULT_TOOL_STYLE,
  annotations: [],
  clipboardAnnotations: [],
  selectedId: null,
  editingTextId: null,
  editingTextDraft: null,
  currentTool: "select",
  previousTool: null,
  dragLivePosition: null,
  focusBlurDrawingPreview: null,
  isEyedropperActive: false,
  eyedropperPreviousTool: null,
  numberCounter: 1,
  toolSettings: {},
  restoreImageFromHistory: null,
  getCurrentImageSnapshot: null,
};

// The open style-change burst. It lives outside the store: it is bookkeeping, not state.
let burstTimer: ReturnType<typeof setTimeout> | null = null;
function closeBurst() {
  if (burstTimer !== null) clearTimeout(burstTimer);
  burstTimer = null;
}

export const useAnnotationStore = create<AnnotationState>()(
  persist(
    (set, get) => {
      const selected = (): Annotation | undefined => {
        const { selectedId, annotations } = get();
        return selectedId ? annotations.find((a) => a.id === selectedId) : undefined;
      };
      const replace = (id: string, patch: Partial<Annotation>) =>
        set((s) => ({ annotations: s.annotations.map((a) => (a.id === id ? { ...a, ...patch } : a)) }));

      /** Rewrites a record without the given fields. */
      const dropFields = (id: string, keys: (keyof Annotation)[]) =>
        set((s) => ({
          annotations: s.annotations.map((a) => {
            if (a.id !== id) return a;
            const copy = { ...a };
            for (const k of keys) delete copy[k];
            return copy;
          }),
        }));

      /**
       * One rule for every style setter: the style field and the current
       * tool's remembered style always change; a selected annotation of a
       * kind the setter applies to also changes, inside a debounced step.
       */
      const styleSetter = (
        fields: Partial<ToolStyle>,
        applies: (a: Annotation) => Partial<Annotation> | null,
      ) => {
        const target = selected();
        const patch = target ? applies(target) : null;
        if (target && patch) get().saveToHistoryDebounced();
        const { currentTool, toolSettings } = get();
        const nextSettings =
          currentTool === "select" ? toolSettings : { ...toolSettings, [currentTool]: { ...toolSettings[currentTool], ...fields } };
        set({ ...fields, toolSettings: nextSettings });
        if (target && patch) replace(target.id, patch);
      };
      const forKinds = (kinds: readonly AnnotationType[], patch: (a: Annotation) => Partial<Annotation>) => (a: Annotation) =>
        kinds.includes(a.type) ? patch(a) : null;

      const applyStep = (step: HistoryStep) => {
        set({
          annotations: [...step.annotations],
          selectedId: null,
          editingTextId: null,
          editingTextDraft: null,
          dragLivePosition: null,
          focusBlurDrawingPreview: null,
          numberCounter: nextNumberFor(step.annotations),
        });
        const restore = get().restoreImageFromHistory;
        if (step.image && restore) restore(step.image);
      };
      const presentStep = (): HistoryStep => {
        const snapshot = get().getCurrentImageSnapshot;
        return snapshot ? { annotations: get().annotations, image: snapshot() } : { annotations: get().annotations };
      };

      return {
        ...initialAnnotationFields,

        addAnnotation: (a) => {
          const id = nanoid();
          get().saveToHistory();
          set((s) => ({ annotations: [...s.annotations, { ...a, id } as Annotation] }));
          return id;
        },
        updateAnnotation: (id, patch) => {
          get().saveToHistory();
          replace(id, patch);
        },
        updateAnnotationSilent: (id, patch) => replace(id, patch),
        deleteAnnotation: (id) => {
          const victim = get().annotations.find((a) => a.id === id);
          get().saveToHistory();
          const annotations = get().annotations.filter((a) => a.id !== id);
          set((s) => ({
            annotations,
            selectedId: s.selectedId === id ? null : s.selectedId,
            dragLivePosition: null,
            focusBlurDrawingPreview: null,
            ...(victim?.type === "number" ? { numberCounter: nextNumberFor(annotations) } : {}),
          }));
        },
        deleteSelected: () => {
          const id = get().selectedId;
          if (id) get().deleteAnnotation(id);
        },
        copySelected: () => {
          const a = selected();
          if (a) set({ clipboardAnnotations: [structuredClone(a)] });
        },
        cutSelected: () => {
          const a = selected();
          if (!a) return;
          get().copySelected();
          get().deleteAnnotation(a.id);
        },
        pasteAnnotations: () => {
          let last: string | null = null;
          for (const entry of get().clipboardAnnotations) {
            const clone = cloneAnnotationWithOffset(entry, 20, 20, get().getNextNumber);
            last = get().addAnnotation(clone);
          }
          if (last) get().setSelected(last);
        },
        duplicateSelected: () => {
          const a = selected();
          if (!a) return;
          const id = get().addAnnotation(cloneAnnotationWithOffset(a, 20, 20, get().getNextNumber));
          get().setSelected(id);
        },
        moveToFront: (id) => {
          const list = get().annotations;
          const i = list.findIndex((a) => a.id === id);
          if (i >= 0) get().reorderAnnotations(i, list.length - 1);
        },
        moveToBack: (id) => {
          const i = get().annotations.findIndex((a) => a.id === id);
          if (i >= 0) get().reorderAnnotations(i, 0);
        },
        moveUp: (id) => {
          const i = get().annotations.findIndex((a) => a.id === id);
          if (i >= 0) get().reorderAnnotations(i, i + 1);
        },
        moveDown: (id) => {
          const i = get().annotations.findIndex((a) => a.id === id);
          if (i >= 0) get().reorderAnnotations(i, i - 1);
        },
        reorderAnnotations: (from, to) => {
          const list = get().annotations;
          const inRange = (i: number) => Number.isInteger(i) && i >= 0 && i < list.length;
          if (!inRange(from) || !inRange(to) || from === to) return;
          get().saveToHistory();
          const next = list.slice();
          const [moved] = next.splice(from, 1);
          next.splice(to, 0, moved);
          set({ annotations: next });
        },
        toggleVisibility: (id) => {
          const a = get().annotations.find((x) => x.id === id);
          if (!a) return;
          get().saveToHistory();
          if (a.visible === false) {
            dropFields(id, ["visible"]);
          } else {
            replace(id, { visible: false });
            if (get().selectedId === id) set({ selectedId: null });
          }
        },
        setSelected: (id) => {
          const a = id ? get().annotations.find((x) => x.id === id) : undefined;
          if (!a) {
            set({ selectedId: id, editingTextId: null, editingTextDraft: null });
            return;
          }
          const style = styleOnSelect(pickToolStyle(get()), a);
          set({ ...style, selectedId: id, editingTextId: null, editingTextDraft: null });
        },
        setEditingTextId: (id) => {
          if (id === null) {
            set({ editingTextId: null, editingTextDraft: null });
            return;
          }
          const a = get().annotations.find((x) => x.id === id);
          const draft = a && TEXT_KINDS.includes(a.type) ? (a.text ?? "") : null;
          set({ editingTextId: id, selectedId: id, editingTextDraft: draft });
        },
        setEditingTextDraft: (text) => set({ editingTextDraft: text }),
        updateTextContent: (id, text) => {
          const trimmed = text.trim();
          if (trimmed) get().updateAnnotation(id, { text: trimmed });
          else get().deleteAnnotation(id);
          set({ editingTextId: null, editingTextDraft: null });
        },
        commitPendingTextEdit: () => {
          const { selectedId, editingTextId, editingTextDraft, annotations } = get();
          if (selectedId && !annotations.some((a) => a.id === selectedId)) set({ selectedId: null });
          if (!editingTextId) return;
          const a = annotations.find((x) => x.id === editingTextId);
          if (!a) {
            set((s) => ({
              editingTextId: null,
              editingTextDraft: null,
              selectedId: s.selectedId === editingTextId ? null : s.selectedId,
            }));
            return;
          }
          const draft = editingTextDraft ?? a.text ?? "";
          if (draft.trim() === (a.text ?? "").trim()) {
            set({ editingTextId: null, editingTextDraft: null });
            return;
          }
          get().updateTextContent(editingTextId, draft);
        },
        setTool: (tool) => {
          get().commitPendingTextEdit();
          const { currentTool, toolSettings } = get();
          const style = pickToolStyle(get());
          const settings = currentTool === "select" ? toolSettings : { ...toolSettings, [currentTool]: style };
          if (tool === "select") {
            set({ currentTool: "select", toolSettings: settings, selectedId: null, editingTextId: null, editingTextDraft: null });
            return;
          }
          const next = { ...style, ...TOOL_DEFAULTS[tool], ...settings[tool] };
          set({ ...next, currentTool: tool, toolSettings: settings, selectedId: null, editingTextId: null, editingTextDraft: null });
        },
        setPreviousTool: (tool) => set({ previousTool: tool }),
        activateEyedropper: () => set((s) => ({ isEyedropperActive: true, eyedropperPreviousTool: s.currentTool })),
        deactivateEyedropper: () =>
          set((s) => ({
            isEyedropperActive: false,
            currentTool: s.eyedropperPreviousTool ?? "select",
            eyedropperPreviousTool: null,
          })),
        getNextNumber: () => {
          const n = get().numberCounter;
          set({ numberCounter: n + 1 });
          return n;
        },
        resetNumberCounter: () => set({ numberCounter: 1 }),
        setDragLivePosition: (p) => set({ dragLivePosition: p }),
        setFocusBlurDrawingPreview: (r) => set({ focusBlurDrawingPreview: r }),

        setStrokeColor: (v) =>
          styleSetter({ strokeColor: v }, (a) => {
            if (a.type === "text" || a.type === "number") return { fill: v };
            if (a.type === "callout") return { fill: v, bubbleStroke: v, leaderStroke: v };
            return { stroke: v };
          }),
        setFillColor: (v) => styleSetter({ fillColor: v }, forKinds(["rectangle", "ellipse"], () => ({ fill: v }))),
        setFillOpacity: (v) => {
          const o = clamp(v, 0, 1);
          styleSetter({ fillOpacity: o }, forKinds(["rectangle", "ellipse"], () => ({ fillOpacity: o })));
        },
        setStrokeWidth: (v) =>
          styleSetter({ strokeWidth: v }, (a) => {
            if (a.type === "callout") return { bubbleStrokeWidth: v, leaderStrokeWidth: v };
            return a.strokeWidth !== undefined ? { strokeWidth: v } : null;
          }),
        setLineStyle: (v) => styleSetter({ lineStyle: v }, forKinds(["rectangle", "ellipse", "line", "arrow"], () => ({ lineStyle: v }))),
        setFontSize: (v) => styleSetter({ fontSize: v }, forKinds(TEXT_KINDS, () => ({ fontSize: v }))),
        setFontFamily: (v) => styleSetter({ fontFamily: v }, forKinds(TEXT_KINDS, () => ({ fontFamily: v }))),
        setFontWeight: (v) => styleSetter({ fontWeight: v }, forKinds(TEXT_KINDS, () => ({ fontWeight: v }))),
        setFontStyle: (v) => styleSetter({ fontStyle: v }, forKinds(TEXT_KINDS, () => ({ fontStyle: v }))),
        setTextAlign: (v) => styleSetter({ textAlign: v }, forKinds(TEXT_KINDS, () => ({ textAlign: v }))),
        setTextDecoration: (v) => styleSetter({ textDecoration: v }, forKinds(TEXT_KINDS, () => ({ textDecoration: v }))),
        setTextEffect: (v) => styleSetter({ textEffect: v }, () => null),
        setArrowPointerAtStart: (v) => styleSetter({ arrowPointerAtStart: v }, forKinds(["arrow"], () => ({ pointerAtStart: v }))),
        setArrowPointerStyle: (v) => styleSetter({ arrowPointerStyle: v }, forKinds(["arrow"], () => ({ pointerStyle: v }))),
        setArrowCurved: (v) => {
          const target = selected();
          styleSetter({ arrowCurved: v }, forKinds(["arrow"], (a) => (v ? { curved: true, controlPoint: a.controlPoint ?? defaultCurveControlPoint(a.points ?? []) } : { curved: false })));
          if (!v && target?.type === "arrow") dropFields(target.id, ["controlPoint"]);
        },
        setBlurEffectType: (v) => {
          const intensity = v === "pixelate" ? PIXELATE_DEFAULT_SIZE : BLUR_DEFAULT_RADIUS;
          styleSetter({ blurEffectType: v, blurIntensity: intensity }, forKinds(["blur"], () => ({ effectType: v, intensity })));
        },
        setBlurIntensity: (v) => styleSetter({ blurIntensity: v }, forKinds(["blur"], () => ({ intensity: v }))),
        setFocusBlurIntensity: (v) => {
          const n = clamp(v, 1, 100);
          styleSetter({ focusBlurIntensity: n }, forKinds(["focusBlur"], () => ({ intensity: n })));
        },
        setHighlighterColor: (v) => styleSetter({ highlighterColor: v }, forKinds(["highlighter"], () => ({ stroke: v }))),
        setHighlighterWidth: (v) => {
          const n = clamp(v, 1, 100);
          styleSetter({ highlighterWidth: n }, forKinds(["highlighter"], () => ({ strokeWidth: n })));
        },
        setHighlighterOpacity: (v) => {
          const n = clamp(v, 0, 1);
          styleSetter({ highlighterOpacity: n }, forKinds(["highlighter"], () => ({ opacity: n })));
        },
        setTextBgColor: (v) => styleSetter({ textBgColor: v }, forKinds(TEXT_KINDS, () => ({ textBgColor: v }))),
        setTextBgOpacity: (v) => {
          const n = clamp(v, 0, 1);
          styleSetter({ textBgOpacity: n }, forKinds(TEXT_KINDS, () => ({ textBgOpacity: n })));
        },
        applyTextEffectPreset: (p) => {
          const isStroke = p.effect === "stroke";
          const strokeColor = p.strokeColor ?? get().textStroke;
          const strokeWidth = p.strokeWidth ?? get().textStrokeWidth;
          const fields: Partial<ToolStyle> = { textEffect: p.effect };
          if (isStroke) Object.assign(fields, { textStroke: strokeColor, textStrokeWidth: strokeWidth });
          const target = selected();
          styleSetter(fields, forKinds(TEXT_KINDS, () => (isStroke ? { textEffect: p.effect, stroke: strokeColor, strokeWidth } : { textEffect: p.effect })));
          if (!isStroke && target && TEXT_KINDS.includes(target.type)) dropFields(target.id, ["stroke", "strokeWidth"]);
        },
        applyTextStylePreset: (p) => {
          const fields = { fontSize: p.fontSize, fontFamily: p.fontFamily, fontWeight: p.fontWeight, fontStyle: p.fontStyle };
          styleSetter(fields, forKinds(TEXT_KINDS, () => fields));
        },
        saveCurrentStyleAsDefault: () => {
          const target = selected();
          const kind = target?.type ?? get().currentTool;
          if (!target && kind === "select") return;
          const base = pickToolStyle(get());
          const style = target ? styleFromAnnotation(base, target) : base;
          const toolSettings = { ...get().toolSettings, [kind]: { ...get().toolSettings[kind], ...style } };
          set({ ...style, toolSettings });
        },
        resetToolDefaults: () => set({ ...DEFAULT_TOOL_STYLE, toolSettings: {} }),

        saveToHistory: (image) => {
          closeBurst();
          const step: HistoryStep = image ? { annotations: get().annotations, image } : { annotations: get().annotations };
          useHistoryStore.getState().pushState(step);
        },
        saveToHistoryDebounced: () => {
          if (burstTimer === null) get().saveToHistory();
          else clearTimeout(burstTimer);
          burstTimer = setTimeout(() => {
            burstTimer = null;
          }, HISTORY_DEBOUNCE_MS);
        },
        undo: () => {
          get().commitPendingTextEdit();
          closeBurst();
          const history = useHistoryStore.getState();
          if (!history.canUndo()) return;
          history.pushFuture(presentStep());
          const step = useHistoryStore.getState().undo();
          if (step) applyStep(step);
        },
        redo: () => {
          get().commitPendingTextEdit();
          closeBurst();
          const history = useHistoryStore.getState();
          if (!history.canRedo()) return;
          history.pushPast(presentStep());
          const step = useHistoryStore.getState().redo();
          if (step) applyStep(step);
        },
        canUndo: () => useHistoryStore.getState().canUndo(),
        canRedo: () => useHistoryStore.getState().canRedo(),
        clearAnnotations: () => {
          closeBurst();
          useHistoryStore.getState().clear();
          set({
            annotations: [],
            selectedId: null,
            editingTextId: null,
            editingTextDraft: null,
            dragLivePosition: null,
            focusBlurDrawingPreview: null,
            numberCounter: 1,
          });
        },
        setRestoreImageCallback: (f) => set({ restoreImageFromHistory: f }),
        setGetImageSnapshotCallback: (f) => set({ getCurrentImageSnapshot: f }),
      };
    },
    {
      name: ANNOTATION_SETTINGS_KEY,
      version: ANNOTATION_SETTINGS_VERSION,
      storage: safeJsonStorage<PersistedAnnotationSettings>(),
      partialize: (s): PersistedAnnotationSettings => ({
        ...pickToolStyle(s),
        currentTool: s.currentTool,
        toolSettings: s.toolSettings,
      }),
      migrate: (stored, version) => migrateAnnotationSettings(stored, version) as unknown as PersistedAnnotationSettings,
      merge: (stored, current) => mergeAnnotationSettings(stored, current),
    },
  ),
);

