// Rectangles, ellipses, lines, strokes and number badges.
import { memo } from "react";
import { Circle, Ellipse, Group, Line, Rect, Text } from "react-konva";
import { colorWithOpacity, dashPattern } from "../model/geometry";
import { interactive, sameShapeProps, type ShapeProps } from "./shapeProps";

const lineHit = (w: number | undefined, k: number) => Math.max(25, k * (w ?? 1));

/** Fill, stroke and dash of a closed shape. A "transparent" fill is still a fill, so the whole area takes hits. */
function closedShapeStyle(a: ShapeProps["a"]) {
  return {
    rotation: a.rotation,
    fill: colorWithOpacity(a.fill ?? "transparent", a.fillOpacity),
    stroke: a.stroke,
    strokeWidth: a.strokeWidth,
    dash: dashPattern(a.lineStyle, a.strokeWidth),
  };
}

export const RectangleShape = memo(function RectangleShape(props: ShapeProps) {
  const { a } = props;
  return (
    <Rect
      {...interactive(props)}
      x={a.x}
      y={a.y}
      width={a.width ?? 0}
      height={a.height ?? 0}
      {...closedShapeStyle(a)}
    />
  );
}, sameShapeProps);

export const EllipseShape = memo(function EllipseShape(props: ShapeProps) {
  const { a } = props;
  return (
    <Ellipse
      {...interactive(props)}
      x={a.x}
      y={a.y}
      radiusX={a.radiusX ?? 50}
      radiusY={a.radiusY ?? 50}
      {...closedShapeStyle(a)}
    />
  );
}, sameShapeProps);

export const LineShape = memo(function LineShape(props: ShapeProps) {
  const { a } = props;
  return (
    <Line
      {...interactive(props)}
      x={a.x}
      y={a.y}
      points={a.points ?? []}
      rotation={a.rotation}
      stroke={a.stroke}
      strokeWidth={a.strokeWidth}
      dash={dashPattern(a.lineStyle, a.strokeWidth)}
      hitStrokeWidth={lineHit(a.strokeWidth, 5)}
    />
  );
}, sameShapeProps);

export const StrokeShape = memo(function StrokeShape(props: ShapeProps) {
  const { a } = props;
  const highlighter = a.type === "highlighter";
  return (
    <Line
      {...interactive(props)}
      x={a.x}
      y={a.y}
      points={a.points ?? []}
      rotation={a.rotation}
      stroke={a.stroke}
      strokeWidth={a.strokeWidth}
      tension={0.5}
      lineCap="round"
      lineJoin="round"
      opacity={highlighter ? a.opacity ?? 0.45 : 1}
      globalCompositeOperation={highlighter ? "multiply" : "source-over"}
      hitStrokeWidth={lineHit(a.strokeWidth, highlighter ? 4 : 5)}
    />
  );
}, sameShapeProps);

export const NumberShape = memo(function NumberShape(props: ShapeProps) {
  const { a } = props;
  const radius = a.radius ?? 16;
  const fontSize = a.fontSize ?? 14;
  return (
    <Group {...interactive(props)} x={a.x} y={a.y}>
      <Circle radius={radius} fill={a.fill} />
      <Text
        text={String(a.number ?? "")}
        x={-radius}
        y={-fontSize / 2}
        width={radius * 2}
        align="center"
        fontSize={fontSize}
        fontStyle="bold"
        fill={a.textColor ?? "#ffffff"}
      />
    </Group>
  );
}, sameShapeProps);
