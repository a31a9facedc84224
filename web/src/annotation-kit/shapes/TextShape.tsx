// A text annotation with its outline, shadow, glow or background pill.
import { memo, useMemo } from "react";
import Konva from "konva";
import { Group, Rect, Text } from "react-konva";
import type { Annotation } from "../../editor/document/annotationTypes";
import { interactive, sameShapeProps, type ShapeProps } from "./shapeProps";

export function fontStyleOf(a: Pick<Annotation, "fontWeight" | "fontStyle">): string {
  const bold = a.fontWeight === "bold" || Number(a.fontWeight) >= 600;
  const italic = a.fontStyle === "italic";
  return bold && italic ? "bold italic" : bold ? "bold" : italic ? "italic" : "normal";
}

export function textEffectOf(a: Pick<Annotation, "textEffect" | "stroke">): string {
  return a.textEffect ?? (a.stroke ? "stroke" : "none");
}

/** Shadow and outline attributes of an effect on a text node. */
export function effectAttrs(effect: string, fill: string | undefined, outline: { stroke?: string; width: number }) {
  switch (effect) {
    case "stroke":
      return { stroke: outline.stroke, strokeWidth: outline.width, fillAfterStrokeEnabled: true };
    case "shadow":
      return { shadowColor: "#000000", shadowBlur: 4, shadowOffsetX: 2, shadowOffsetY: 2, shadowOpacity: 0.5 };
    case "glow":
      return { shadowColor: fill ?? "#ffffff", shadowBlur: 10, shadowOffsetX: 0, shadowOffsetY: 0, shadowOpacity: 0.8 };
    default:
      return {};
  }
}

export const TextShape = memo(function TextShape(props: ShapeProps) {
  const { a, editing } = props;
  const effect = textEffectOf(a);
  const fontSize = a.fontSize ?? 16;
  const textAttrs = {
    text: a.text ?? "",
    fontSize,
    fontFamily: a.fontFamily ?? "Inter",
    fontStyle: fontStyleOf(a),
    align: a.textAlign ?? "left",
    textDecoration: a.textDecoration && a.textDecoration !== "none" ? a.textDecoration : "",
    fill: a.fill,
    lineHeight: 1.2,
    padding: 4,
    ...(a.width !== undefined ? { width: a.width } : {}),
  };
  const outline = { stroke: a.stroke, width: Math.max(2, Math.round(fontSize / 10)) };
  const measured = useMemo(() => {
    if (effect !== "background") return null;
    const probe = new Konva.Text(textAttrs);
    const size = { width: probe.width(), height: probe.height() };
    probe.destroy();
    return size;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [effect, a]);

  if (effect === "background" && measured) {
    return (
      <Group {...interactive(props)} x={a.x} y={a.y} rotation={a.rotation} visible={!editing}>
        <Rect
          x={-6}
          y={-4}
          width={measured.width + 12}
          height={measured.height + 8}
          cornerRadius={6}
          fill={a.textBgColor ?? a.fill}
          opacity={a.textBgOpacity ?? 0.2}
        />
        <Text {...textAttrs} />
      </Group>
    );
  }
  return (
    <Text
      {...interactive(props)}
      {...textAttrs}
      {...effectAttrs(effect, a.fill, outline)}
      x={a.x}
      y={a.y}
      rotation={a.rotation}
      visible={!editing}
    />
  );
}, sameShapeProps);
