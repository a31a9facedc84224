// Redraws of the editor's layers held back while a copy or save renders its
// picture. A redrawn layer makes the web view repaint its whole canvas (40-50
// ms at 1080p), and that frame would run between the render and the replies
// the page waits for; held, it runs while the core does its part.

interface Drawable {
  batchDraw(): unknown;
  getStage(): unknown;
}

let holds = 0;
const waiting = new Set<Drawable>();

/**
 * Until the returned release is called, redraws asked of the editor's layers
 * wait; they are asked again at the last release. The hit graph waits too:
 * the stage asks only listening shapes, so a stale graph of shapes that
 * stopped listening answers nothing.
 */
export function holdLayerDraws(): () => void {
  holds++;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    if (--holds > 0) return;
    const due = [...waiting];
    waiting.clear();
    for (const layer of due) if (layer.getStage()) layer.batchDraw();
  };
}

/** Whether a redraw asked now waits for the release (the layer is remembered). */
export function deferredWhileHeld(layer: Drawable): boolean {
  if (holds === 0) return false;
  waiting.add(layer);
  return true;
}
