import "@testing-library/jest-dom/vitest";
import { afterEach, vi } from "vitest";

// Konva draws on a real canvas, which jsdom lacks: page tests get a bare box
// where the stage would be, and the stage itself is checked in the web view.
vi.mock("../editor/canvas/EditorCanvas", () => ({
  EditorCanvas: () => null,
  EditorCanvasHost: () => <div data-testid="editor-canvas" />,
}));
// The stage's annotation slots draw with Konva too.
vi.mock("../annotation-kit/install", () => ({ installAnnotationKit: () => undefined }));
// So does the OCR word overlay.
vi.mock("../ocr/OcrTextSelectionLayer", () => ({ OcrTextSelectionLayer: () => null }));

// Suites that ask for the node environment have no DOM to prepare.
if (typeof window !== "undefined") {
  const { cleanup } = await import("@testing-library/react");

  // jsdom has no canvas; answer "no context" quietly like a browser without one.
  HTMLCanvasElement.prototype.getContext = (() => null) as typeof HTMLCanvasElement.prototype.getContext;

  // jsdom has no PointerEvent; a MouseEvent with a pointer id is enough for our handlers.
  if (typeof window.PointerEvent === "undefined") {
    class PointerEventShim extends MouseEvent {
      pointerId: number;
      constructor(type: string, init: PointerEventInit = {}) {
        super(type, init);
        this.pointerId = init.pointerId ?? 1;
      }
    }
    window.PointerEvent = PointerEventShim as unknown as typeof PointerEvent;
  }

  afterEach(() => {
    cleanup();
    localStorage.clear();
  });
}
