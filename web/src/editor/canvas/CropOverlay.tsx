import { useEffect, useRef } from "react";
import type Konva from "konva";
import { Group, Layer, Rect, Shape, Transformer } from "react-konva";
import { useCropStore } from "../crop/cropStore";
import { clipToImage, constrainCropBox, defaultCropRect, keepInside, MIN_CROP } from "./cropGeometry";

interface Props {
  imageX: number;
  imageY: number;
  width: number;
  height: number;
  /** Stage scale: the frame's boxes arrive in screen pixels. */
  scale: number;
  stagePosition: { x: number; y: number };
}

/** Dims everything outside the crop frame and lets the user move and resize the frame. */
export function CropOverlay({ imageX, imageY, width: w, height: h, scale, stagePosition }: Props) {
  const { cropRect, aspectRatio, setCropRect } = useCropStore();
  const frameRef = useRef<Konva.Rect>(null);
  const trRef = useRef<Konva.Transformer>(null);
  const r = cropRect ?? defaultCropRect(w, h);

  useEffect(() => {
    if (frameRef.current && trRef.current) {
      trRef.current.nodes([frameRef.current]);
      trRef.current.getLayer()?.batchDraw();
    }
  }, []);

  // Screen box <-> image rectangle.
  const toImage = (b: { x: number; y: number; width: number; height: number }) => ({
    x: (b.x - stagePosition.x) / scale - imageX,
    y: (b.y - stagePosition.y) / scale - imageY,
    width: b.width / scale,
    height: b.height / scale,
  });
  const toScreen = (b: { x: number; y: number; width: number; height: number }) => ({
    x: (b.x + imageX) * scale + stagePosition.x,
    y: (b.y + imageY) * scale + stagePosition.y,
    width: b.width * scale,
    height: b.height * scale,
    rotation: 0,
  });

  return (
    <Layer name="crop-overlay">
      <Group x={imageX} y={imageY}>
        <Shape
          listening={false}
          sceneFunc={(ctx, shape) => {
            ctx.beginPath();
            ctx.rect(0, 0, w, h);
            ctx.rect(r.x + r.width, r.y, -r.width, r.height);
            ctx.closePath();
            ctx.fillStrokeShape(shape);
          }}
          fill="rgba(0,0,0,0.5)"
        />
        <Rect
          ref={frameRef}
          x={r.x}
          y={r.y}
          width={r.width}
          height={r.height}
          fill="transparent"
          stroke="white"
          strokeWidth={2}
          dash={[10, 5]}
          draggable
          dragBoundFunc={(pos) => {
            const inside = keepInside(toImage({ ...pos, width: r.width * scale, height: r.height * scale }), w, h);
            return { x: toScreen(inside).x, y: toScreen(inside).y };
          }}
          onDragEnd={(e) => setCropRect(keepInside({ x: e.target.x(), y: e.target.y(), width: r.width, height: r.height }, w, h))}
          onTransformEnd={(e) => {
            const node = e.target;
            const next = {
              x: node.x(),
              y: node.y(),
              width: Math.max(MIN_CROP, node.width() * node.scaleX()),
              height: Math.max(MIN_CROP, node.height() * node.scaleY()),
            };
            node.scale({ x: 1, y: 1 });
            setCropRect(clipToImage(next, w, h));
          }}
        />
        <Transformer
          ref={trRef}
          rotateEnabled={false}
          keepRatio={aspectRatio !== null}
          borderStroke="white"
          borderStrokeWidth={0}
          anchorSize={10}
          anchorCornerRadius={2}
          anchorStroke="#0ea5e9"
          anchorFill="white"
          boundBoxFunc={(oldBox, newBox) => {
            const fitted = constrainCropBox(toImage(newBox), w, h, aspectRatio);
            return fitted ? toScreen(fitted) : oldBox;
          }}
        />
      </Group>
    </Layer>
  );
}
