import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installMockBridge, type MockBridge } from "../test/mockBridge";
import { useUploadStore } from "../upload/uploadStore";
import "../i18n";
import { AUTO_DISMISS_MS, DISMISS_ANIMATION_MS, ThumbnailPage } from "./ThumbnailPage";

let bridge: MockBridge;
const actions = () => bridge.emitted.filter(([e]) => e === "thumbnail-action").map(([, p]) => (p as { action: string }).action);

async function showThumbnail() {
  render(<ThumbnailPage />);
  await act(async () => undefined);
  act(() => bridge.fire("show-thumbnail", { imageBase64: "iVBO", width: 80, height: 56 }));
}

beforeEach(() => {
  vi.useFakeTimers();
  bridge = installMockBridge("thumbnail");
  useUploadStore.setState({ enabled: false, showInThumbnail: true });
});
afterEach(() => vi.useRealTimers());

describe("thumbnail page", () => {
  it("announces itself, shows the image and hides after five seconds", async () => {
    await showThumbnail();
    expect(bridge.emitted[0][0]).toBe("thumbnail-ready");
    expect(screen.getByAltText("Screenshot preview")).toHaveAttribute("src", "data:image/png;base64,iVBO");
    expect(screen.getByText("Copied")).toBeInTheDocument();
    expect(bridge.names()).toContain("plugin:window|show");
    act(() => vi.advanceTimersByTime(AUTO_DISMISS_MS - 1));
    expect(screen.getByTestId("thumbnail")).not.toHaveClass("thumbnail-dismissing");
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByTestId("thumbnail")).toHaveClass("thumbnail-dismissing");
    act(() => vi.advanceTimersByTime(DISMISS_ANIMATION_MS));
    expect(screen.queryByTestId("thumbnail")).toBeNull();
    expect(bridge.names()).toContain("plugin:window|hide");
  });

  it("stays while hovered and gives a fresh five seconds after the pointer leaves", async () => {
    await showThumbnail();
    act(() => vi.advanceTimersByTime(4000));
    fireEvent.mouseEnter(screen.getByTestId("thumbnail"));
    act(() => vi.advanceTimersByTime(60_000));
    expect(screen.getByTestId("thumbnail")).not.toHaveClass("thumbnail-dismissing");
    fireEvent.mouseLeave(screen.getByTestId("thumbnail"));
    act(() => vi.advanceTimersByTime(AUTO_DISMISS_MS - 1));
    expect(screen.getByTestId("thumbnail")).not.toHaveClass("thumbnail-dismissing");
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByTestId("thumbnail")).toHaveClass("thumbnail-dismissing");
  });

  it("reports each button and dismisses, except upload; close sends nothing", async () => {
    await showThumbnail();
    expect(screen.getAllByRole("button")).toHaveLength(6);
    fireEvent.click(screen.getByTitle("Save to file"));
    expect(actions()).toEqual(["save"]);
    expect(screen.getByTestId("thumbnail")).toHaveClass("thumbnail-dismissing");

    act(() => bridge.fire("show-thumbnail", { imageBase64: "iVBO" }));
    act(() => useUploadStore.setState({ enabled: true }));
    expect(screen.getAllByRole("button")).toHaveLength(7);
    fireEvent.click(screen.getByTitle("Share link"));
    expect(actions()).toEqual(["save", "upload"]);
    fireEvent.click(screen.getByTitle("Dismiss"));
    expect(actions()).toEqual(["save", "upload"]);
    expect(screen.getByTestId("thumbnail")).toHaveClass("thumbnail-dismissing");
  });
});
