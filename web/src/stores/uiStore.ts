import { create } from "zustand";
import { persist } from "zustand/middleware";
import { safeJsonStorage } from "../lib/safeStorage";

import type { CaptureContinuation } from "../capture/continuation";

/** The capture a picker serves: {requestId, sessionId, action}. */
export type { CaptureContinuation };

export type PanelAnchor = "bottom-right" | "bottom-left" | "right" | "left";
export type MonitorPickerMode = "region" | "fullscreen";

export interface UIFields {
  isWindowPickerOpen: boolean;
  windowPickerContinuation: CaptureContinuation | null;
  isMonitorPickerOpen: boolean;
  monitorPickerMode: MonitorPickerMode;
  monitorPickerContinuation: CaptureContinuation | null;
  isSettingsOpen: boolean;
  isShortcutsModalOpen: boolean;
  isAboutModalOpen: boolean;
  isQrModalOpen: boolean;
  qrResult: string | null;
  isMinimalMode: boolean;
  isToolbarCollapsed: boolean;
  isEditPanelOpen: boolean;
  isExportPanelOpen: boolean;
  isLayerPanelOpen: boolean;
  isUploadHistoryPanelOpen: boolean;
  editPanelPosition: PanelAnchor;
  exportPanelPosition: PanelAnchor;
  autoHidePanels: boolean;
  /** A pointer gesture is drawing on the canvas (not persisted). */
  isDrawingActive: boolean;
  isOcrLoading: boolean;
  isOcrModalOpen: boolean;
  ocrResult: string | null;
  ocrError: string | null;
  ocrConfidence: number | null;
  /** "fallback" (the page's engine) or "native". */
  ocrEngine: string | null;
  isTranslationModalOpen: boolean;
  translationSourceText: string;
  /** The translation service's result; its shape belongs to the translation client. */
  translationResult: unknown | null;
  translationError: string | null;
  isTranslating: boolean;
  detectedLanguage: string | null;
}

export interface UIActions {
  openWindowPicker: (continuation: CaptureContinuation) => void;
  closeWindowPicker: () => void;
  openMonitorPicker: (mode: MonitorPickerMode, continuation: CaptureContinuation) => void;
  closeMonitorPicker: () => void;
  openSettings: () => void;
  closeSettings: () => void;
  openShortcutsModal: () => void;
  closeShortcutsModal: () => void;
  openAboutModal: () => void;
  closeAboutModal: () => void;
  openQrModal: (text: string) => void;
  closeQrModal: () => void;
  toggleMinimalMode: () => void;
  setMinimalMode: (flag: boolean) => void;
  toggleToolbarCollapsed: () => void;
  toggleEditPanel: () => void;
  toggleExportPanel: () => void;
  toggleLayerPanel: () => void;
  setEditPanelOpen: (flag: boolean) => void;
  setExportPanelOpen: (flag: boolean) => void;
  setLayerPanelOpen: (flag: boolean) => void;
  setAutoHidePanels: (flag: boolean) => void;
  setDrawingActive: (flag: boolean) => void;
  startOcrLoading: () => void;
  setOcrResult: (text: string, confidence?: number | null, engine?: string | null) => void;
  setOcrError: (text: string) => void;
  openOcrModal: () => void;
  closeOcrModal: () => void;
  openTranslationModal: () => void;
  closeTranslationModal: () => void;
  setTranslationSourceText: (text: string) => void;
  setTranslationResult: (result: unknown) => void;
  setTranslationError: (text: string | null) => void;
  setIsTranslating: (flag: boolean) => void;
  setDetectedLanguage: (language: string | null) => void;
}

export type UIState = UIFields & UIActions;

export const UI_STORE_KEY = "quorvane-ui";
export const UI_STORE_VERSION = 0;

export const initialUIFields: UIFields = {
  isWindowPickerOpen: false,
  windowPickerContinuation: null,
  isMonitorPickerOpen: false,
  monitorPickerMode: "region",
  monitorPickerContinuation: null,
  isSettingsOpen: false,
  isShortcutsModalOpen: false,
  isAboutModalOpen: false,
  isQrModalOpen: false,
  qrResult: null,
  isMinimalMode: false,
  isToolbarCollapsed: false,
  isEditPanelOpen: true,
  isExportPanelOpen: true,
  isLayerPanelOpen: false,
  isUploadHistoryPanelOpen: false,
  editPanelPosition: "bottom-right",
  exportPanelPosition: "bottom-left",
  autoHidePanels: true,
  isDrawingActive: false,
  isOcrLoading: false,
  isOcrModalOpen: false,
  ocrResult: null,
  ocrError: null,
  ocrConfidence: null,
  ocrEngine: null,
  isTranslationModalOpen: false,
  translationSourceText: "",
  translationResult: null,
  translationError: null,
  isTranslating: false,
  detectedLanguage: null,
};

