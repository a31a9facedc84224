import "fake-indexeddb/auto";
import { fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import "../../i18n";
import { BackgroundSection } from "./BackgroundSection";
import { useBackgroundStore } from "../background/backgroundStore";

beforeEach(() => useBackgroundStore.getState().reset());

describe("background section", () => {
  it("a preset click applies it and highlights only its swatch", () => {
    const { container } = render(<BackgroundSection />);
    fireEvent.click(container.querySelector('[data-preset="slate"]')!);
    expect(useBackgroundStore.getState()).toMatchObject({ type: "solid", solidColor: "#334155", borderWidth: 1 });
    const pressed = [...container.querySelectorAll('[data-preset][aria-pressed="true"]')].map((e) => e.getAttribute("data-preset"));
    expect(pressed).toEqual(["slate"]);
  });

  it("No background switches to transparent and back to the kept look", () => {
    render(<BackgroundSection />);
    const toggle = screen.getByRole("switch", { name: "No background" });
    fireEvent.click(toggle);
    expect(useBackgroundStore.getState()).toMatchObject({ type: "transparent", paddingPercent: 0 });
    fireEvent.click(toggle);
    expect(useBackgroundStore.getState()).toMatchObject({ type: "gradient", paddingPercent: 5, shadowBlur: 50 });
  });

  it("the gradient tab shows one page of swatches and loads more", () => {
    const { container } = render(<BackgroundSection />);
    fireEvent.click(screen.getByRole("tab", { name: "Gradient" }));
    expect(container.querySelectorAll("[data-gradient]")).toHaveLength(12);
    fireEvent.click(screen.getByText("Load more (53 more)"));
    expect(container.querySelectorAll("[data-gradient]")).toHaveLength(24);
  });
});
