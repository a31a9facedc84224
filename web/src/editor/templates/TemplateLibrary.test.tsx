import { fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import "../../i18n";
import { initialExportFields, useExportStore } from "../export/exportStore";
import { useToastStore } from "../../ui";
import { SocialMediaSection } from "./SocialMediaSection";
import { TemplateLibrary } from "./TemplateLibrary";
import { resetTemplateStoreForTests, useTemplateStore } from "./templateStore";

beforeEach(() => {
  resetTemplateStoreForTests();
  useExportStore.setState({ ...initialExportFields });
  useToastStore.setState({ toasts: [] });
});

const pressed = (c: HTMLElement) => [...c.querySelectorAll('[data-preset-id][aria-pressed="true"]')].map((e) => e.getAttribute("data-preset-id"));

describe("social media presets", () => {
  it("set the ratio and move the highlight; another ratio clears it", () => {
    const { container } = render(<SocialMediaSection />);
    fireEvent.click(container.querySelector('[data-preset-id="linkedin-post"]')!);
    expect(useExportStore.getState().outputAspectRatio).toBe("1.91:1");
    expect(pressed(container)).toEqual(["linkedin-post"]);
    fireEvent.click(container.querySelector('[data-preset-id="facebook-post"]')!);
    expect(useExportStore.getState().outputAspectRatio).toBe("1.91:1");
    expect(pressed(container)).toEqual(["facebook-post"]);
    expect(screen.getByText("Post · 1200×630 · 1.91:1")).toBeInTheDocument();
    expect(container.querySelectorAll("[data-preset-id]")).toHaveLength(8);
  });
});

describe("template library", () => {
  it("saves under a typed name, refuses a blank rename and deletes after asking", () => {
    const { container } = render(<TemplateLibrary />);
    expect(screen.getByText("(20)")).toBeInTheDocument();
    fireEvent.click(screen.getByText("Save Current"));
    fireEvent.change(screen.getByPlaceholderText("Enter template name"), { target: { value: "Mine" } });
    fireEvent.click(screen.getByText("Save"));
    const mine = useTemplateStore.getState().userTemplates[0];
    expect(mine.name).toBe("Mine");
    expect(screen.getByText("(21)")).toBeInTheDocument();

    const card = container.querySelector(`[data-template-id="${mine.id}"]`)!;
    fireEvent.click(card.querySelector('[title="Rename template"]')!);
    const field = screen.getByDisplayValue("Mine");
    fireEvent.change(field, { target: { value: "   " } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(useToastStore.getState().toasts.map((t) => [t.title, t.message])).toEqual([["Template Library", "Enter template name"]]);
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    fireEvent.click(screen.getByText("Cancel"));

    fireEvent.click(card.querySelector('[title="Delete"]')!);
    expect(screen.getByText("Delete this template? Mine")).toBeInTheDocument();
    fireEvent.click(screen.getAllByText("Delete").find((e) => e.tagName === "BUTTON" && !e.closest("[data-template-id]"))!);
    expect(useTemplateStore.getState().userTemplates).toEqual([]);

    const builtIn = container.querySelector('[data-template-id="builtin-slate"]')!;
    expect(builtIn.querySelector<HTMLButtonElement>('[title="Rename template"]')!.disabled).toBe(true);
    expect(builtIn.querySelector<HTMLButtonElement>('[title="Delete"]')!.disabled).toBe(true);
    expect(builtIn.textContent).toContain("Built-in");
  });
});
