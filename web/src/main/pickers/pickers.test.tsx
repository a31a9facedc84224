import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import "../../i18n";
import { useUIStore } from "../../stores/uiStore";
import { installMockBridge, type MockBridge } from "../../test/mockBridge";
import { MonitorPickerModal, monitorMap } from "./MonitorPickerModal";
import { releaseMonitorPickerBeforeHide } from "./releaseMonitorPicker";
import { WindowPickerModal, capturableWindows } from "./WindowPickerModal";

const WINDOW_C = { requestId: "r-window", sessionId: "s", action: "window" as const };
const SCREEN_C = { requestId: "r-screen", sessionId: "s", action: "screen" as const };

function win(id: number, app: string, title = `Title ${id}`, width = 100, height = 80) {
  return { id, app_name: app, title, x: 0, y: 0, width, height };
}

function monitor(id: number, x: number, primary = false) {
  return { id, name: `DUMMY${id}`, width: 1920, height: 1080, x, y: 0, is_primary: primary, scale_factor: 1 };
}

let mock: MockBridge;

beforeEach(() => {
  vi.useFakeTimers();
  mock = installMockBridge("main");
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
  delete window.__QUORVANE__;
});

describe("window list", () => {
  it("drops blank titles and empty sizes and sorts by application", () => {
    const listed = capturableWindows([win(1, "zeta"), win(2, "alpha", "  "), win(3, "Beta"), win(4, "alpha", "t", 0), win(5, "alpha")]);
    expect(listed.map((w) => w.id)).toEqual([5, 3, 1]);
  });
});

describe("window picker", () => {
  function renderPicker(props: Partial<Parameters<typeof WindowPickerModal>[0]> = {}) {
    const onClose = vi.fn();
    const onCapture = vi.fn();
    const view = render(
      <WindowPickerModal isOpen continuation={WINDOW_C} onClose={onClose} onCapture={onCapture} {...props} />,
    );
    return { ...view, onClose, onCapture };
  }

  it("fetches twelve thumbnails in batches of five, five and two; a silent one shows a cross", async () => {
    mock.on("get_windows", () => Array.from({ length: 12 }, (_, i) => win(i + 1, `app${String(i + 1).padStart(2, "0")}`)));
    const pending: Array<() => void> = [];
    mock.on("get_window_thumbnail", (a) =>
      a.windowId === 12 ? new Promise(() => undefined) : new Promise<string>((resolve) => pending.push(() => resolve("AAAA"))),
    );
    renderPicker();
    await act(() => vi.advanceTimersByTimeAsync(0));
    const thumbs = () => mock.calls.filter(([c]) => c === "get_window_thumbnail").length;
    expect(thumbs()).toBe(5);
    expect(mock.argsOf("get_window_thumbnail")).toEqual({ windowId: 1, maxSize: 80 });
    await act(async () => pending.splice(0).forEach((f) => f()));
    expect(thumbs()).toBe(10);
    await act(async () => pending.splice(0).forEach((f) => f()));
    expect(thumbs()).toBe(12);
    await act(async () => pending.splice(0).forEach((f) => f()));
    await act(() => vi.advanceTimersByTimeAsync(5_000));
    expect(screen.getAllByText("✕")).toHaveLength(1);
  });

  it("drops a list that arrives after the picker was closed", async () => {
    let answer: (v: unknown) => void = () => undefined;
    mock.on("get_windows", () => new Promise((resolve) => (answer = resolve)));
    const view = renderPicker();
    await act(() => vi.advanceTimersByTimeAsync(0));
    view.rerender(<WindowPickerModal isOpen={false} continuation={null} onClose={vi.fn()} onCapture={vi.fn()} />);
    await act(async () => answer([win(1, "late")]));
    expect(mock.names()).not.toContain("get_window_thumbnail");
  });

  it("captures on double click once, delivers and closes", async () => {
    mock.on("get_windows", () => [win(9, "app")]);
    mock.on("get_window_thumbnail", () => "AAAA");
    mock.on("capture_window", () => new Promise(() => undefined));
    const { onClose } = renderPicker();
    await act(() => vi.advanceTimersByTimeAsync(0));
    const row = screen.getByText("Title 9").closest("button")!;
    fireEvent.doubleClick(row);
    fireEvent.doubleClick(row);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(mock.calls.filter(([c]) => c === "capture_window")).toEqual([["capture_window", { continuation: WINDOW_C, windowId: 9 }]]);
    expect(screen.getByText("Capturing...")).toBeDisabled();
    expect(onClose).not.toHaveBeenCalled();
    expect(mock.names()).not.toContain("cancel_capture");
  });

  it.each([
    ["an ordinary failure is acknowledged as failed", "window vanished", ["acknowledge_legacy_consumer"]],
    ["a failure with clean-up pending sends nothing", "window worker timed out after 5 seconds; worker termination is pending (x)", []],
  ])("closes the picker after a failed capture: %s", async (_name, error, ends) => {
    mock.on("get_windows", () => [win(9, "app")]);
    mock.on("capture_window", () => {
      throw error;
    });
    const { onClose } = renderPicker();
    await act(() => vi.advanceTimersByTimeAsync(0));
    fireEvent.doubleClick(screen.getByText("Title 9").closest("button")!);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(onClose).toHaveBeenCalled();
    expect(mock.names().filter((n) => n === "acknowledge_legacy_consumer" || n === "cancel_capture")).toEqual(ends);
  });

  it("cancels the capture on Escape while nothing is being captured", async () => {
    mock.on("get_windows", () => []);
    const { onClose } = renderPicker();
    await act(() => vi.advanceTimersByTimeAsync(0));
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalled();
    expect(mock.argsOf("cancel_capture")).toEqual({ requestId: "r-window" });
  });
});

