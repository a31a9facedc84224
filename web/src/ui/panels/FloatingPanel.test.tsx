import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { initialUIFields, useUIStore } from "../../stores/uiStore";
import { FloatingPanel } from "./FloatingPanel";
import { parseTranslation } from "./geometry";
import { PANEL_PINS_KEY, PANEL_POSITIONS_KEY } from "./panelStorage";

// A bottom-right panel: untranslated at (976, 404), 288 × 300, in a 1280 × 800 viewport.
const BASE = { left: 976, top: 404, width: 288, height: 300 };
function layOut() {
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    const t = parseTranslation(this.style.transform) ?? { x: 0, y: 0 };
    const left = BASE.left + t.x;
    const top = BASE.top + t.y;
    return { left, top, width: BASE.width, height: BASE.height, right: left + BASE.width, bottom: top + BASE.height, x: left, y: top } as DOMRect;
  });
}
function viewport(width: number, height: number) {
  Object.assign(window, { innerWidth: width, innerHeight: height });
}

function Harness({ pinned = false, start = true }: { pinned?: boolean; start?: boolean }) {
  const [open, setOpen] = useState(start);
  if (pinned) localStorage.setItem(PANEL_PINS_KEY, JSON.stringify({ "edit-panel": true }));
  return (
    <div>
      <button data-panel-toggle onClick={() => setOpen((o) => !o)}>toggle</button>
      <p>canvas</p>
      <FloatingPanel isOpen={open} onClose={() => setOpen(false)} position="bottom-right" title="Edit" panelId="edit-panel">
        <input aria-label="inside" />
      </FloatingPanel>
    </div>
  );
}

