import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type Konva from "konva";
import { initialImageFields, useImageStore } from "../image/imageStore";
import { afterPictureShown } from "./afterPictureShown";

const FRAME_MS = 16;

/** A stage whose screenshot node holds `shown` (null: no node yet). */
function stageShowing(holder: { shown: HTMLImageElement | null }) {
  return { findOne: () => (holder.shown ? { image: () => holder.shown } : undefined) } as unknown as Konva.Stage;
}

describe("afterPictureShown", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
    useImageStore.setState(initialImageFields);
  });
  afterEach(() => vi.useRealTimers());

  it("waits for the stage to draw the picture and for the frames that show it", () => {
    const picture = new Image();
    const holder: { shown: HTMLImageElement | null } = { shown: null };
    useImageStore.setState({ imageElement: picture, stageRef: stageShowing(holder) });
    const work = vi.fn();
    afterPictureShown(picture, work);

    vi.advanceTimersByTime(10 * FRAME_MS);
    expect(work).not.toHaveBeenCalled();
    holder.shown = picture;
    // the frame that finds it drawn and the two after it, then a task of its own
    vi.advanceTimersByTime(2 * FRAME_MS);
    expect(work).not.toHaveBeenCalled();
    vi.advanceTimersByTime(2 * FRAME_MS);
    expect(work).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(100 * FRAME_MS);
    expect(work).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["replaced by another picture", () => useImageStore.setState({ imageElement: new Image() })],
    ["cancelled", (cancel: () => void) => cancel()],
  ])("runs nothing once %s", (_name, stop) => {
    const picture = new Image();
    useImageStore.setState({ imageElement: picture, stageRef: stageShowing({ shown: picture }) });
    const work = vi.fn();
    const cancel = afterPictureShown(picture, work);
    vi.advanceTimersByTime(FRAME_MS);
    stop(cancel);
    vi.advanceTimersByTime(100 * FRAME_MS);
    expect(work).not.toHaveBeenCalled();
  });

  it("still runs, within about a second, for a picture the stage never draws", () => {
    const picture = new Image();
    useImageStore.setState({ imageElement: picture, stageRef: null });
    const work = vi.fn();
    afterPictureShown(picture, work);
    vi.advanceTimersByTime(70 * FRAME_MS);
    expect(work).toHaveBeenCalledTimes(1);
  });
});
