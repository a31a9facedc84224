import { spanRect, toImagePoint } from "./pointerMath";
import { sortByReadingOrder } from "./readingOrder";
import { useTextSelectionStore } from "./textSelectionStore";
import type { OcrWord } from "./types";
import { OcrWordIndex } from "./wordIndex";

const w = (id: string, x: number, y: number, width = 30, height = 12, text = id): OcrWord => ({ id, text, confidence: 90, bbox: { x, y, width, height } });
const ids = (words: OcrWord[]) => words.map((x) => x.id);

describe("OcrWordIndex", () => {
  // "wide" spans the cells 0..2 across; "b" sits exactly on the 50 px edge.
  const words = [w("wide", 10, 10, 120, 20), w("b", 50, 50, 20, 20), w("c", 200, 200)];
  const index = new OcrWordIndex(words);

  it.each([
    [[15, 15], "wide"],
    [[130, 30], "wide"], // right and bottom edges included, in a later cell
    [[50, 50], "b"], // the top-left corner of b
    [[70, 70], "b"],
    [[140, 30], null],
    [[199, 199], null],
  ])("a point %j finds %s", ([x, y], expected) => {
    expect(index.wordAt(x, y)?.id ?? null).toBe(expected);
  });

  it("a rectangle finds every word it meets, touching edges included, once each in first-seen order", () => {
    expect(ids(index.wordsIn({ x: 0, y: 0, width: 300, height: 300 }))).toEqual(["wide", "b", "c"]);
    expect(ids(index.wordsIn({ x: 130, y: 30, width: 0, height: 0 }))).toEqual(["wide"]);
    expect(ids(index.wordsIn({ x: 70, y: 70, width: 130, height: 130 }))).toEqual(["b", "c"]);
    expect(ids(index.wordsIn({ x: 71, y: 71, width: 128, height: 128 }))).toEqual([]);
  });
});

describe("reading order", () => {
  it.each([
    ["tops 9 px apart are one row, left to right", [w("right", 100, 0), w("left", 0, 9)], ["left", "right"]],
    ["tops 10 px apart are two rows, top to bottom", [w("right", 100, 0), w("left", 0, 10)], ["right", "left"]],
    // 0, 9, 18: the third is 18 px below the row's first word, so it starts a row of its own
    ["a chain of 9 px steps does not merge into one row", [w("c", 0, 18), w("a", 200, 0), w("b", 100, 9)], ["b", "a", "c"]],
    [
      "two lines of words",
      [w("world", 80, 41), w("hello", 0, 40), w("second", 50, 1), w("first", 0, 0)],
      ["first", "second", "hello", "world"],
    ],
  ])("%s", (_, words, expected) => {
    expect(ids(sortByReadingOrder(words))).toEqual(expected);
  });
});

describe("useTextSelectionStore", () => {
  const words = [w("word-0", 0, 0, 30, 12, "Hello"), w("word-1", 40, 2, 30, 12, "big"), w("word-2", 0, 30, 30, 12, "world")];
  const s = () => useTextSelectionStore.getState();
  beforeEach(() => {
    s().clearWords();
    s().disableTextSelectMode();
    s().setWords(words, "fallback");
  });

  it("selects ranges in reading order from the anchor, and joins the selected texts that way", () => {
    s().selectWord("word-2");
    expect(s().anchorWordId).toBe("word-2");
    s().selectRange("word-2", "word-1");
    expect([...s().selectedWordIds].sort()).toEqual(["word-1", "word-2"]);
    expect(s().getSelectedText()).toBe("big world");
    s().selectRange("word-0", "missing");
    expect(s().selectedWordIds.size).toBe(2);
    s().selectWordRange(["word-2", "word-0"]);
    expect(s().getSelectedText()).toBe("Hello world");
    expect(ids(s().getSelectedWords())).toEqual(["word-0", "word-2"]);
    s().removeFromSelection("word-0");
    s().addToSelection("word-1");
    expect(s().getSelectedText()).toBe("big world");
  });

  it("leaving the mode clears selection, hover, anchor and drag; clearing words forgets the engine", () => {
    s().enableTextSelectMode();
    s().selectWord("word-0");
    s().setHoveredWord("word-1");
    s().setDragging(true);
    s().setDragStart({ x: 1, y: 2 });
    s().toggleTextSelectMode();
    expect(s()).toMatchObject({ isTextSelectMode: false, hoveredWordId: null, anchorWordId: null, isDragging: false, dragStart: null });
    expect(s().selectedWordIds.size).toBe(0);
    expect(s().words).toHaveLength(3);
    s().setScanError("x");
    s().setWords(words);
    expect(s()).toMatchObject({ engine: null, scanError: null });
    s().clearWords();
    expect(s()).toMatchObject({ words: [], engine: null });
  });
});

describe("pointer maths of the selection layer", () => {
  it.each([
    [{ x: 100, y: 100 }, { x: 0, y: 0, scale: 1 }, { x: 0, y: 0 }, { x: 100, y: 100 }],
    [{ x: 100, y: 100 }, { x: 20, y: 40, scale: 0.5 }, { x: 32, y: 32 }, { x: 128, y: 88 }],
    [{ x: 10, y: 10 }, { x: 0, y: 0, scale: 2 }, { x: 10, y: 10 }, { x: -5, y: -5 }],
  ])("pointer %j on stage %j with the image at %j is image point %j", (pointer, stage, offset, expected) => {
    expect(toImagePoint(pointer, stage, offset)).toEqual(expected);
  });

  it("a drag spans the same rectangle whichever way it goes", () => {
    expect(spanRect({ x: 50, y: 10 }, { x: 20, y: 40 })).toEqual({ x: 20, y: 10, width: 30, height: 30 });
  });
});