describe("monitor picker", () => {
  it("places monitors on a small map", () => {
    const map = monitorMap([monitor(0, 0, true), monitor(1, 1920)]);
    expect(map.scale).toBeCloseTo(400 / 3840);
    expect(map.boxes[1]).toMatchObject({ left: 200, top: 0, width: 200 });
    expect(monitorMap([]).scale).toBeCloseTo(Math.min(400 / 1920, 200 / 1080, 0.15));
  });

  it.each([
    [[monitor(0, 0, true)], false],
    [[monitor(0, 0, true), monitor(1, 1920)], true],
  ])("offers all monitors only when there are several", async (monitors, offered) => {
    mock.on("get_monitors", () => monitors);
    render(<MonitorPickerModal isOpen continuation={SCREEN_C} mode="fullscreen" onClose={vi.fn()} onFullscreenCapture={vi.fn()} />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.queryByText("All monitors") !== null).toBe(offered);
  });

  it("closes first, then captures the chosen monitor and acknowledges it", async () => {
    mock.on("get_monitors", () => [monitor(0, 0, true), monitor(1, 1920)]);
    mock.on("acknowledge_legacy_consumer", () => ({ status: "released" }));
    const onClose = vi.fn();
    const onFullscreenCapture = vi.fn(async () => undefined);
    render(<MonitorPickerModal isOpen continuation={SCREEN_C} mode="fullscreen" onClose={onClose} onFullscreenCapture={onFullscreenCapture} />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    fireEvent.click(screen.getByText("DUMMY1").closest("button")!);
    expect(onClose).toHaveBeenCalled();
    expect(mock.names()).not.toContain("transition_capture");
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(onFullscreenCapture).toHaveBeenCalledWith(1, SCREEN_C);
    expect(mock.names().slice(-2)).toEqual(["transition_capture", "acknowledge_legacy_consumer"]);
    expect(mock.argsOf("acknowledge_legacy_consumer")).toEqual({ continuation: SCREEN_C, outcome: "delivered" });
  });

  it("shows a retry after a failed list", async () => {
    mock.on("get_monitors", () => {
      throw "no randr";
    });
    render(<MonitorPickerModal isOpen continuation={SCREEN_C} mode="fullscreen" onClose={vi.fn()} onFullscreenCapture={vi.fn()} />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    mock.on("get_monitors", () => [monitor(0, 0, true)]);
    fireEvent.click(screen.getByText("Retry"));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText(/DUMMY0/)).toBeInTheDocument();
  });
});

describe("hiding the main window while the monitor picker waits", () => {
  it.each([
    ["released", true, false],
    ["pendingIndeterminate", false, true],
  ])("a cancel answered %s lets the window hide: %s", async (status, answer, stillOpen) => {
    useUIStore.getState().openMonitorPicker("fullscreen", SCREEN_C);
    mock.on("cancel_capture", () => ({ status }));
    await expect(releaseMonitorPickerBeforeHide()).resolves.toBe(answer);
    expect(mock.argsOf("cancel_capture")).toEqual({ requestId: "r-screen" });
    expect(useUIStore.getState().isMonitorPickerOpen).toBe(stillOpen);
  });

  it("lets the window hide at once when no full-screen choice waits", async () => {
    useUIStore.getState().closeMonitorPicker();
    await expect(releaseMonitorPickerBeforeHide()).resolves.toBe(true);
    expect(mock.names()).toEqual([]);
  });
});
