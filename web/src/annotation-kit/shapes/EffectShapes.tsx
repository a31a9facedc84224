// The hit boxes of spotlight and focus-blur regions, with their outlines.
import { memo } from "react";
import type Konva from "konva";
import { Group, Rect } from "react-konva";
import { ANNOTATION_CONSTANTS, HIT_FILL } from "../model/tools";
import { interactive, sameShapeProps, type ShapeProps } from "./shapeProps";

export function SelectionOutline({ width, height, stroke, dash, strokeWidth }: { width: number; height: number; stroke: string; dash: number[]; strokeWidth: number }) {
  return <Rect name="visual-only" width={width} height={height} stroke={stroke} strokeWidth={strokeWidth} dash={dash} listening={false} />;
}

export const SpotlightShape = memo(function SpotlightShape(props: ShapeProps) {
  const { a, selected } = props;
  const width = a.width ?? 0;
  const height = a.height ?? 0;
  return (
    <Group {...interactive(props)} x={a.x} y={a.y}>
      <Rect width={width} height={height} fill={HIT_FILL} />
      {selected && <SelectionOutline width={width} height={height} stroke="#ffffff" strokeWidth={2} dash={[5, 5]} />}
    </Group>
  );
}, sameShapeProps);

export const FocusBlurShape = memo(function FocusBlurShape(props: ShapeProps) {
  const { a, selected, store } = props;
  const width = a.width ?? 0;
  const height = a.height ?? 0;
  const min = ANNOTATION_CONSTANTS.TRANSFORMER.MIN_SPOTLIGHT_SIZE;
  const base = interactive(props);
  const publish = (node: Konva.Node, resized: boolean) =>
    store.getState().setDragLivePosition({
      id: a.id,
      x: node.x(),
      y: node.y(),
      width: resized ? Math.max(min, width * Math.abs(node.scaleX())) : width,
      height: resized ? Math.max(min, height * Math.abs(node.scaleY())) : height,
    });
  return (
    <Group
      {...base}
      x={a.x}
      y={a.y}
      onDragMove={(e) => e.target.id() === a.id && publish(e.target, false)}
      onTransform={(e) => publish(e.target, true)}
      onDragEnd={(e) => {
        base.onDragEnd(e);
        store.getState().setDragLivePosition(null);
      }}
      onTransformEnd={(e) => {
        base.onTransformEnd(e);
        store.getState().setDragLivePosition(null);
      }}
    >
      <Rect width={width} height={height} fill={HIT_FILL} />
      {selected && <SelectionOutline width={width} height={height} stroke="#ffffff" strokeWidth={2} dash={[5, 5]} />}
    </Group>
  );
}, sameShapeProps);
