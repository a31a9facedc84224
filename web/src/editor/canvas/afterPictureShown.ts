import { useImageStore } from "../image/imageStore";

// About a second of frames: a picture the stage never draws (no room for it,
// a failed load) still gets its measurements.
const MAX_WAIT_FRAMES = 60;
// The frame that draws the picture, the one that puts it on screen, and one
// more for anyone waiting on that frame.
const FRAMES_AFTER_DRAW = 2;

/**
 * Runs `work` once the stage has drawn `picture` and the frames showing it
 * have been rendered, as a task of its own. Work that reads the picture's
 * pixels draws it again at full size (decoding it, unless the stage already
 * did), so it must never land before the first frame that shows it. Nothing
 * runs once another picture replaced it; the answer cancels.
 */
export function afterPictureShown(picture: HTMLImageElement, work: () => void): () => void {
  let frame = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let waited = 0;
  let after = -1;
  const drawn = () => {
    const node = useImageStore.getState().stageRef?.findOne(".screenshot") as { image?: () => unknown } | undefined;
    return node?.image?.() === picture;
  };
  const tick = () => {
    if (useImageStore.getState().imageElement !== picture) return;
    if (after < 0 && (drawn() || ++waited >= MAX_WAIT_FRAMES)) after = 0;
    if (after >= 0 && after++ >= FRAMES_AFTER_DRAW) {
      timer = setTimeout(() => useImageStore.getState().imageElement === picture && work(), 0);
      return;
    }
    frame = requestAnimationFrame(tick);
  };
  frame = requestAnimationFrame(tick);
  return () => {
    cancelAnimationFrame(frame);
    if (timer !== undefined) clearTimeout(timer);
  };
}
