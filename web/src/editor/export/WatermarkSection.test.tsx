import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import "../../i18n";
import { DEFAULT_WATERMARK, useWatermarkStore } from "../watermark/watermarkStore";
import { watermarkFontId, WatermarkSection } from "./WatermarkSection";

vi.mock("../watermark/prepareWatermarkImage", () => ({
  prepareWatermarkImage: vi.fn(async (file: File) => {
    if (file.name === "bad.png") throw new Error("");
    return "data:image/png;base64,AAAA";
  }),
}));

function open(disabled = false) {
  const view = render(<WatermarkSection disabled={disabled} />);
  fireEvent.click(screen.getByRole("button", { name: /Watermark/ }));
  return view;
}

beforeEach(() => useWatermarkStore.setState({ ...DEFAULT_WATERMARK }));

describe("the Export panel's watermark section", () => {
  it.each([
    ["Arial, sans-serif", "arial"],
    ['"Playfair Display", serif', "playfair"],
    ["Unknown Font", "inter"],
  ])("shows the font entry of %s", (family, id) => expect(watermarkFontId(family)).toBe(id));

  it("folds until its header is pressed, then writes the settings", () => {
    render(<WatermarkSection disabled={false} />);
    expect(screen.queryByRole("switch")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: /Watermark/ }));
    fireEvent.click(screen.getByRole("switch", { name: "Enable" }));
    fireEvent.change(screen.getByPlaceholderText("© Your Name"), { target: { value: "© Me" } });
    fireEvent.click(screen.getByRole("button", { name: "30°" }));
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "playfair" } });
    expect(useWatermarkStore.getState()).toMatchObject({ enabled: true, text: "© Me", rotation: 30, fontFamily: "Playfair Display" });
  });

  it("offers the corners and the centre as places, and reset only after a drag", () => {
    open();
    const places = screen.getAllByRole("button").filter((b) => /^(top|bottom|center)/.test(b.getAttribute("aria-label") ?? ""));
    expect(places.map((b) => b.getAttribute("aria-label"))).toEqual(["top-left", "top-right", "center", "bottom-left", "bottom-right"]);
    expect(screen.queryByRole("button", { name: "Reset position" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "top-left" }));
    expect(useWatermarkStore.getState().position).toBe("top-left");
    act(() => useWatermarkStore.getState().setManualPosition({ x: 10, y: 20 }));
    fireEvent.click(screen.getByRole("button", { name: "Reset position" }));
    expect(useWatermarkStore.getState().manualPosition).toBeNull();
  });

  it("shows the tile spacings instead of place and margin in tile mode", () => {
    open();
    fireEvent.click(screen.getByRole("button", { name: "Tile" }));
    expect(screen.getByText("Tile spacing X")).toBeTruthy();
    expect(screen.queryByText("Margin")).toBeNull();
    expect(screen.queryByRole("button", { name: "center" })).toBeNull();
  });

  it("shows the picture's failure under the picker, with the fallback text", async () => {
    const { container } = open();
    fireEvent.click(screen.getByRole("button", { name: "Image" }));
    const input = container.querySelector('input[type="file"]') as HTMLInputElement;
    expect(input.accept).toBe("image/png,image/svg+xml,image/jpeg,image/webp");
    fireEvent.change(input, { target: { files: [new File(["x"], "bad.png", { type: "image/png" })] } });
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Failed to process watermark image"));
    fireEvent.change(input, { target: { files: [new File(["x"], "ok.png", { type: "image/png" })] } });
    await waitFor(() => expect(useWatermarkStore.getState().imageDataUrl).toBe("data:image/png;base64,AAAA"));
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Remove watermark image" }));
    expect(useWatermarkStore.getState().imageDataUrl).toBeNull();
  });

  it("locks every control while an export runs", () => {
    const { container } = open(true);
    const controls = [...container.querySelectorAll("fieldset input, fieldset button, fieldset select")];
    expect(controls.length).toBeGreaterThan(10);
    expect(container.querySelector("fieldset")!.disabled).toBe(true);
  });
});
