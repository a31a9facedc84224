import { beforeEach, describe, expect, it, vi } from "vitest";
import { useAnnotationStore } from "./annotationStore";
import { useHistoryStore } from "../history/historyStore";
import type { NewAnnotation } from "./annotationTypes";
import { resetEditorStores } from "../test/resetStores";

const store = () => useAnnotationStore.getState();
const rect = (x = 10, y = 10): NewAnnotation => ({ type: "rectangle", x, y, width: 50, height: 40, rotation: 0, draggable: true, stroke: "#ff0000", strokeWidth: 3 });
const num = (n: number): NewAnnotation => ({ type: "number", x: n * 10, y: 0, rotation: 0, draggable: true, number: n, radius: 12 });

beforeEach(resetEditorStores);

describe("clipboard and numbering", () => {
  it("places every paste 20 px right and down of the copied annotation", () => {
    const id = store().addAnnotation(rect(100, 50));
    store().setSelected(id);
    store().copySelected();
    store().pasteAnnotations();
    store().pasteAnnotations();
    const [, first, second] = store().annotations;
    expect([first.x, first.y, second.x, second.y]).toEqual([120, 70, 120, 70]);
    expect(new Set(store().annotations.map((a) => a.id)).size).toBe(3);
    expect(store().selectedId).toBe(second.id);
  });

  it.each([
    [5, 5],
    [3, 6],
  ])("deleting number %i of 1..5 makes the next number %i", (victim, next) => {
    const ids = [1, 2, 3, 4, 5].map((n) => store().addAnnotation(num(n)));
    useAnnotationStore.setState({ numberCounter: 6 });
    store().deleteAnnotation(ids[victim - 1]);
    expect(store().numberCounter).toBe(next);
  });

  it("a pasted number takes a fresh label and a callout moves its bubble and anchor", () => {
    useAnnotationStore.setState({ numberCounter: 4 });
    const n = store().addAnnotation(num(3));
    store().setSelected(n);
    store().duplicateSelected();
    expect(store().annotations[1].number).toBe(4);

    const c = store().addAnnotation({ type: "callout", x: 5, y: 5, rotation: 0, draggable: true, bubbleX: 5, bubbleY: 5, anchorX: 90, anchorY: 80 });
    store().setSelected(c);
    store().duplicateSelected();
    const copy = store().annotations.at(-1)!;
    expect([copy.bubbleX, copy.bubbleY, copy.anchorX, copy.anchorY]).toEqual([25, 25, 110, 100]);
  });
});

describe("tool switching", () => {
  it("restores a remembered style and gives a fresh tool its defaults", () => {
    store().setTool("rectangle");
    store().setStrokeColor("#0000ff");
    store().setLineStyle("dashed");
    store().setTool("ellipse");
    expect([store().strokeColor, store().lineStyle]).toEqual(["#ff0000", "solid"]);
    store().setTool("rectangle");
    expect([store().strokeColor, store().lineStyle]).toEqual(["#0000ff", "dashed"]);
  });

  it("leaving the select tool overwrites no remembered style", () => {
    useAnnotationStore.setState({ toolSettings: { arrow: { strokeColor: "#00ff00" } } });
    store().setTool("select");
    store().setStrokeColor("#123456");
    store().setTool("arrow");
    expect(store().toolSettings.select).toBeUndefined();
    expect(store().strokeColor).toBe("#00ff00");
  });
});

describe("style setters", () => {
  it("switching a selected blur to pixelate resets its intensity to 10", () => {
    const id = store().addAnnotation({ type: "blur", x: 0, y: 0, width: 10, height: 10, rotation: 0, draggable: true, effectType: "blur", intensity: 25 });
    store().setSelected(id);
    store().setBlurEffectType("pixelate");
    expect(store().annotations[0]).toMatchObject({ effectType: "pixelate", intensity: 10 });
    expect(store().blurIntensity).toBe(10);
  });

  it("records one step per 300 ms burst of style changes", () => {
    vi.useFakeTimers();
    try {
      const id = store().addAnnotation({ type: "highlighter", x: 0, y: 0, rotation: 0, draggable: true, points: [0, 0, 5, 5], opacity: 0.45 });
      store().setSelected(id);
      const before = useHistoryStore.getState().past.length;
      for (let t = 0; t < 2000; t += 50) {
        store().setHighlighterOpacity(0.3 + t / 10000);
        vi.advanceTimersByTime(50);
      }
      expect(useHistoryStore.getState().past.length).toBe(before + 1);
      vi.advanceTimersByTime(400);
      store().setHighlighterOpacity(0.9);
      expect(useHistoryStore.getState().past.length).toBe(before + 2);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("text editing", () => {
  const text = (): string => store().addAnnotation({ type: "text", x: 0, y: 0, rotation: 0, draggable: true, text: "hello" });

  it("a draft that only adds spaces ends editing without a step; a blank draft deletes", () => {
    const id = text();
    const steps = useHistoryStore.getState().past.length;
    store().setEditingTextId(id);
    store().setEditingTextDraft("  hello  ");
    store().setTool("select");
    expect(store().editingTextId).toBeNull();
    expect(useHistoryStore.getState().past.length).toBe(steps);

    store().setEditingTextId(id);
    store().updateTextContent(id, "   ");
    expect(store().annotations).toHaveLength(0);
  });

  it("undo while editing commits the text first, then undoes that commit", () => {
    const id = text();
    store().setEditingTextId(id);
    store().setEditingTextDraft("changed");
    store().undo();
    expect(store().annotations[0].text).toBe("hello");
    expect(store().canRedo()).toBe(true);
    store().redo();
    expect(store().annotations[0].text).toBe("changed");
  });
});

describe("history", () => {
  it("keeps 50 steps of 51 changes", () => {
    for (let i = 0; i < 51; i++) store().addAnnotation(rect(i, i));
    expect(useHistoryStore.getState().past).toHaveLength(50);
    for (let i = 0; i < 60; i++) store().undo();
    expect(store().annotations).toHaveLength(1);
  });

  it("a new change after undo discards redo", () => {
    store().addAnnotation(rect());
    store().undo();
    expect(store().canRedo()).toBe(true);
    store().addAnnotation(rect());
    expect(store().canRedo()).toBe(false);
  });

  it("reordering records a step only when the order changes", () => {
    const a = store().addAnnotation(rect());
    store().addAnnotation(rect());
    const steps = useHistoryStore.getState().past.length;
    store().moveToBack(a);
    store().reorderAnnotations(0, 5);
    expect(useHistoryStore.getState().past.length).toBe(steps);
    store().moveToFront(a);
    expect(store().annotations[1].id).toBe(a);
    expect(useHistoryStore.getState().past.length).toBe(steps + 1);
  });
});
