import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setPngCropper, useImageStore } from "./imageStore";
import { useAnnotationStore } from "../document/annotationStore";
import { useHistoryStore } from "../history/historyStore";
import { useBackgroundStore } from "../background/backgroundStore";
import { useExportStore } from "../export/exportStore";
import { fakeObjectUrls, resetEditorStores } from "../test/resetStores";

const image = () => useImageStore.getState();
const ann = () => useAnnotationStore.getState();
const png = (tag: number) => new Uint8Array([0x89, 0x50, 0x4e, 0x47, tag]);

let revoked: string[];
beforeEach(() => {
  resetEditorStores();
  revoked = fakeObjectUrls();
  image().initHistoryCallbacks();
  // A crop "encodes" the rectangle into the bytes so the test can tell crops apart.
  setPngCropper(async (_url, r) => new Uint8Array([r.x, r.y, r.width, r.height]));
});
afterEach(() => setPngCropper(null));

describe("loading", () => {
  it("a new image clears annotations and history and releases the old URL once, later", () => {
    vi.useFakeTimers();
    try {
      image().setImageFromBytes(png(1), 100, 50);
      ann().addAnnotation({ type: "rectangle", x: 0, y: 0, rotation: 0, draggable: true });
      const first = image().imageUrl;
      image().setImageFromBytes(png(2), 100, 50);
      expect(ann().annotations).toEqual([]);
      expect(ann().canUndo()).toBe(false);
      expect(revoked).toEqual([]);
      vi.advanceTimersByTime(100);
      expect(revoked).toEqual([first]);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("view", () => {
  it("setScale clamps to 5 and keeps the stage centre in place", () => {
    useImageStore.setState({ stageWidth: 800, stageHeight: 600, scale: 1, position: { x: 100, y: 50 } });
    image().setScale(7);
    const { scale, position } = image();
    expect(scale).toBe(5);
    // world point under the centre before: (400-100, 300-50) = (300, 250)
    expect(position).toEqual({ x: 400 - 300 * 5, y: 300 - 250 * 5 });
  });

  it("fitting a small image keeps 100 % and centres the padded canvas", () => {
    useBackgroundStore.setState({ paddingPercent: 5, borderWidth: 11, autoBalance: false, paddingInsets: null });
    image().setImageFromBytes(png(1), 200, 100);
    useImageStore.setState({ stageWidth: 800, stageHeight: 600 });
    image().fitToView();
    // padding = round(5) + 6 = 11 each side -> 222 x 122
    expect(image().scale).toBe(1);
    expect(image().position).toEqual({ x: (800 - 222) / 2, y: (600 - 122) / 2 });
    // fitting the fitted view again is no change the stage would redraw for
    const changes = vi.fn();
    const stop = useImageStore.subscribe(changes);
    image().fitToView();
    stop();
    expect(changes).not.toHaveBeenCalled();
  });

  it("fitting a 1920×1080 capture scales its 2040×1200 canvas into the stage minus 20 px margins", () => {
    useBackgroundStore.setState({ paddingPercent: 5, borderWidth: 11, autoBalance: false, paddingInsets: null });
    useExportStore.setState({ outputAspectRatio: "auto" });
    image().setImageFromBytes(png(1), 1920, 1080);
    useImageStore.setState({ stageWidth: 1060, stageHeight: 700 });
    image().fitToView();
    expect(image().scale).toBeCloseTo(Math.min(1020 / 2040, 660 / 1200));
  });
});

describe("crop", () => {
  it("moves annotations with the image in one step that undo and redo follow", async () => {
    image().setImageFromBytes(png(1), 400, 300);
    ann().addAnnotation({ type: "rectangle", x: 50, y: 60, rotation: 0, draggable: true });
    ann().addAnnotation({ type: "callout", x: 70, y: 80, rotation: 0, draggable: true, bubbleX: 70, bubbleY: 80, anchorX: 200, anchorY: 150 });
    const steps = useHistoryStore.getState().past.length;

    await image().cropImage({ x: 19.6, y: 30.2, width: 200.4, height: 100 });
    expect(useHistoryStore.getState().past.length).toBe(steps + 1);
    expect([image().originalWidth, image().originalHeight]).toEqual([200, 100]);
    const [r, c] = ann().annotations;
    expect([r.x, r.y]).toEqual([30, 30]);
    expect([c.x, c.y, c.bubbleX, c.bubbleY, c.anchorX, c.anchorY]).toEqual([50, 50, 50, 50, 180, 120]);

    ann().undo();
    expect([image().originalWidth, image().imageBytes?.[4]]).toEqual([400, 1]);
    expect(ann().annotations[0].x).toBe(50);
    ann().redo();
    expect(image().originalWidth).toBe(200);
    expect(ann().annotations[0].x).toBe(30);
  });

  it("records nothing when the crop fails, and refuses a crop while one runs", async () => {
    image().setImageFromBytes(png(1), 400, 300);
    setPngCropper(async () => {
      throw new Error("Failed to load image for cropping");
    });
    await expect(image().cropImage({ x: 0, y: 0, width: 10, height: 10 })).rejects.toThrow("Failed to load image for cropping");
    expect(ann().canUndo()).toBe(false);

    let release!: () => void;
    setPngCropper((_u, r) => new Promise((done) => (release = () => done(new Uint8Array([r.width])))));
    const first = image().cropImage({ x: 0, y: 0, width: 100, height: 100 });
    await image().cropImage({ x: 0, y: 0, width: 50, height: 50 });
    release();
    await first;
    expect(image().originalWidth).toBe(100);
    expect(useHistoryStore.getState().past).toHaveLength(1);
  });

  it("six crops: the five newest undo their image, the sixth only its annotations", async () => {
    image().setImageFromBytes(png(9), 255, 255);
    for (let i = 1; i <= 6; i++) await image().cropImage({ x: 0, y: 0, width: 255 - i * 10, height: 200 });
    for (let i = 5; i >= 1; i--) {
      ann().undo();
      expect(image().originalWidth).toBe(255 - i * 10);
    }
    ann().undo();
    expect(image().originalWidth).toBe(255 - 10);
    expect(ann().canUndo()).toBe(false);
  });
});
