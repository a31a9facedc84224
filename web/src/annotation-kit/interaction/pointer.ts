// Pointer positions between the stage, the image and the canvas area.
import type Konva from "konva";
import type { Viewport } from "../../editor/canvas/canvasSlots";
import type { Point } from "../model/geometry";

/** The stage pointer in image pixels, or null when the stage has none. */
export function pointerInImage(stage: Konva.Stage | null | undefined, viewport: Viewport): Point | null {
  const p = stage?.getPointerPosition();
  if (!stage || !p) return null;
  const local = stage.getAbsoluteTransform().copy().invert().point(p);
  return { x: local.x - viewport.imageOffset.x, y: local.y - viewport.imageOffset.y };
}

/** Where an image point shows in the canvas area. */
export function imageToScreen(p: Point, viewport: Viewport): Point {
  return {
    x: (p.x + viewport.imageOffset.x) * viewport.stageScale + viewport.stagePosition.x,
    y: (p.y + viewport.imageOffset.y) * viewport.stageScale + viewport.stagePosition.y,
  };
}
