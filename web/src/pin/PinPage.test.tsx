import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installMockBridge, type MockBridge } from "../test/mockBridge";
import { CLOSE_AFTER_ERROR_MS, PinPage } from "./PinPage";

let bridge: MockBridge;
const closes = () => bridge.names().filter((n) => n === "plugin:window|close").length;

beforeEach(() => {
  vi.useFakeTimers();
  bridge = installMockBridge("pin-0");
});
afterEach(() => vi.useRealTimers());

async function mount(label: string | null) {
  render(<PinPage label={label} />);
  await act(async () => undefined);
}

describe("pin page", () => {
  it.each([
    [null, null, "Missing pin label"],
    ["pin-3", null, "Pin data not found"],
    ["pin-3", { image_base64: "" }, "Pin data not found"],
  ])("label %j with data %j shows %s and closes 1.2 s later", async (label, data, text) => {
    bridge.on("get_pin_data", () => data);
    await mount(label);
    expect(screen.getByText(text)).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(CLOSE_AFTER_ERROR_MS - 1));
    expect(closes()).toBe(0);
    act(() => vi.advanceTimersByTime(1));
    expect(closes()).toBe(1);
  });

  it("shows the pinned image and stays open after a failed load, with a retry", async () => {
    let fail = true;
    bridge.on("get_pin_data", () => {
      if (fail) throw "poisoned lock: another task failed inside";
      return { image_base64: "iVBO", width: 10, height: 10 };
    });
    await mount("pin-0");
    expect(screen.getByText("Failed to load pin data")).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(5000));
    expect(closes()).toBe(0);
    fail = false;
    await act(async () => screen.getByText("Retry").click());
    const img = screen.getByAltText("Pinned screenshot");
    expect(img).toHaveAttribute("src", "data:image/png;base64,iVBO");
    expect(img).toHaveAttribute("draggable", "false");
    expect(bridge.argsOf("get_pin_data")).toEqual({ label: "pin-0" });
    await act(async () => screen.getByLabelText("Close pin window").click());
    expect(bridge.argsOf("close_pin_window")).toEqual({ label: "pin-0" });
  });
});
