import { act, render } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { useAnnotationStore } from "../document/annotationStore";
import { useImageStore } from "../image/imageStore";
import { resetEditorStores } from "../test/resetStores";
import { useEditorShortcuts } from "./useEditorShortcuts";

function Keys() {
  useEditorShortcuts();
  return <input aria-label="field" />;
}

const press = (key: string, init: KeyboardEventInit = {}, target: EventTarget = window) =>
  act(() => void target.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, ...init })));
const release = (key: string) => act(() => void window.dispatchEvent(new KeyboardEvent("keyup", { key, bubbles: true })));

describe("editor keys on the window", () => {
  beforeEach(() => {
    resetEditorStores();
    useImageStore.setState({ imageUrl: "blob:x", originalWidth: 100, originalHeight: 100 });
  });

  it("holds select while Space is down and returns on release or when the window loses focus", () => {
    render(<Keys />);
    press("a");
    expect(useAnnotationStore.getState().currentTool).toBe("arrow");
    press(" ", { code: "Space" });
    expect(useAnnotationStore.getState().currentTool).toBe("select");
    press(" ", { code: "Space", repeat: true });
    release(" ");
    expect(useAnnotationStore.getState().currentTool).toBe("arrow");
    press(" ", { code: "Space" });
    act(() => void window.dispatchEvent(new Event("blur")));
    expect(useAnnotationStore.getState().currentTool).toBe("arrow");
  });

  it("leaves keys typed into a text field alone", () => {
    const { getByLabelText } = render(<Keys />);
    press("r", {}, getByLabelText("field"));
    expect(useAnnotationStore.getState().currentTool).toBe("select");
    press("R", { shiftKey: true });
    expect(useAnnotationStore.getState().currentTool).toBe("rectangle");
  });
});
