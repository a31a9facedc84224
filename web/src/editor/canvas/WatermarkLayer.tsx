import { useEffect, useMemo, useRef } from "react";
import type Konva from "konva";
import { Group, Image as KonvaImage, Layer, Rect, Text, Transformer } from "react-konva";
import { useAnnotationStore } from "../document/annotationStore";
import { useWatermarkStore } from "../watermark/watermarkStore";
import {
  anchoredPosition,
  imageBox,
  textBox,
  tileCover,
  tileSize,
  watermarkFont,
  watermarkFontSize,
  watermarkVisible,
  type Box,
} from "../watermark/watermarkGeometry";
import { useImageLoader } from "./useImageLoader";

const MIN_FRAME = 20;

function makeTile(box: Box, spacingX: number, spacingY: number, draw: (ctx: CanvasRenderingContext2D) => void): HTMLCanvasElement | null {
  const size = tileSize(box, spacingX, spacingY);
  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  const ctx = canvas.getContext("2d");
  if (!ctx) return null;
  draw(ctx);
  return canvas;
}

/** The watermark over the whole canvas: once, where anchored or dragged, or tiled. */
export function WatermarkLayer({ canvasWidth: W, canvasHeight: H }: { canvasWidth: number; canvasHeight: number }) {
  const s = useWatermarkStore();
  const selectTool = useAnnotationStore((a) => a.currentTool === "select");
  const { image } = useImageLoader(s.type === "image" ? s.imageDataUrl : null, null);
  const nodeRef = useRef<Konva.Text & Konva.Image>(null);
  const frameRef = useRef<Konva.Transformer>(null);

  const size = watermarkFontSize(s, W, H);
  const text = s.text.trim();
  const box = useMemo(
    () => (s.type === "text" ? textBox(text, size, s.fontFamily) : image ? imageBox(image.naturalWidth, image.naturalHeight, s.imageScale) : null),
    [s.type, text, size, s.fontFamily, image, s.imageScale],
  );
  const visible = watermarkVisible(s, W, H, !!image) && !!box;
  const single = s.mode !== "tile";

  useEffect(() => {
    const frame = frameRef.current;
    if (!frame) return;
    frame.nodes(visible && single && selectTool && nodeRef.current ? [nodeRef.current] : []);
    frame.getLayer()?.batchDraw();
  }, [visible, single, selectTool, box]);

  const tile = useMemo(() => {
    if (!visible || single || !box) return null;
    return makeTile(box, s.tileSpacingX, s.tileSpacingY, (ctx) => {
      if (s.type === "text") {
        ctx.font = watermarkFont(size, s.fontFamily);
        ctx.fillStyle = s.color;
        ctx.textAlign = "left";
        ctx.textBaseline = "top";
        ctx.fillText(text, 0, 0);
      } else if (image) {
        ctx.drawImage(image, 0, 0, box.width, box.height);
      }
    });
  }, [visible, single, box, s.tileSpacingX, s.tileSpacingY, s.type, s.fontFamily, s.color, size, text, image]);

  if (!visible || !box) return null;

  if (!single) {
    if (!tile) return null;
    const cover = tileCover(W, H);
    return (
      <Layer name="watermarkLayer" listening={false}>
        <Group clipX={0} clipY={0} clipWidth={W} clipHeight={H}>
          <Rect
            x={cover.x}
            y={cover.y}
            width={cover.side}
            height={cover.side}
            fillPatternImage={tile as unknown as HTMLImageElement}
            fillPatternRepeat="repeat"
            fillPatternRotation={s.rotation}
            opacity={s.opacity}
          />
        </Group>
      </Layer>
    );
  }

  const at = s.manualPosition ?? anchoredPosition(s.position, box, W, H, s.margin);
  const common = {
    ref: nodeRef,
    x: at.x,
    y: at.y,
    rotation: s.rotation,
    opacity: s.opacity,
    draggable: selectTool,
    onDragEnd: (e: Konva.KonvaEventObject<DragEvent>) => s.setManualPosition(e.target.position()),
    onTransformEnd: (e: Konva.KonvaEventObject<Event>) => {
      const node = e.target;
      const k = Math.max(node.scaleX(), node.scaleY());
      node.scale({ x: 1, y: 1 });
      s.setManualPosition(node.position());
      s.setRotation(node.rotation());
      if (s.type === "text") s.resizeTextWatermark(size * k);
      else s.resizeImageWatermark(s.imageScale * k);
    },
  };
  return (
    <Layer name="watermarkLayer" listening={selectTool}>
      {s.type === "text" ? (
        <Text {...common} text={text} fontSize={size} fontFamily={s.fontFamily} fill={s.color} />
      ) : (
        <KonvaImage {...common} image={image ?? undefined} width={box.width} height={box.height} />
      )}
      <Transformer
        ref={frameRef}
        name="watermark-transformer"
        visible={selectTool}
        rotateEnabled
        keepRatio
        enabledAnchors={["top-left", "top-right", "bottom-left", "bottom-right"]}
        boundBoxFunc={(oldBox, newBox) => (newBox.width < MIN_FRAME || newBox.height < MIN_FRAME ? oldBox : newBox)}
      />
    </Layer>
  );
}
