import { act, fireEvent, render, screen } from "@testing-library/react";
import { useEffect } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";

// The stage draws with Konva, which jsdom cannot: a stand-in reports a stage.
vi.mock("./QuickMarkupCanvas", () => ({
  QuickMarkupCanvas: ({ onStage }: { onStage?: (s: unknown) => void }) => {
    useEffect(() => onStage?.({}), [onStage]);
    return <div data-testid="canvas" />;
  },
}));
vi.mock("../annotation-kit", () => ({
  QUICK_MARKUP_TOOLS: ["select", "arrow", "rectangle", "freehand", "text", "blur"],
  ToolIcon: () => null,
  CopyIcon: () => null,
  formatAcceleratorLabel: (a: string) => a,
}));

import { QuickMarkupApp } from "./QuickMarkupApp";
import { QuickMarkupFinalizeError, type FinalizeOptions, type QuickMarkupFinalizer } from "./finalizer";
import { deferredWhileHeld } from "./layerDrawHold";

const session = { sessionId: "s1", png: [1, 2], sourceBounds: { width: 40, height: 30 }, crop: null, activeWindowLabel: "region-overlay-0" };

function controller(over: Partial<QuickMarkupFinalizer> = {}) {
  return {
    canFinalize: true,
    copy: vi.fn(() => new Promise(() => undefined)),
    save: vi.fn(() => new Promise(() => undefined)),
    cancel: vi.fn(async () => undefined),
    ...over,
  } as QuickMarkupFinalizer & { copy: ReturnType<typeof vi.fn>; save: ReturnType<typeof vi.fn>; cancel: ReturnType<typeof vi.fn> };
}

const key = (k: string, mods: Record<string, boolean> = {}) => act(() => void fireEvent.keyDown(window, { key: k, ...mods }));
// Whether the canvas's redraws are being held back now.
const held = () => deferredWhileHeld({ batchDraw: () => undefined, getStage: () => null });
const flush = () => act(async () => void (await new Promise((r) => setTimeout(r, 0))));

beforeEach(() => {
  URL.createObjectURL = vi.fn(() => "blob:x");
  URL.revokeObjectURL = vi.fn();
});

describe("QuickMarkupApp", () => {
  it("copies on Enter once, ignoring keys while the copy runs", async () => {
    const c = controller();
    render(<QuickMarkupApp session={session} controller={c} />);
    await flush();
    key("Enter");
    key("c", { ctrlKey: true });
    key("s", { ctrlKey: true });
    await flush();
    expect(c.copy).toHaveBeenCalledTimes(1);
    expect(c.save).not.toHaveBeenCalled();
    expect(screen.getByTestId("quick-markup-status")).toHaveTextContent("Copying…");
    expect(screen.getByTestId("quick-markup-copy")).toBeDisabled();
    // The canvas redraws for the disabled state once the picture is rendered.
    expect(held()).toBe(true);
    act(() => (c.copy.mock.calls[0] as unknown as [unknown, FinalizeOptions])[1].onRendered?.());
    expect(held()).toBe(false);
  });

  it("gives the buttons back after a failure the session can recover from", async () => {
    const c = controller({ copy: vi.fn(async () => Promise.reject(new QuickMarkupFinalizeError("Quick Markup copy failed", "timedOut", "op", true, false))) });
    render(<QuickMarkupApp session={session} controller={c} />);
    await flush();
    fireEvent.click(screen.getByTestId("quick-markup-copy"));
    await flush();
    expect(screen.getByTestId("quick-markup-status")).toHaveTextContent("Quick Markup copy failed");
    expect(screen.getByTestId("quick-markup-copy")).toBeEnabled();
    expect(held()).toBe(false);
  });

  it("after a locked failure leaves only Cancel and Escape, which end the session", async () => {
    const c = controller({ save: vi.fn(async () => Promise.reject(new QuickMarkupFinalizeError("Quick Markup save failed", "session", "op", false, true))) });
    render(<QuickMarkupApp session={session} controller={c} />);
    await flush();
    key("s", { ctrlKey: true });
    await flush();
    expect(screen.getByTestId("quick-markup-save")).toBeDisabled();
    expect(screen.getByTestId("quick-markup-copy")).toBeDisabled();
    expect(screen.getByTestId("quick-markup-cancel")).toBeEnabled();
    key("Enter");
    expect(c.copy).not.toHaveBeenCalled();
    key("Escape");
    await flush();
    expect(c.cancel).toHaveBeenCalledTimes(1);
  });

  it("retries a failed cancel from Escape over the emptied document", async () => {
    let calls = 0;
    const c = controller({
      cancel: vi.fn(async () => {
        if (++calls === 1) throw new QuickMarkupFinalizeError("internal", "internal", undefined, false, false);
      }),
    });
    render(<QuickMarkupApp session={session} controller={c} />);
    await flush();
    key("Escape");
    await flush();
    expect(screen.getByTestId("quick-markup-status")).toHaveTextContent("internal");
    expect(screen.getByTestId("quick-markup-cancel")).toBeEnabled();
    key("Escape");
    await flush();
    expect(c.cancel).toHaveBeenCalledTimes(2);
  });

  it("built ahead, takes no keys until it is shown, and keeps its document then", async () => {
    const c = controller();
    const { rerender } = render(<QuickMarkupApp session={session} controller={c} preparing />);
    await flush();
    const canvas = screen.getByTestId("canvas");
    key("Escape");
    key("Enter");
    key("s", { ctrlKey: true });
    await flush();
    expect(c.cancel).not.toHaveBeenCalled();
    expect(c.copy).not.toHaveBeenCalled();
    expect(c.save).not.toHaveBeenCalled();
    rerender(<QuickMarkupApp session={session} controller={c} />);
    await flush();
    expect(screen.getByTestId("canvas")).toBe(canvas);
    key("Enter");
    await flush();
    expect(c.copy).toHaveBeenCalledTimes(1);
  });

  it("announces the chosen tool", async () => {
    render(<QuickMarkupApp session={session} controller={controller()} />);
    await flush();
    fireEvent.click(screen.getByTestId("quick-markup-tool-freehand"));
    expect(screen.getByTestId("quick-markup-status")).toHaveTextContent("Pen tool active");
  });
});
