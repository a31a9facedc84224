// A callout: a bubble with text, a leader to its anchor and the anchor's handle.
import { memo, useRef } from "react";
import type Konva from "konva";
import { Circle, Group, Line, Rect, Shape, Text } from "react-konva";
import { angleDeg, calloutLeaderStart, traceArrowHead } from "../model/geometry";
import { calloutResizePatch } from "../model/transformEnd";
import { drawFromBitmap } from "../interaction/gestureLift";
import { CALLOUT_ANCHOR } from "../model/tools";
import { effectAttrs, fontStyleOf } from "./TextShape";
import { drawsWithin, setCursor, sameShapeProps, type ShapeProps } from "./shapeProps";

export const CalloutShape = memo(function CalloutShape(props: ShapeProps) {
  const { a, store, selected, selectMode, editing, stageScale } = props;
  const leaderRef = useRef<Konva.Line>(null);
  const headRef = useRef<Konva.Shape | null>(null);
  const bubbleRef = useRef<Konva.Rect>(null);
  const textRef = useRef<Konva.Text>(null);
  const bubble = { x: a.bubbleX ?? a.x, y: a.bubbleY ?? a.y, width: a.bubbleWidth ?? 200, height: a.bubbleHeight ?? 60 };
  const anchor = { x: a.anchorX ?? bubble.x, y: a.anchorY ?? bubble.y };
  const from = calloutLeaderStart(bubble, anchor);
  const w = a.leaderStrokeWidth ?? a.strokeWidth ?? 2;
  const headLength = Math.max(12, 4 * w);
  const headWidth = Math.max(10, 3 * w);
  const pad = a.bubblePadding ?? 16;
  const fontSize = a.fontSize ?? 18;
  const effect = a.textEffect ?? "none";
  const inner = { x: bubble.x + pad, y: bubble.y + pad, width: Math.max(0, bubble.width - 2 * pad), height: Math.max(0, bubble.height - 2 * pad) };
  const draggable = selectMode && a.draggable;
  const anchorDraggable = selected && draggable;
  const scale = stageScale > 0 && Number.isFinite(stageScale) ? stageScale : 1;

  // While the anchor is dragged the leader follows it on the nodes themselves: no
  // render per move, and the record changes once, at the drag's end. The
  // bubble and its text stay as they are, drawn from bitmaps meanwhile.
  const still = () => [bubbleRef.current, textRef.current];
  const follow = (p: { x: number; y: number }) => {
    const start = calloutLeaderStart(bubble, p);
    leaderRef.current?.points([start.x, start.y, p.x, p.y]);
    headRef.current?.setAttrs({ x: p.x, y: p.y, rotation: angleDeg(start, p) });
  };

  const select = () => selectMode && store.getState().setSelectedId(a.id);
  const onGroupDragEnd = (e: Konva.KonvaEventObject<DragEvent>) => {
    if (e.target !== e.currentTarget) return;
    const dx = e.target.x();
    const dy = e.target.y();
    e.target.position({ x: 0, y: 0 });
    if (dx === 0 && dy === 0) return;
    store.getState().updateAnnotation(a.id, {
      x: a.x + dx,
      y: a.y + dy,
      bubbleX: bubble.x + dx,
      bubbleY: bubble.y + dy,
      anchorX: (a.anchorX ?? bubble.x) + dx,
      anchorY: (a.anchorY ?? bubble.y) + dy,
    });
  };

  return (
    <Group id={a.id} name="annotation-group" draggable={draggable} onDragEnd={onGroupDragEnd} onClick={select} onTap={select}>
      <Line
        ref={leaderRef}
        points={[from.x, from.y, anchor.x, anchor.y]}
        stroke={a.leaderStroke}
        strokeWidth={w}
        lineCap="round"
        hitStrokeWidth={Math.max(20, 5 * w)}
        onMouseEnter={(e) => setCursor(e, "pointer")}
        onMouseLeave={(e) => setCursor(e, "move")}
      />
      {a.showArrowhead !== false && (
        <Shape
          ref={(node: Konva.Shape | null) => {
            headRef.current = node;
            drawsWithin({ x: -headLength, y: -headWidth / 2, width: headLength, height: headWidth })(node);
          }}
          x={anchor.x}
          y={anchor.y}
          rotation={angleDeg(from, anchor)}
          fill={a.leaderStroke}
          listening={false}
          sceneFunc={(ctx, shape) => {
            traceArrowHead(ctx, "triangle", headLength, headWidth);
            ctx.fillStrokeShape(shape);
          }}
        />
      )}
      <Rect
        ref={bubbleRef}
        id={a.id}
        name="callout-bubble"
        {...bubble}
        fill={a.bubbleFill ?? "#FFFFFF"}
        opacity={a.bubbleFillOpacity ?? 0.95}
        stroke={a.bubbleStroke ?? "#E2E8F0"}
        strokeWidth={a.bubbleStrokeWidth ?? 1}
        cornerRadius={a.bubbleCornerRadius ?? 16}
        shadowColor={a.bubbleShadowColor ?? "#000000"}
        shadowBlur={a.bubbleShadowBlur ?? 12}
        shadowOffsetX={a.bubbleShadowOffsetX ?? 0}
        shadowOffsetY={a.bubbleShadowOffsetY ?? 4}
        shadowOpacity={a.bubbleShadowOpacity ?? 0.15}
        onDblClick={() => store.getState().setEditingTextId(a.id)}
        onDblTap={() => store.getState().setEditingTextId(a.id)}
        onTransformEnd={(e) => {
          const node = e.target;
          const patch = calloutResizePatch({ x: node.x(), y: node.y(), width: node.width(), height: node.height() }, node.scaleX(), node.scaleY());
          node.scale({ x: 1, y: 1 });
          store.getState().updateAnnotation(a.id, patch);
        }}
      />
      {effect === "background" && !editing && (
        <Rect {...inner} fill={a.textBgColor ?? a.fill} opacity={a.textBgOpacity ?? 0.2} cornerRadius={6} listening={false} />
      )}
      <Text
        ref={textRef}
        {...inner}
        text={a.text ?? ""}
        fontSize={fontSize}
        fontFamily={a.fontFamily ?? "Inter"}
        fontStyle={fontStyleOf(a)}
        align={a.textAlign ?? "left"}
        textDecoration={a.textDecoration && a.textDecoration !== "none" ? a.textDecoration : ""}
        fill={a.fill}
        wrap="word"
        lineHeight={1.2}
        listening={false}
        visible={!editing}
        {...effectAttrs(effect, a.fill, { stroke: a.stroke, width: a.strokeWidth ?? Math.max(2, Math.round(fontSize / 10)) })}
      />
      <Circle
        name="callout-anchor"
        x={anchor.x}
        y={anchor.y}
        radius={CALLOUT_ANCHOR.RADIUS / scale}
        fill={CALLOUT_ANCHOR.FILL}
        stroke={CALLOUT_ANCHOR.STROKE}
        strokeWidth={1.5 / scale}
        opacity={selected ? 1 : 0.5}
        hitStrokeWidth={44 / scale}
        draggable={anchorDraggable}
        onMouseEnter={(e) => setCursor(e, "grab")}
        onMouseLeave={(e) => setCursor(e, "default")}
        onMouseDown={(e) => {
          if (anchorDraggable) setCursor(e, "grabbing");
        }}
        onMouseUp={(e) => setCursor(e, "grab")}
        // its drag start goes on to the stage, which lifts the callout for the gesture
        onDragStart={() => still().forEach((n) => n && drawFromBitmap(n))}
        onDragMove={(e) => {
          e.cancelBubble = true;
          follow({ x: e.target.x(), y: e.target.y() });
        }}
        onDragEnd={(e) => {
          e.cancelBubble = true;
          still().forEach((n) => n?.clearCache());
          const p = { x: e.target.x(), y: e.target.y() };
          if (p.x !== a.anchorX || p.y !== a.anchorY) store.getState().updateAnnotation(a.id, { anchorX: p.x, anchorY: p.y });
        }}
      />
    </Group>
  );
}, sameShapeProps);
