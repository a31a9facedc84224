import { act, fireEvent, render, screen } from "@testing-library/react";
import { useEffect } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { installMockBridge, type MockBridge } from "../test/mockBridge";
import type { QuickMarkupSessionView } from "../quick-markup/document/documentOwner";

// The editor itself is tested on its own: a stand-in counts its mounts and
// shows the view and state it was given (the crop it is to start at).
const mounts = vi.hoisted(() => ({ count: 0 }));
vi.mock("../quick-markup/QuickMarkupApp", () => ({
  prepareQuickMarkup: () => undefined,
  QuickMarkupApp: ({ session, preparing }: { session: QuickMarkupSessionView; preparing?: boolean }) => {
    useEffect(() => void mounts.count++, []);
    return <div data-testid="editor" data-preparing={String(!!preparing)} data-crop={JSON.stringify(session.crop)} />;
  },
}));

import { RegionSelectionOverlay } from "./RegionSelectionOverlay";

const LABEL = "region-overlay-1";
const continuation = { requestId: "r1", sessionId: "s1", action: "markup" };
const png = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 1, 2, 3, 4, 5]);
const dataUrl = "data:image/png;base64," + btoa(String.fromCharCode(...png));

let native: MockBridge;
let answer: { resolve: (v: unknown) => void; reject: (e: unknown) => void };

beforeEach(() => {
  mounts.count = 0;
  native = installMockBridge(LABEL);
  native.on("get_overlay_capture_continuation", () => continuation);
  native.on("get_screenshot_data", () => dataUrl);
  native.on("promote_overlay_to_quick_markup", () => new Promise((resolve, reject) => (answer = { resolve, reject })));
  URL.createObjectURL = vi.fn(() => "blob:frozen");
  URL.revokeObjectURL = vi.fn();
  // jsdom decodes no pictures: this one is 40 x 30 once asked to decode.
  Object.defineProperty(HTMLImageElement.prototype, "decode", { configurable: true, value: () => Promise.resolve() });
  Object.defineProperty(HTMLImageElement.prototype, "naturalWidth", { configurable: true, get: () => 40 });
  Object.defineProperty(HTMLImageElement.prototype, "naturalHeight", { configurable: true, get: () => 30 });
});

const settle = () => act(async () => void (await new Promise((r) => setTimeout(r, 20))));

async function drawSelection(shown = true) {
  if (shown) render(<RegionSelectionOverlay />);
  // The overlay has shown once its editor is being prepared.
  await screen.findByTestId("editor");
  const surface = screen.getByTestId("overlay-surface");
  fireEvent.mouseDown(surface, { clientX: 4, clientY: 4 });
  fireEvent.mouseMove(surface, { clientX: 20, clientY: 16 });
  fireEvent.mouseUp(surface, { clientX: 20, clientY: 16 });
  await settle();
  return native.argsOf("promote_overlay_to_quick_markup") as { crop: QuickMarkupSessionView["crop"] };
}

const view = (over: Partial<QuickMarkupSessionView> = {}): QuickMarkupSessionView => ({
  sessionId: "s1",
  png: new Uint8Array(png),
  sourceBounds: { width: 40, height: 30 },
  crop: native.argsOf("promote_overlay_to_quick_markup")!.crop as QuickMarkupSessionView["crop"],
  activeWindowLabel: LABEL,
  ...over,
});

describe("the overlay's promotion to quick markup", () => {
  it("builds the editor out of sight once the overlay shows, moves it to the selection and shows that same editor", async () => {
    render(<RegionSelectionOverlay />);
    const editor = await screen.findByTestId("editor");
    expect(editor).toHaveAttribute("data-preparing", "true");
    expect(editor).toHaveAttribute("data-crop", "null");

    const args = await drawSelection(false);
    expect(args.crop).toEqual({ x: 4, y: 4, width: 16, height: 12 });
    expect(screen.getByTestId("editor")).toBe(editor);
    expect(editor).toHaveAttribute("data-preparing", "true");
    expect(editor).toHaveAttribute("data-crop", JSON.stringify(args.crop));
    expect(screen.getByTestId("overlay-quick-markup")).toHaveStyle({ visibility: "hidden" });
    expect(screen.getByTestId("overlay-surface")).toBeInTheDocument();

    await act(async () => answer.resolve(view()));
    await settle();
    expect(screen.queryByTestId("overlay-surface")).toBeNull();
    expect(screen.getByTestId("editor")).toBe(editor);
    expect(editor).toHaveAttribute("data-preparing", "false");
    expect(screen.getByTestId("overlay-quick-markup")).not.toHaveStyle({ visibility: "hidden" });
    expect(mounts.count).toBe(1);
  });

  it.each<[string, Partial<QuickMarkupSessionView>]>([
    ["another crop", { crop: { x: 0, y: 0, width: 40, height: 30 } }],
    ["other bytes", { png: Uint8Array.from([9, 9, 9]) }],
  ])("starts anew from an answer with %s", async (_, over) => {
    await drawSelection();
    const answered = view(over);
    await act(async () => answer.resolve(answered));
    await settle();
    const editor = screen.getByTestId("editor");
    expect(editor).toHaveAttribute("data-preparing", "false");
    expect(editor).toHaveAttribute("data-crop", JSON.stringify(answered.crop));
    expect(mounts.count).toBe(2);
  });

  it("keeps the editor out of sight on a refusal and gives the selection back", async () => {
    await drawSelection();
    await act(async () => answer.reject("Overlay screenshot data is unavailable"));
    await settle();
    expect(screen.getByTestId("editor")).toHaveAttribute("data-preparing", "true");
    expect(screen.getByTestId("overlay-surface")).toBeInTheDocument();
    expect(screen.getByTestId("overlay-selection")).toBeInTheDocument();
    // Enter takes the selection again.
    fireEvent.keyDown(window, { key: "Enter" });
    await settle();
    expect(native.names().filter((n) => n === "promote_overlay_to_quick_markup")).toHaveLength(2);
    expect(mounts.count).toBe(1);
  });

  it("drops the editor with the overlay on Escape", async () => {
    render(<RegionSelectionOverlay />);
    await screen.findByTestId("editor");
    fireEvent.keyDown(window, { key: "Escape" });
    await settle();
    expect(screen.queryByTestId("editor")).toBeNull();
    expect(native.names()).toContain("close_overlay_window");
  });
});
