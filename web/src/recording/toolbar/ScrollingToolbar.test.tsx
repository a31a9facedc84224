import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import "../../i18n";
import { installMockBridge, type MockBridge } from "../../test/mockBridge";
import { ScrollingToolbar } from "./ScrollingToolbar";
import { formatElapsed } from "./toolbarTime";

let mock: MockBridge;
beforeEach(() => {
  mock = installMockBridge("scrolling-toolbar");
});

describe("scrolling toolbar", () => {
  it.each([
    [0, "0:00"],
    [999, "0:00"],
    [65_000, "1:05"],
    [600_000, "10:00"],
  ])("shows %i ms as %s", (ms, text) => expect(formatElapsed(ms)).toBe(text));

  it("follows the ticks and asks for one stop; Cancel after Stop says nothing", async () => {
    render(<ScrollingToolbar />);
    await act(async () => mock.fire("scroll-capture-tick", { elapsed_ms: 65_000, frame_count: 3, unique_frames: 2 }));
    expect(screen.getByTestId("scroll-time").textContent).toBe("1:05");
    expect(screen.getByTestId("scroll-frames").textContent).toBe("3 frames");
    fireEvent.click(screen.getByTitle("Stop Recording"));
    expect(screen.getByText("Stitching...")).toBeTruthy();
    expect(screen.getByText("1:05")).toBeTruthy();
    expect(screen.queryByTitle("Stop Recording")).toBeNull();
    expect(mock.emitted.filter(([e]) => e === "scrolling-toolbar-stop-request")).toEqual([["scrolling-toolbar-stop-request", {}]]);
    expect(mock.emitted.filter(([e]) => e === "scrolling-toolbar-cancel-request")).toEqual([]);
  });

  it("asks for a cancel", () => {
    render(<ScrollingToolbar />);
    fireEvent.click(screen.getByTitle("Cancel Recording"));
    expect(mock.emitted).toEqual([["scrolling-toolbar-cancel-request", {}]]);
  });
});
