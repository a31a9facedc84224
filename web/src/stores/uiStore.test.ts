import { initialUIFields, useUIStore } from "./uiStore";

const stored = () => JSON.parse(localStorage.getItem("quorvane-ui") ?? "null");

async function loadFrom(text: string) {
  useUIStore.setState(initialUIFields); // writes storage itself, so it comes first
  localStorage.setItem("quorvane-ui", text);
  await useUIStore.persist.rehydrate();
}

describe("useUIStore persistence", () => {
  beforeEach(() => useUIStore.setState(initialUIFields));

  it("writes the persisted subset at version 0 after every change", () => {
    useUIStore.getState().toggleLayerPanel();
    useUIStore.getState().openSettings();
    expect(stored()).toEqual({
      state: {
        isEditPanelOpen: true,
        isExportPanelOpen: true,
        isLayerPanelOpen: true,
        isUploadHistoryPanelOpen: false,
        autoHidePanels: true,
        isToolbarCollapsed: false,
      },
      version: 0,
    });
  });

  it("lays a version 0 value over the initial fields key by key", async () => {
    await loadFrom(JSON.stringify({ state: { isEditPanelOpen: false }, version: 0 }));
    expect(useUIStore.getState()).toMatchObject({ ...initialUIFields, isEditPanelOpen: false });
  });

  it.each([
    ["version 1", JSON.stringify({ state: { isEditPanelOpen: false }, version: 1 })],
    ["no version", JSON.stringify({ state: { isEditPanelOpen: false } })],
  ])("keeps every initial value for %s and reports it", async (_, text) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    await loadFrom(text);
    expect(useUIStore.getState()).toMatchObject(initialUIFields);
    expect(log).toHaveBeenCalled();
  });

  it.each([
    ["text that is not JSON", "{oops"],
    ["fields of the wrong type", JSON.stringify({ state: { isEditPanelOpen: "no", autoHidePanels: false }, version: 0 })],
    ["fields that are not persisted", JSON.stringify({ state: { isSettingsOpen: true }, version: 0 })],
  ])("survives %s", async (_, text) => {
    await loadFrom(text);
    const { isEditPanelOpen, isSettingsOpen } = useUIStore.getState();
    expect({ isEditPanelOpen, isSettingsOpen }).toEqual({ isEditPanelOpen: true, isSettingsOpen: false });
  });
});

describe("useUIStore operations", () => {
  beforeEach(() => useUIStore.setState(initialUIFields));
  const continuation = { requestId: "r", sessionId: "s", action: "screen" as const };

  it("closing the monitor picker keeps its mode", () => {
    useUIStore.getState().openMonitorPicker("fullscreen", continuation);
    expect(useUIStore.getState()).toMatchObject({ isMonitorPickerOpen: true, monitorPickerContinuation: continuation });
    useUIStore.getState().closeMonitorPicker();
    expect(useUIStore.getState()).toMatchObject({
      isMonitorPickerOpen: false,
      monitorPickerMode: "fullscreen",
      monitorPickerContinuation: null,
    });
  });

  it("OCR results and errors replace each other and end loading", () => {
    const s = useUIStore.getState();
    s.startOcrLoading();
    s.setOcrResult("text");
    expect(useUIStore.getState()).toMatchObject({ isOcrLoading: false, ocrResult: "text", ocrError: null });
    s.setOcrError("failed");
    expect(useUIStore.getState()).toMatchObject({ ocrResult: null, ocrError: "failed" });
    s.openOcrModal();
    s.closeOcrModal();
    expect(useUIStore.getState()).toMatchObject({ isOcrModalOpen: false, ocrResult: null, ocrError: null });
  });

  it("closing the translation dialog clears its fields", () => {
    const s = useUIStore.getState();
    s.openTranslationModal();
    s.setTranslationSourceText("hola");
    s.setIsTranslating(true);
    s.setDetectedLanguage("es");
    s.setTranslationError("x");
    s.setTranslationResult({ text: "hello" });
    expect(useUIStore.getState().isTranslating).toBe(false);
    s.closeTranslationModal();
    expect(useUIStore.getState()).toMatchObject({
      isTranslationModalOpen: false,
      translationSourceText: "",
      translationResult: null,
      translationError: null,
      detectedLanguage: null,
    });
  });
});
