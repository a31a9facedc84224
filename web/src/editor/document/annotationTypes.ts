// The editor's drawn objects and the tool style that feeds new ones. All
// coordinates are image pixels of the current screenshot.

export type AnnotationType =
  | "rectangle"
  | "ellipse"
  | "line"
  | "arrow"
  | "freehand"
  | "highlighter"
  | "text"
  | "callout"
  | "number"
  | "spotlight"
  | "blur"
  | "focusBlur";

export type LineStyle = "solid" | "dashed" | "dotted";
export type ArrowPointerStyle = "triangle" | "rounded" | "diamond";
export type TextEffect = "none" | "stroke" | "shadow" | "glow" | "background";
export type TextAlign = "left" | "center" | "right";
export type TextDecoration = "none" | "underline" | "line-through";
export type BlurEffectType = "blur" | "pixelate";

/**
 * One drawn object. Kind-specific fields are optional here; the tools set the
 * ones their kind uses. Records are never mutated in place: every change
 * replaces the record, so history steps can share them.
 */
export interface Annotation {
  id: string;
  type: AnnotationType;
  x: number;
  y: number;
  rotation: number;
  draggable: boolean;
  visible?: boolean;
  width?: number;
  height?: number;
  radiusX?: number;
  radiusY?: number;
  points?: number[];
  fill?: string;
  fillOpacity?: number;
  stroke?: string;
  strokeWidth?: number;
  lineStyle?: LineStyle;
  opacity?: number;
  pointerLength?: number;
  pointerWidth?: number;
  pointerAtStart?: boolean;
  pointerStyle?: ArrowPointerStyle;
  curved?: boolean;
  controlPoint?: { x: number; y: number };
  text?: string;
  fontSize?: number;
  fontFamily?: string;
  fontWeight?: string;
  fontStyle?: string;
  textAlign?: string;
  textDecoration?: string;
  textEffect?: TextEffect;
  textBgColor?: string;
  textBgOpacity?: number;
  bubbleX?: number;
  bubbleY?: number;
  bubbleWidth?: number;
  bubbleHeight?: number;
  bubbleFill?: string;
  bubbleFillOpacity?: number;
  bubbleStroke?: string;
  bubbleStrokeWidth?: number;
  bubbleCornerRadius?: number;
  bubblePadding?: number;
  bubbleShadowColor?: string;
  bubbleShadowBlur?: number;
  bubbleShadowOffsetX?: number;
  bubbleShadowOffsetY?: number;
  bubbleShadowOpacity?: number;
  anchorX?: number;
  anchorY?: number;
  leaderStroke?: string;
  leaderStrokeWidth?: number;
  showArrowhead?: boolean;
  number?: number;
  radius?: number;
  textColor?: string;
  shape?: "rectangle" | "ellipse";
  effectType?: BlurEffectType;
  intensity?: number;
}

export type NewAnnotation = Omit<Annotation, "id"> & { id?: string };

export interface ToolStyle {
  strokeColor: string;
  fillColor: string;
  fillOpacity: number;
  strokeWidth: number;
  lineStyle: LineStyle;
  fontSize: number;
  fontFamily: string;
  fontWeight: string;
  fontStyle: string;
  textAlign: TextAlign;
  textDecoration: TextDecoration;
  textEffect: TextEffect;
  textStroke: string;
  textStrokeWidth: number;
  textBgColor: string;
  textBgOpacity: number;
  arrowPointerAtStart: boolean;
  arrowPointerStyle: ArrowPointerStyle;
  arrowCurved: boolean;
  blurEffectType: BlurEffectType;
  blurIntensity: number;
  focusBlurIntensity: number;
  highlighterColor: string;
  highlighterWidth: number;
  highlighterOpacity: number;
  bubblePadding: number;
  bubbleCornerRadius: number;
  bubbleStrokeWidth: number;
  bubbleShadowColor: string;
  bubbleShadowBlur: number;
  bubbleShadowOffsetX: number;
  bubbleShadowOffsetY: number;
  bubbleShadowOpacity: number;
}