const frame = () => document.querySelector<HTMLElement>('[data-panel-id="edit-panel"]')!;
const isOpen = () => frame().dataset.state === "open";
const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe("FloatingPanel", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
    useUIStore.setState(initialUIFields);
    viewport(1280, 800);
    layOut();
  });
  afterEach(() => vi.useRealTimers());

  it("warns at 3 s and closes at 5 s when left alone", () => {
    render(<Harness />);
    advance(2999);
    expect(frame()).not.toHaveClass("opacity-70");
    advance(1);
    expect(frame()).toHaveClass("opacity-70");
    expect(screen.getByTestId("auto-hide-warning")).toBeInTheDocument();
    advance(2000);
    expect(isOpen()).toBe(false);
  });

  it("cancels the countdown while hovered and starts a fresh one on leaving", () => {
    render(<Harness />);
    advance(4000);
    fireEvent.mouseEnter(frame());
    expect(frame()).not.toHaveClass("opacity-70");
    advance(10_000);
    expect(isOpen()).toBe(true);
    fireEvent.mouseLeave(frame());
    advance(4999);
    expect(isOpen()).toBe(true);
    advance(1);
    expect(isOpen()).toBe(false);
  });

  it("does not auto-hide while focus is inside, in minimal mode or with auto-hide off", () => {
    render(<Harness />);
    fireEvent.focus(screen.getByLabelText("inside"));
    advance(10_000);
    expect(isOpen()).toBe(true);
    fireEvent.blur(screen.getByLabelText("inside"));
    act(() => useUIStore.getState().setMinimalMode(true));
    advance(10_000);
    expect(isOpen()).toBe(true);
    act(() => {
      useUIStore.getState().setMinimalMode(false);
      useUIStore.getState().setAutoHidePanels(false);
    });
    advance(10_000);
    expect(isOpen()).toBe(true);
  });

  it("a pinned panel never hides and ignores outside clicks, but Escape closes it", () => {
    render(<Harness pinned />);
    expect(screen.getByRole("button", { name: "Unpin panel" })).toBeInTheDocument();
    advance(10_000);
    fireEvent.mouseDown(screen.getByText("canvas"));
    expect(isOpen()).toBe(true);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(isOpen()).toBe(false);
  });

  it("outside clicks close an unpinned panel except on panel toggles", () => {
    render(<Harness />);
    fireEvent.mouseDown(screen.getByText("toggle"));
    expect(isOpen()).toBe(true);
    fireEvent.mouseDown(screen.getByLabelText("inside"));
    expect(isOpen()).toBe(true);
    fireEvent.mouseDown(screen.getByText("canvas"));
    expect(isOpen()).toBe(false);
  });

  it("drawing on the canvas closes an unpinned panel while auto-hide is on", () => {
    const { unmount } = render(<Harness />);
    act(() => useUIStore.setState({ isDrawingActive: true }));
    expect(isOpen()).toBe(false);
    unmount();
    act(() => useUIStore.setState({ isDrawingActive: false }));
    render(<Harness pinned />);
    act(() => useUIStore.setState({ isDrawingActive: true }));
    expect(isOpen()).toBe(true);
  });

  it("pinning is remembered per panel", () => {
    render(<Harness />);
    fireEvent.click(screen.getByRole("button", { name: "Pin panel" }));
    expect(JSON.parse(localStorage.getItem(PANEL_PINS_KEY)!)).toEqual({ "edit-panel": true });
    expect(screen.getByTitle("Unpin panel (allow auto-hide)")).toBeInTheDocument();
  });

  it("minimises to its header and goes back to the default place on a header double-click", () => {
    render(
      <FloatingPanel isOpen onClose={() => {}} position="bottom-right" title="Edit" panelId="edit-panel" minimizable>
        <p>body</p>
      </FloatingPanel>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Minimize panel" }));
    expect(screen.queryByText("body")).toBeNull();
    expect(JSON.parse(localStorage.getItem("quorvane-panel-minimized")!)).toEqual({ "edit-panel": true });
    fireEvent.click(screen.getByRole("button", { name: "Expand panel" }));
    expect(screen.getByText("body")).toBeInTheDocument();
    fireEvent.mouseEnter(frame());
    advance(16);
    const header = screen.getByText("Edit");
    fireEvent.pointerDown(header, { clientX: 1100, clientY: 410, pointerId: 1 });
    fireEvent.pointerMove(header, { clientX: 800, clientY: 200, pointerId: 1 });
    advance(16);
    fireEvent.pointerUp(header, { pointerId: 1 });
    expect(frame().style.transform).toBe("translate3d(-300px, -210px, 0)");
    fireEvent.doubleClick(header);
    advance(16);
    expect(frame().style.transform).toBe("translate3d(0px, 0px, 0)");
    expect(JSON.parse(localStorage.getItem(PANEL_POSITIONS_KEY)!)["edit-panel"]).toEqual({ x: 0, y: 0 });
  });

  it("drops a stored position with a non-number coordinate", () => {
    localStorage.setItem(PANEL_POSITIONS_KEY, JSON.stringify({ "edit-panel": { x: null, y: 5 }, other: { x: 1, y: 2 } }));
    render(<Harness />);
    advance(16);
    expect(JSON.parse(localStorage.getItem(PANEL_POSITIONS_KEY)!)).toEqual({ "edit-panel": { x: 0, y: 0 }, other: { x: 1, y: 2 } });
  });

  it("replaces a stored position that no longer fits by the default and stores it", () => {
    localStorage.setItem(PANEL_POSITIONS_KEY, JSON.stringify({ "edit-panel": { x: -100, y: -50 } }));
    render(<Harness start={false} />);
    viewport(800, 600); // the screen changed while the panel was closed
    fireEvent.click(screen.getByText("toggle"));
    advance(16);
    // The default (0, 0) pulled inside the smaller viewport, not the stored place.
    expect(frame().style.transform).toBe("translate3d(-464px, -104px, 0)");
    expect(JSON.parse(localStorage.getItem(PANEL_POSITIONS_KEY)!)["edit-panel"]).toEqual({ x: -464, y: -104 });
  });

  it("keeps a stored position that still fits", () => {
    localStorage.setItem(PANEL_POSITIONS_KEY, JSON.stringify({ "edit-panel": { x: -300, y: -100 } }));
    render(<Harness />);
    advance(16);
    expect(frame().style.transform).toBe("translate3d(-300px, -100px, 0)");
  });

  it("moves back inside 120 ms after the last resize", () => {
    render(<Harness />);
    fireEvent.mouseEnter(frame());
    advance(16);
    viewport(1100, 700);
    fireEvent(window, new Event("resize"));
    advance(100);
    fireEvent(window, new Event("resize"));
    advance(119);
    expect(frame().style.transform).toBe("translate3d(0px, 0px, 0)");
    advance(1);
    expect(frame().style.transform).toBe("translate3d(-164px, -4px, 0)");
    expect(JSON.parse(localStorage.getItem(PANEL_POSITIONS_KEY)!)["edit-panel"]).toEqual({ x: -164, y: -4 });
  });

  it("drags only by the header, within the viewport, snapping within 8 px of an edge", () => {
    render(<Harness />);
    fireEvent.mouseEnter(frame());
    advance(16);
    const header = screen.getByText("Edit");
    fireEvent.pointerDown(header, { clientX: 1100, clientY: 410, pointerId: 1 });
    expect(frame()).toHaveClass("dragging");
    fireEvent.pointerMove(header, { clientX: 100, clientY: -400, pointerId: 1 });
    advance(16);
    expect(frame().style.transform).toBe("translate3d(-976px, -404px, 0)");
    // 10 px from the left edge stays; 5 px from the top edge snaps to it.
    fireEvent.pointerMove(header, { clientX: 134, clientY: 11, pointerId: 1 });
    advance(16);
    expect(frame().style.transform).toBe("translate3d(-966px, -404px, 0)");
    fireEvent.pointerUp(header, { pointerId: 1 });
    expect(frame()).not.toHaveClass("dragging");
    expect(JSON.parse(localStorage.getItem(PANEL_POSITIONS_KEY)!)["edit-panel"]).toEqual({ x: -966, y: -404 });
    fireEvent.pointerDown(screen.getByLabelText("inside"), { clientX: 1100, clientY: 600, pointerId: 2 });
    expect(frame()).not.toHaveClass("dragging");
  });
});

describe("parseTranslation", () => {
  it.each([
    ["", { x: 0, y: 0 }],
    ["none", { x: 0, y: 0 }],
    ["translate3d(12px, -4.5px, 0px)", { x: 12, y: -4.5 }],
    ["matrix(1, 0, 0, 1, 30, 40)", { x: 30, y: 40 }],
    ["matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 0, 1)", { x: 7, y: 8 }],
    ["rotate(45deg)", null],
  ])("%j gives %j", (text, expected) => {
    expect(parseTranslation(text)).toEqual(expected);
  });
});
