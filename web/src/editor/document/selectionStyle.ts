import type { Annotation, TextDecoration, ToolStyle } from "./annotationTypes";

const LINE_KINDS = new Set(["rectangle", "ellipse", "line", "arrow"]);
const FILLED = new Set(["rectangle", "ellipse"]);

function decoration(value: string | undefined, fallback: TextDecoration): TextDecoration {
  if (value === undefined) return fallback;
  if (value === "underline line-through") return "underline";
  return value as TextDecoration;
}

/** The style fields a selected annotation loads into the settings bar. */
export function styleOnSelect(style: ToolStyle, a: Annotation): ToolStyle {
  const next: ToolStyle = { ...style };
  const textLike = a.type === "text" || a.type === "callout" || a.type === "number";
  if (textLike && a.fill !== undefined) next.strokeColor = a.fill;
  else if (a.stroke !== undefined) next.strokeColor = a.stroke;
  if (a.type === "text") {
    next.strokeColor = a.fill ?? "#ff0000";
    next.fontFamily = a.fontFamily ?? "Inter";
    next.fontWeight = a.fontWeight ?? "normal";
    next.fontStyle = a.fontStyle ?? "normal";
    next.textAlign = (a.textAlign ?? "left") as ToolStyle["textAlign"];
    next.textDecoration = decoration(a.textDecoration, "none");
    next.textEffect = a.textEffect ?? "none";
  }
  if (a.type === "callout") {
    if (a.fontSize !== undefined) next.fontSize = a.fontSize;
    if (a.fontFamily !== undefined) next.fontFamily = a.fontFamily;
    if (a.fontWeight !== undefined) next.fontWeight = a.fontWeight;
    if (a.fontStyle !== undefined) next.fontStyle = a.fontStyle;
    next.textAlign = (a.textAlign ?? "left") as ToolStyle["textAlign"];
    next.textDecoration = decoration(a.textDecoration, "none");
    if (a.fill !== undefined) next.strokeColor = a.fill;
    if (a.bubbleFill !== undefined) next.fillColor = a.bubbleFill;
    if (a.bubbleStrokeWidth !== undefined) next.strokeWidth = a.bubbleStrokeWidth;
    next.textEffect = a.textEffect ?? "none";
  }
  if (FILLED.has(a.type)) {
    if (a.fill !== undefined) next.fillColor = a.fill;
    next.fillOpacity = a.fillOpacity ?? 1;
  }
  if (LINE_KINDS.has(a.type)) next.lineStyle = a.lineStyle ?? "solid";
  if (a.type === "arrow") {
    next.arrowPointerAtStart = a.pointerAtStart ?? false;
    next.arrowPointerStyle = a.pointerStyle ?? "triangle";
    next.arrowCurved = a.curved ?? false;
  }
  return next;
}

/** The style an annotation stands for, for "save as default" of its kind. */
export function styleFromAnnotation(style: ToolStyle, a: Annotation): ToolStyle {
  const s: ToolStyle = { ...style };
  const pick = <K extends keyof ToolStyle>(key: K, value: ToolStyle[K] | undefined) => {
    if (value !== undefined) s[key] = value;
  };
  switch (a.type) {
    case "text":
    case "callout":
      pick("strokeColor", a.fill);
      pick("fontSize", a.fontSize);
      pick("fontFamily", a.fontFamily);
      pick("fontWeight", a.fontWeight);
      pick("fontStyle", a.fontStyle);
      pick("textAlign", a.textAlign as ToolStyle["textAlign"] | undefined);
      if (a.textDecoration !== undefined) s.textDecoration = decoration(a.textDecoration, style.textDecoration);
      pick("textEffect", a.textEffect);
      pick("textBgColor", a.textBgColor);
      pick("textBgOpacity", a.textBgOpacity);
      if (a.type === "text") {
        pick("textStroke", a.stroke);
        pick("textStrokeWidth", a.strokeWidth);
      } else {
        pick("fillColor", a.bubbleFill);
        pick("strokeWidth", a.bubbleStrokeWidth);
        pick("bubbleStrokeWidth", a.bubbleStrokeWidth);
        pick("bubblePadding", a.bubblePadding);
        pick("bubbleCornerRadius", a.bubbleCornerRadius);
        pick("bubbleShadowColor", a.bubbleShadowColor);
        pick("bubbleShadowBlur", a.bubbleShadowBlur);
        pick("bubbleShadowOffsetX", a.bubbleShadowOffsetX);
        pick("bubbleShadowOffsetY", a.bubbleShadowOffsetY);
        pick("bubbleShadowOpacity", a.bubbleShadowOpacity);
      }
      break;
    case "blur":
      pick("blurEffectType", a.effectType);
      pick("blurIntensity", a.intensity);
      break;
    case "focusBlur":
      pick("focusBlurIntensity", a.intensity);
      break;
    case "highlighter":
      pick("highlighterColor", a.stroke);
      pick("highlighterWidth", a.strokeWidth);
      pick("highlighterOpacity", a.opacity);
      break;
    case "number":
      pick("strokeColor", a.fill);
      pick("fontSize", a.fontSize);
      break;
    default:
      pick("strokeColor", a.stroke);
      pick("strokeWidth", a.strokeWidth);
      if (LINE_KINDS.has(a.type)) pick("lineStyle", a.lineStyle);
      if (FILLED.has(a.type)) {
        pick("fillColor", a.fill);
        pick("fillOpacity", a.fillOpacity);
      }
      if (a.type === "arrow") {
        pick("arrowPointerAtStart", a.pointerAtStart);
        pick("arrowPointerStyle", a.pointerStyle);
        pick("arrowCurved", a.curved);
      }
  }
  return s;
}
