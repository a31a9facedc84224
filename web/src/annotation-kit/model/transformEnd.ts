// What a resize through the selection frame stores, per kind. The node's
// scale is folded into the record's sizes and then reset to 1 by the caller.
import type { Annotation } from "../../editor/document/annotationTypes";
import { ANNOTATION_CONSTANTS } from "./tools";

export interface NodeTransform {
  x: number;
  y: number;
  rotation: number;
  scaleX: number;
  scaleY: number;
  /** The node's own width before scaling (a text without a wrap width measures itself). */
  width?: number;
}

const { MIN_SHAPE_SIZE, MIN_SPOTLIGHT_SIZE, MIN_FONT_SIZE } = ANNOTATION_CONSTANTS.TRANSFORMER;

/** Kinds whose drawing does not turn, so the frame offers no rotation handle. */
export const UNROTATED_KINDS = new Set(["blur", "spotlight", "focusBlur", "number", "callout"]);

/**
 * The patch for `updateAnnotation` after a transform. Point-based kinds fold
 * the scale into their points about the node's origin, so what was drawn is
 * what is stored.
 */
export function transformEndPatch(a: Annotation, t: NodeTransform): Partial<Annotation> {
  const place = { x: t.x, y: t.y, rotation: UNROTATED_KINDS.has(a.type) ? a.rotation : t.rotation };
  const sx = Math.abs(t.scaleX);
  const sy = Math.abs(t.scaleY);
  switch (a.type) {
    case "rectangle":
    case "blur":
      return { ...place, width: Math.max(MIN_SHAPE_SIZE, (a.width ?? 0) * sx), height: Math.max(MIN_SHAPE_SIZE, (a.height ?? 0) * sy) };
    case "spotlight":
    case "focusBlur":
      return { ...place, width: Math.max(MIN_SPOTLIGHT_SIZE, (a.width ?? 0) * sx), height: Math.max(MIN_SPOTLIGHT_SIZE, (a.height ?? 0) * sy) };
    case "ellipse":
      return { ...place, radiusX: Math.max(MIN_SHAPE_SIZE, (a.radiusX ?? 50) * sx), radiusY: Math.max(MIN_SHAPE_SIZE, (a.radiusY ?? 50) * sy) };
    case "text": {
      const patch: Partial<Annotation> = { ...place, fontSize: Math.max(MIN_FONT_SIZE, (a.fontSize ?? 16) * sy) };
      const width = a.width ?? t.width;
      if (Math.abs(sx - 1) > 0.000001 && width !== undefined) patch.width = Math.max(MIN_SHAPE_SIZE, width * sx);
      return patch;
    }
    case "number": {
      const s = Math.max(sx, sy);
      return { ...place, radius: Math.max(MIN_SHAPE_SIZE, (a.radius ?? 16) * s), fontSize: Math.max(MIN_FONT_SIZE, (a.fontSize ?? 14) * s) };
    }
    case "line":
    case "arrow":
    case "freehand":
    case "highlighter": {
      const pts = a.points ?? [];
      const folded = pts.map((v, i) => (i % 2 === 0 ? v * t.scaleX : v * t.scaleY));
      const patch: Partial<Annotation> = { ...place, points: folded };
      if (a.controlPoint) patch.controlPoint = { x: a.controlPoint.x * t.scaleX, y: a.controlPoint.y * t.scaleY };
      return patch;
    }
    default:
      return place;
  }
}

/** Where a callout's resized bubble box goes: its position and folded size. */
export function calloutResizePatch(box: { x: number; y: number; width: number; height: number }, scaleX: number, scaleY: number): Partial<Annotation> {
  return {
    x: box.x,
    y: box.y,
    bubbleX: box.x,
    bubbleY: box.y,
    bubbleWidth: Math.max(MIN_SHAPE_SIZE, box.width * Math.abs(scaleX)),
    bubbleHeight: Math.max(MIN_SHAPE_SIZE, box.height * Math.abs(scaleY)),
  };
}