export const DEFAULT_TOOL_STYLE: ToolStyle = {
  strokeColor: "#ff0000",
  fillColor: "transparent",
  fillOpacity: 1,
  strokeWidth: 3,
  lineStyle: "solid",
  fontSize: 30,
  fontFamily: "Inter",
  fontWeight: "normal",
  fontStyle: "normal",
  textAlign: "left",
  textDecoration: "none",
  textEffect: "stroke",
  textStroke: "#ffffff",
  textStrokeWidth: 4,
  textBgColor: "#000000",
  textBgOpacity: 0.85,
  arrowPointerAtStart: false,
  arrowPointerStyle: "triangle",
  arrowCurved: false,
  blurEffectType: "blur",
  blurIntensity: 15,
  focusBlurIntensity: 20,
  highlighterColor: "#FFEB3B",
  highlighterWidth: 20,
  highlighterOpacity: 0.45,
  bubblePadding: 16,
  bubbleCornerRadius: 16,
  bubbleStrokeWidth: 1,
  bubbleShadowColor: "#000000",
  bubbleShadowBlur: 12,
  bubbleShadowOffsetX: 0,
  bubbleShadowOffsetY: 4,
  bubbleShadowOpacity: 0.15,
};

export const TOOL_STYLE_KEYS = Object.keys(DEFAULT_TOOL_STYLE) as (keyof ToolStyle)[];

export const PIXELATE_DEFAULT_SIZE = 10;
export const BLUR_DEFAULT_RADIUS = 15;

export type ToolName = "select" | AnnotationType | "crop" | "eyedropper" | (string & {});

export type ToolSettingsMap = Record<string, Partial<ToolStyle>>;

const STROKE = { strokeWidth: 3, strokeColor: "#ff0000", lineStyle: "solid" } as const;

export const TOOL_DEFAULTS: Record<string, Partial<ToolStyle>> = {
  arrow: { ...STROKE, arrowCurved: false },
  rectangle: { ...STROKE, fillOpacity: 1 },
  ellipse: { ...STROKE, fillOpacity: 1 },
  line: { ...STROKE },
  freehand: { strokeWidth: 4, strokeColor: "#ff0000" },
  text: {
    fontSize: 30,
    fontFamily: "Inter",
    strokeColor: "#ff0000",
    textAlign: "left",
    textEffect: "stroke",
    textBgColor: "#000000",
    textBgOpacity: 0.85,
  },
  callout: {
    strokeColor: "#ff0000",
    fillColor: "#ffffff",
    strokeWidth: 3,
    bubblePadding: 16,
    bubbleCornerRadius: 16,
    bubbleStrokeWidth: 1,
    bubbleShadowColor: "#000000",
    bubbleShadowBlur: 12,
    bubbleShadowOffsetX: 0,
    bubbleShadowOffsetY: 4,
    bubbleShadowOpacity: 0.15,
    fontSize: 18,
    fontFamily: "Inter",
    fontWeight: "normal",
    fontStyle: "normal",
    textAlign: "left",
    textDecoration: "none",
    textEffect: "none",
    textBgColor: "#000000",
    textBgOpacity: 0.85,
  },
  number: { fontSize: 24, strokeColor: "#ff0000" },
  blur: { blurIntensity: 15, blurEffectType: "blur" },
  focusBlur: { focusBlurIntensity: 20 },
  highlighter: { highlighterColor: "#FFEB3B", highlighterWidth: 20, highlighterOpacity: 0.45 },
  spotlight: {},
};

export function pickToolStyle(source: ToolStyle): ToolStyle {
  const out = {} as Record<string, unknown>;
  for (const key of TOOL_STYLE_KEYS) out[key] = source[key];
  return out as unknown as ToolStyle;
}
