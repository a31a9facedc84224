// What a finished pointer gesture or a typed text adds to the document.
import type { NewAnnotation, ToolStyle } from "../../editor/document/annotationTypes";
import { ANNOTATION_CONSTANTS } from "./tools";
import { boxOf, constrainSquare, defaultCurveControlPoint, snapAngle45, type Point } from "./geometry";

const BOX_CONSTRAINED = new Set(["rectangle", "ellipse", "spotlight", "blur", "focusBlur"]);
const ANGLE_CONSTRAINED = new Set(["line", "arrow"]);

/** The current point of a drag, after the Shift constraint of the tool. */
export function constrainedPoint(tool: string, start: Point, p: Point, shift: boolean): Point {
  if (!shift) return p;
  if (ANGLE_CONSTRAINED.has(tool)) return snapAngle45(start, p);
  if (BOX_CONSTRAINED.has(tool)) return constrainSquare(start, p);
  return p;
}

const base = { rotation: 0, draggable: true } as const;

/** The annotation a drag of a box or line tool creates, or null for a drag below the minimum size. */
export function annotationFromDrag(tool: string, start: Point, end: Point, style: ToolStyle): NewAnnotation | null {
  const min = ANNOTATION_CONSTANTS.SHAPE.MIN_DRAW_SIZE;
  if (Math.abs(end.x - start.x) < min && Math.abs(end.y - start.y) < min) return null;
  const box = boxOf(start, end);
  const strokeStyle = { stroke: style.strokeColor, strokeWidth: style.strokeWidth, lineStyle: style.lineStyle };
  const fillStyle = { fill: style.fillColor, fillOpacity: style.fillOpacity, ...strokeStyle };
  const points = [start.x, start.y, end.x, end.y];
  const { POINTER_LENGTH, POINTER_WIDTH } = ANNOTATION_CONSTANTS.ARROW;
  switch (tool) {
    case "rectangle":
      return { ...base, type: "rectangle", ...box, ...fillStyle };
    case "ellipse":
      return {
        ...base,
        type: "ellipse",
        x: box.x + box.width / 2,
        y: box.y + box.height / 2,
        radiusX: box.width / 2,
        radiusY: box.height / 2,
        ...fillStyle,
      };
    case "line":
      return { ...base, type: "line", x: 0, y: 0, points, ...strokeStyle, pointerLength: POINTER_LENGTH, pointerWidth: POINTER_WIDTH };
    case "arrow":
      return {
        ...base,
        type: "arrow",
        x: 0,
        y: 0,
        points,
        ...strokeStyle,
        pointerLength: POINTER_LENGTH,
        pointerWidth: POINTER_WIDTH,
        pointerAtStart: style.arrowPointerAtStart,
        pointerStyle: style.arrowPointerStyle,
        curved: style.arrowCurved,
        ...(style.arrowCurved ? { controlPoint: defaultCurveControlPoint(start.x, start.y, end.x, end.y) } : {}),
      };
    case "spotlight":
      return { ...base, type: "spotlight", ...box, shape: "rectangle" };
    case "blur":
      return { ...base, type: "blur", ...box, effectType: style.blurEffectType, intensity: style.blurIntensity };
    case "focusBlur":
      return { ...base, type: "focusBlur", ...box, intensity: style.focusBlurIntensity };
    default:
      return null;
  }
}

/** A stroke from its collected points plus the release point. */
export function annotationFromStroke(tool: "freehand" | "highlighter", points: readonly number[], style: ToolStyle): NewAnnotation | null {
  if (points.length < 4) return null;
  const all = [...points];
  if (tool === "highlighter") {
    return {
      ...base,
      type: "highlighter",
      x: 0,
      y: 0,
      points: all,
      stroke: style.highlighterColor,
      strokeWidth: style.highlighterWidth,
      opacity: style.highlighterOpacity,
    };
  }
  return { ...base, type: "freehand", x: 0, y: 0, points: all, stroke: style.strokeColor, strokeWidth: style.strokeWidth };
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const usableScale = (s: number) => (Number.isFinite(s) && s > 0 ? s : 1);

/** A number badge at a click: the same screen size at every zoom, within its limits. */
export function numberAnnotation(at: Point, label: number, style: ToolStyle, scale: number): NewAnnotation {
  const { RADIUS, FONT_SIZE } = ANNOTATION_CONSTANTS.NUMBER;
  const radius = clamp(Math.max(style.strokeWidth, RADIUS) / usableScale(scale), 10, 200);
  return {
    ...base,
    type: "number",
    x: at.x,
    y: at.y,
    number: label,
    radius,
    fontSize: (radius * FONT_SIZE) / RADIUS,
    fill: style.strokeColor,
    textColor: "#ffffff",
  };
}

function textFields(style: ToolStyle, fontSize: number) {
  return {
    fontSize,
    fontFamily: style.fontFamily,
    fontWeight: style.fontWeight,
    fontStyle: style.fontStyle,
    textAlign: style.textAlign,
    textDecoration: style.textDecoration,
    fill: style.strokeColor,
    textEffect: style.textEffect,
    textBgColor: style.textBgColor,
    textBgOpacity: style.textBgOpacity,
    ...(style.textEffect === "stroke" ? { stroke: style.textStroke, strokeWidth: style.textStrokeWidth } : {}),
  };
}

export type TextInputContext = { kind: "text" } | { kind: "callout"; anchorX: number; anchorY: number };

/** The text or callout a submitted entry adds, or null for a blank entry. */
export function annotationFromText(value: string, at: Point, context: TextInputContext, style: ToolStyle, scale: number): NewAnnotation | null {
  const text = value.trim();
  if (!text) return null;
  const fontSize = Math.round(style.fontSize / usableScale(scale));
  if (context.kind === "text") return { ...base, type: "text", x: at.x, y: at.y, text, ...textFields(style, fontSize) };
  return {
    ...base,
    type: "callout",
    x: at.x,
    y: at.y,
    bubbleX: at.x,
    bubbleY: at.y,
    text,
    ...textFields(style, fontSize),
    bubbleWidth: 200,
    bubbleHeight: Math.max(60, Math.min(240, Math.round(fontSize * 2.8 + 20))),
    bubbleFill: "#FFFFFF",
    bubbleFillOpacity: 0.95,
    bubbleStroke: "#E2E8F0",
    bubbleStrokeWidth: style.bubbleStrokeWidth ?? 1,
    bubbleCornerRadius: style.bubbleCornerRadius ?? 16,
    bubblePadding: style.bubblePadding ?? 16,
    bubbleShadowColor: style.bubbleShadowColor ?? "#000000",
    bubbleShadowBlur: style.bubbleShadowBlur ?? 12,
    bubbleShadowOffsetX: style.bubbleShadowOffsetX ?? 0,
    bubbleShadowOffsetY: style.bubbleShadowOffsetY ?? 4,
    bubbleShadowOpacity: style.bubbleShadowOpacity ?? 0.15,
    anchorX: context.anchorX,
    anchorY: context.anchorY,
    leaderStrokeWidth: style.strokeWidth,
    leaderStroke: style.strokeColor,
    showArrowhead: true,
  };
}