/** The fields that survive a restart, all booleans. */
export const PERSISTED_UI_KEYS = [
  "isEditPanelOpen",
  "isExportPanelOpen",
  "isLayerPanelOpen",
  "isUploadHistoryPanelOpen",
  "autoHidePanels",
  "isToolbarCollapsed",
] as const;
type PersistedKey = (typeof PERSISTED_UI_KEYS)[number];
export type PersistedUIState = Pick<UIFields, PersistedKey>;

function persistedSubset(state: UIFields): PersistedUIState {
  return Object.fromEntries(PERSISTED_UI_KEYS.map((k) => [k, state[k]])) as PersistedUIState;
}

/** Lays the stored flags over the current state key by key; a value of the wrong type is ignored. */
function mergeStored(stored: unknown, current: UIState): UIState {
  if (!stored || typeof stored !== "object") return current;
  const next = { ...current };
  for (const key of PERSISTED_UI_KEYS) {
    const value = (stored as Record<string, unknown>)[key];
    if (typeof value === "boolean") next[key] = value;
  }
  return next;
}

// A stored value without a numeric version counts as another version.
const uiStorage = safeJsonStorage<PersistedUIState>(-1);

export const useUIStore = create<UIState>()(
  persist(
    (set) => ({
      ...initialUIFields,
      openWindowPicker: (continuation) => set({ isWindowPickerOpen: true, windowPickerContinuation: continuation }),
      closeWindowPicker: () => set({ isWindowPickerOpen: false, windowPickerContinuation: null }),
      openMonitorPicker: (mode, continuation) =>
        set({ isMonitorPickerOpen: true, monitorPickerMode: mode, monitorPickerContinuation: continuation }),
      closeMonitorPicker: () => set({ isMonitorPickerOpen: false, monitorPickerContinuation: null }),
      openSettings: () => set({ isSettingsOpen: true }),
      closeSettings: () => set({ isSettingsOpen: false }),
      openShortcutsModal: () => set({ isShortcutsModalOpen: true }),
      closeShortcutsModal: () => set({ isShortcutsModalOpen: false }),
      openAboutModal: () => set({ isAboutModalOpen: true }),
      closeAboutModal: () => set({ isAboutModalOpen: false }),
      openQrModal: (text) => set({ isQrModalOpen: true, qrResult: text }),
      closeQrModal: () => set({ isQrModalOpen: false, qrResult: null }),
      toggleMinimalMode: () => set((s) => ({ isMinimalMode: !s.isMinimalMode })),
      setMinimalMode: (flag) => set({ isMinimalMode: flag }),
      toggleToolbarCollapsed: () => set((s) => ({ isToolbarCollapsed: !s.isToolbarCollapsed })),
      toggleEditPanel: () => set((s) => ({ isEditPanelOpen: !s.isEditPanelOpen })),
      toggleExportPanel: () => set((s) => ({ isExportPanelOpen: !s.isExportPanelOpen })),
      toggleLayerPanel: () => set((s) => ({ isLayerPanelOpen: !s.isLayerPanelOpen })),
      setEditPanelOpen: (flag) => set({ isEditPanelOpen: flag }),
      setExportPanelOpen: (flag) => set({ isExportPanelOpen: flag }),
      setLayerPanelOpen: (flag) => set({ isLayerPanelOpen: flag }),
      setAutoHidePanels: (flag) => set({ autoHidePanels: flag }),
      setDrawingActive: (flag) => set({ isDrawingActive: flag }),
      startOcrLoading: () => set({ isOcrLoading: true, ocrError: null }),
      setOcrResult: (text, confidence, engine) =>
        set({ ocrResult: text, ocrConfidence: confidence ?? null, ocrEngine: engine ?? null, ocrError: null, isOcrLoading: false }),
      setOcrError: (text) => set({ ocrError: text, ocrResult: null, ocrConfidence: null, ocrEngine: null, isOcrLoading: false }),
      openOcrModal: () => set({ isOcrModalOpen: true }),
      closeOcrModal: () => set({ isOcrModalOpen: false, ocrResult: null, ocrError: null, ocrConfidence: null, ocrEngine: null }),
      openTranslationModal: () => set({ isTranslationModalOpen: true }),
      closeTranslationModal: () =>
        set({
          isTranslationModalOpen: false,
          translationSourceText: "",
          translationResult: null,
          translationError: null,
          isTranslating: false,
          detectedLanguage: null,
        }),
      setTranslationSourceText: (text) => set({ translationSourceText: text }),
      setTranslationResult: (result) => set({ translationResult: result, isTranslating: false }),
      setTranslationError: (text) => set({ translationError: text }),
      setIsTranslating: (flag) => set({ isTranslating: flag }),
      setDetectedLanguage: (language) => set({ detectedLanguage: language }),
    }),
    {
      name: UI_STORE_KEY,
      version: UI_STORE_VERSION,
      storage: uiStorage,
      partialize: persistedSubset,
      merge: mergeStored,
      // No migration exists: a stored value of another version is not used
      // (zustand keeps the initial values and reports it on the console).
    },
  ),
);
