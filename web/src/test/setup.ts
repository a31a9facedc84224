import "@testing-library/jest-dom/vitest";
import { afterEach } from "vitest";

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
