// The crop frame: a box over the crop that the select tool moves and resizes
// while nothing is selected; the export hides it.
import { useEffect, useRef } from "react";
import type Konva from "konva";
import { Rect, Transformer } from "react-konva";
import { useAnnotationDocument } from "../editor/document/AnnotationDocumentProvider";
import { cropFromFrame, MIN_CROP_FRAME } from "./model/crop";

const ANCHORS = ["top-left", "top-center", "top-right", "middle-left", "middle-right", "bottom-left", "bottom-center", "bottom-right"];

export function QuickMarkupCropFrame({ scale, interactionDisabled }: { scale: number; interactionDisabled: boolean }) {
  const crop = useAnnotationDocument((d) => d.cropRect);
  const tool = useAnnotationDocument((d) => d.currentTool);
  const selectedId = useAnnotationDocument((d) => d.selectedId);
  const source = useAnnotationDocument((d) => d.source);
  const setCropRect = useAnnotationDocument((d) => d.setCropRect);
  const setSelectedId = useAnnotationDocument((d) => d.setSelectedId);
  const box = useRef<Konva.Rect>(null);
  const transformer = useRef<Konva.Transformer>(null);
  const interactive = tool === "select" && selectedId === null && !interactionDisabled;

  useEffect(() => {
    if (!interactive || !box.current || !transformer.current) return;
    transformer.current.nodes([box.current]);
    transformer.current.getLayer()?.batchDraw();
  }, [interactive, crop]);

  const finish = () => {
    const node = box.current;
    if (!node) return;
    const next = cropFromFrame(
      { x: node.x(), y: node.y(), width: node.width(), height: node.height(), scaleX: node.scaleX(), scaleY: node.scaleY() },
      source,
    );
    node.scaleX(1);
    node.scaleY(1);
    setCropRect(next);
  };

  return (
    <>
      <Rect
        ref={box}
        name="visual-only quick-markup-crop"
        x={crop.x}
        y={crop.y}
        width={crop.width}
        height={crop.height}
        fill="rgba(0,0,0,0.001)"
        stroke="#3b82f6"
        strokeWidth={2 / scale}
        listening={interactive}
        draggable={interactive}
        dragBoundFunc={(pos) => {
          const maxX = (source.width - crop.width) * scale;
          const maxY = (source.height - crop.height) * scale;
          return { x: Math.min(Math.max(pos.x, 0), Math.max(0, maxX)), y: Math.min(Math.max(pos.y, 0), Math.max(0, maxY)) };
        }}
        onClick={() => setSelectedId(null)}
        onTap={() => setSelectedId(null)}
        onDragEnd={finish}
        onTransformEnd={finish}
      />
      {interactive && (
        <Transformer
          ref={transformer}
          name="visual-only quick-markup-crop-transformer"
          rotateEnabled={false}
          flipEnabled={false}
          borderStroke="#3b82f6"
          borderStrokeWidth={2 / scale}
          anchorFill="#ffffff"
          anchorStroke="#2563eb"
          anchorStrokeWidth={2 / scale}
          anchorSize={10 / scale}
          anchorCornerRadius={2 / scale}
          enabledAnchors={ANCHORS}
          ignoreStroke
          boundBoxFunc={(previous, next) =>
            next.width / scale < MIN_CROP_FRAME || next.height / scale < MIN_CROP_FRAME ? previous : next
          }
        />
      )}
    </>
  );
}
