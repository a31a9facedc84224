// Arrows: the standard straight one, straight ones with other heads, and
// curves through a control point with their edit handles.
import { memo } from "react";
import type Konva from "konva";
import { Arrow, Circle, Group, Line, Shape } from "react-konva";
import { angleDeg, dashPattern, defaultCurveControlPoint, traceArrowHead, type Point } from "../model/geometry";
import { ANNOTATION_CONSTANTS, CURVE_HANDLE_RADIUS } from "../model/tools";
import { drawsWithin, interactive, sameShapeProps, setCursor, type ShapeProps } from "./shapeProps";

const GUIDE = "#8b5cf6";

function pointsBox(xs: number[], ys: number[]) {
  const x = Math.min(...xs);
  const y = Math.min(...ys);
  return { x, y, width: Math.max(...xs) - x, height: Math.max(...ys) - y };
}

function Head({ at, from, style, length, width, colour }: { at: Point; from: Point; style?: string; length: number; width: number; colour?: string }) {
  return (
    <Shape
      ref={drawsWithin({ x: -length, y: -width / 2, width: length, height: width })}
      x={at.x}
      y={at.y}
      rotation={angleDeg(from, at)}
      fill={colour}
      sceneFunc={(ctx, shape) => {
        traceArrowHead(ctx, style, length, width);
        ctx.fillStrokeShape(shape);
      }}
    />
  );
}

export const ArrowShape = memo(function ArrowShape(props: ShapeProps) {
  const { a, selected, selectMode, store } = props;
  const [x1 = 0, y1 = 0, x2 = 0, y2 = 0] = a.points ?? [];
  const start = { x: x1, y: y1 };
  const end = { x: x2, y: y2 };
  const length = a.pointerLength ?? ANNOTATION_CONSTANTS.ARROW.POINTER_LENGTH;
  const width = a.pointerWidth ?? ANNOTATION_CONSTANTS.ARROW.POINTER_WIDTH;
  const strokeWidth = a.strokeWidth ?? 3;
  const dash = dashPattern(a.lineStyle, strokeWidth);
  const hit = Math.max(25, 5 * strokeWidth);
  const style = a.pointerStyle ?? "triangle";

  if (!a.curved && style === "triangle" && !a.pointerAtStart) {
    return (
      <Arrow
        {...interactive(props)}
        x={a.x}
        y={a.y}
        rotation={a.rotation}
        points={[x1, y1, x2, y2]}
        pointerLength={length}
        pointerWidth={width}
        stroke={a.stroke}
        fill={a.stroke}
        strokeWidth={strokeWidth}
        dash={dash}
        hitStrokeWidth={hit}
      />
    );
  }

  if (!a.curved) {
    return (
      <Group {...interactive(props)} x={a.x} y={a.y} rotation={a.rotation}>
        <Line points={[x1, y1, x2, y2]} stroke={a.stroke} strokeWidth={strokeWidth} dash={dash} lineCap="round" lineJoin="round" hitStrokeWidth={hit} />
        <Head at={end} from={start} style={style} length={length} width={width} colour={a.stroke} />
        {a.pointerAtStart && <Head at={start} from={end} style={style} length={length} width={width} colour={a.stroke} />}
      </Group>
    );
  }

  const c = a.controlPoint ?? defaultCurveControlPoint(x1, y1, x2, y2);
  const editing = selected && selectMode;
  const moveHandle = (which: "start" | "control" | "end") => (e: Konva.KonvaEventObject<DragEvent>) => {
    e.cancelBubble = true;
    const p = { x: e.target.x(), y: e.target.y() };
    const pts = [x1, y1, x2, y2];
    if (which === "control") store.getState().updateAnnotationSilent(a.id, { controlPoint: p });
    else {
      const i = which === "start" ? 0 : 2;
      pts[i] = p.x;
      pts[i + 1] = p.y;
      store.getState().updateAnnotationSilent(a.id, { points: pts });
    }
  };
  const handle = (which: "start" | "control" | "end", p: Point) => (
    <Circle
      key={which}
      name="visual-only curve-handle"
      x={p.x}
      y={p.y}
      radius={CURVE_HANDLE_RADIUS}
      fill="#ffffff"
      stroke={GUIDE}
      strokeWidth={2}
      draggable
      onMouseDown={(e) => (e.cancelBubble = true)}
      onDragStart={(e) => {
        e.cancelBubble = true;
        store.getState().saveToHistoryDebounced();
      }}
      onDragMove={moveHandle(which)}
      onDragEnd={moveHandle(which)}
      onMouseEnter={(e) => setCursor(e, "move")}
      onMouseLeave={(e) => setCursor(e, "default")}
    />
  );
  return (
    <Group {...interactive(props)} x={a.x} y={a.y} rotation={a.rotation}>
      <Shape
        // a quadratic curve stays inside the triangle of its three points
        ref={drawsWithin(pointsBox([x1, c.x, x2], [y1, c.y, y2]))}
        stroke={a.stroke}
        strokeWidth={strokeWidth}
        dash={dash}
        lineCap="round"
        hitStrokeWidth={hit}
        sceneFunc={(ctx, shape) => {
          ctx.beginPath();
          ctx.moveTo(x1, y1);
          ctx.quadraticCurveTo(c.x, c.y, x2, y2);
          ctx.strokeShape(shape);
        }}
      />
      <Head at={end} from={c} style={style} length={length} width={width} colour={a.stroke} />
      {a.pointerAtStart && <Head at={start} from={c} style={style} length={length} width={width} colour={a.stroke} />}
      {editing && (
        <>
          <Line name="visual-only" points={[x1, y1, c.x, c.y, x2, y2]} stroke={GUIDE} strokeWidth={1} dash={[4, 4]} opacity={0.55} listening={false} />
          {handle("start", start)}
          {handle("control", c)}
          {handle("end", end)}
        </>
      )}
    </Group>
  );
}, sameShapeProps);
