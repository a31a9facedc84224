import { defaultCurveControlPoint as curveControlPoint } from "../../annotation-kit/model/geometry";
import type { Annotation } from "./annotationTypes";

/** The label after the largest one in the list; 1 when there is no number. */
export function nextNumberFor(list: readonly Annotation[]): number {
  let largest: number | null = null;
  for (const a of list) {
    if (a.type !== "number") continue;
    const n = a.number ?? 0;
    largest = largest === null ? n : Math.max(largest, n);
  }
  return largest === null ? 1 : largest + 1;
}

/**
 * A deep copy without id, moved by (dx, dy). Point lists stay as they are:
 * strokes move through x and y. A number takes a fresh label.
 */
export function cloneAnnotationWithOffset(
  a: Annotation,
  dx: number,
  dy: number,
  nextLabel: () => number,
): Omit<Annotation, "id"> {
  const { id: _id, ...rest } = structuredClone(a);
  void _id;
  const copy: Omit<Annotation, "id"> = { ...rest, x: (rest.x ?? 0) + dx, y: (rest.y ?? 0) + dy };
  if (copy.type === "callout") {
    if (copy.bubbleX !== undefined) copy.bubbleX += dx;
    if (copy.bubbleY !== undefined) copy.bubbleY += dy;
    if (copy.anchorX !== undefined) copy.anchorX += dx;
    if (copy.anchorY !== undefined) copy.anchorY += dy;
  }
  if (copy.type === "number") copy.number = nextLabel();
  return copy;
}

/** The control point of a freshly curved arrow through the first two points. */
export function defaultCurveControlPoint(points: readonly number[]): { x: number; y: number } {
  const [x1 = 0, y1 = 0, x2 = 0, y2 = 0] = points;
  return curveControlPoint(x1, y1, x2, y2);
}
