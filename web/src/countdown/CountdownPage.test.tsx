import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { continuationFrom, countFrom } from "./countdownParams";

const native = vi.hoisted(() => ({
  emit: vi.fn(async (..._args: unknown[]) => undefined),
  invoke: vi.fn(async (..._args: unknown[]) => true as unknown),
  destroy: vi.fn(async () => null),
}));

vi.mock("../native", () => ({
  emit: native.emit,
  invoke: native.invoke,
  getCurrentWindow: () => ({ destroy: native.destroy }),
}));

import { CountdownPage } from "./CountdownPage";

const ids = "requestId=11111111-1111-4111-8111-111111111111&sessionId=22222222-2222-4222-8222-222222222222";
const continuation = {
  requestId: "11111111-1111-4111-8111-111111111111",
  sessionId: "22222222-2222-4222-8222-222222222222",
  action: "region",
};

describe("count from the address", () => {
  it.each([
    ["2.7", 2],
    ["0.5", 1],
    ["5", 5],
    ["0", 3],
    ["-4", 3],
    ["abc", 3],
    [null, 3],
  ])("seconds %s counts from %d", (raw, n) => {
    expect(countFrom(raw)).toBe(n);
  });

  it.each([
    [`${ids}&action=region`, continuation],
    [`${ids}&action=video`, null],
    [`sessionId=x&action=region`, null],
    [`${ids}&action=`, null],
  ])("%s reads as %j", (query, expected) => {
    expect(continuationFrom(new URLSearchParams(query))).toEqual(expected);
  });
});

describe("countdown page", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    native.emit.mockClear();
    native.invoke.mockClear();
    native.destroy.mockClear();
  });
  afterEach(() => vi.useRealTimers());

  const advance = async (ms: number) => {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(ms);
    });
  };

  it("ticks down, shows the camera at zero and completes 250 ms later", async () => {
    render(<CountdownPage search={`?seconds=2&${ids}&action=region`} />);
    expect(screen.getByTestId("countdown-seconds")).toHaveTextContent("2");
    await advance(1000);
    expect(screen.getByTestId("countdown-seconds")).toHaveTextContent("1");
    await advance(1000);
    expect(screen.getByText("📸")).toBeInTheDocument();
    expect(screen.queryByText("Press Esc to cancel")).toBeNull();
    await advance(200);
    expect(native.emit).not.toHaveBeenCalled();
    // Escape after zero changes nothing: the outcome is already chosen.
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    await advance(60);
    expect(native.emit.mock.calls).toEqual([["countdown-complete", { continuation }]]);
    expect(native.invoke).toHaveBeenCalledWith("close_countdown_window", { continuation });
  });

  it("cancels on Escape once and never completes", async () => {
    render(<CountdownPage search={`?seconds=3&${ids}&action=region`} />);
    await advance(500);
    document.dispatchEvent(new KeyboardEvent("keydown", { code: "Escape" }));
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    await advance(4000);
    expect(native.emit.mock.calls).toEqual([["countdown-cancel", { reason: "escape", continuation }]]);
    expect(native.invoke).toHaveBeenCalledTimes(1);
  });

  it("without a capture only destroys its own window", async () => {
    render(<CountdownPage search={`?seconds=1&${ids}&action=video`} />);
    await advance(1000);
    await advance(300);
    expect(native.emit).not.toHaveBeenCalled();
    expect(native.invoke).not.toHaveBeenCalled();
    expect(native.destroy).toHaveBeenCalledTimes(1);
  });

  it("destroys its window when the core refuses the close, and retries a failed send once", async () => {
    native.invoke.mockRejectedValueOnce("StaleSession");
    native.emit.mockRejectedValueOnce("lost");
    render(<CountdownPage search={`?seconds=1&${ids}&action=region`} />);
    await advance(1000);
    await advance(300);
    expect(native.emit).toHaveBeenCalledTimes(2);
    expect(native.destroy).toHaveBeenCalledTimes(1);
  });
});
