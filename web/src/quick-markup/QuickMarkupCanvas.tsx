// The frozen image fitted into the window with everything outside the crop
// dimmed, the annotations, the shape being drawn and the crop frame.
import { memo, useEffect, useLayoutEffect, useRef, useState } from "react";
import type Konva from "konva";
import { Group, Image as KonvaImage, Rect, Stage } from "react-konva";
import { AnnotationLayer, DrawingPreviewLayer, TextEditOverlay, TextInputOverlay, useDrawingInteraction } from "../annotation-kit";
import { useSourcePicture } from "../annotation-kit/shapes/useSourcePicture";
import type { StagePointerEvent, Viewport } from "../editor/canvas/canvasSlots";
import { useAnnotationDocument, useAnnotationDocumentStore } from "../editor/document/AnnotationDocumentProvider";
import { LeanLayer } from "./LeanLayer";
import { QuickMarkupCropFrame } from "./QuickMarkupCropFrame";
import { fitQuickMarkupLayout, sameLayout, type QuickMarkupLayout } from "./model/layout";

const DIM = "rgba(2, 6, 23, 0.58)";

export interface QuickMarkupCanvasProps {
  interactionDisabled: boolean;
  onLayout?: (layout: QuickMarkupLayout) => void;
  onStage?: (stage: Konva.Stage | null) => void;
  /** Once the frozen image can be drawn. */
  onPictureReady?: () => void;
}

function useViewport(ref: React.RefObject<HTMLDivElement>) {
  const measure = () => {
    const el = ref.current;
    const w = el?.clientWidth || window.innerWidth;
    const h = el?.clientHeight || window.innerHeight;
    return { width: Math.max(1, w), height: Math.max(1, h) };
  };
  const [size, setSize] = useState({ width: Math.max(1, window.innerWidth), height: Math.max(1, window.innerHeight) });
  useLayoutEffect(() => {
    const update = () => {
      const next = measure();
      setSize((cur) => (cur.width === next.width && cur.height === next.height ? cur : next));
    };
    update();
    const observer = typeof ResizeObserver !== "undefined" ? new ResizeObserver(update) : null;
    if (observer && ref.current) observer.observe(ref.current);
    window.addEventListener("resize", update);
    return () => {
      observer?.disconnect();
      window.removeEventListener("resize", update);
    };
  }, []);
  return size;
}

// The editor's own state (status, bar sizes, the stage handed up) re-renders
// the app; the canvas changes only with its props and the document. Every
// render gives some shapes new function attributes, and each such change
// redraws a layer and repaints the whole canvas.
export const QuickMarkupCanvas = memo(function QuickMarkupCanvas({ interactionDisabled, onLayout, onStage, onPictureReady }: QuickMarkupCanvasProps) {
  const store = useAnnotationDocumentStore();
  const area = useRef<HTMLDivElement>(null);
  const stageRef = useRef<Konva.Stage>(null);
  const viewportSize = useViewport(area);
  const source = useAnnotationDocument((d) => d.source);
  const crop = useAnnotationDocument((d) => d.cropRect);
  const tool = useAnnotationDocument((d) => d.currentTool);
  const { picture, ready } = useSourcePicture(store);
  const W = source.width;
  const H = source.height;
  const layout = fitQuickMarkupLayout(viewportSize, { width: W, height: H }, crop);
  const reported = useRef<QuickMarkupLayout | null>(null);

  useEffect(() => {
    if (sameLayout(reported.current, layout)) return;
    reported.current = layout;
    onLayout?.(layout);
  });
  // For the latency benchmark: the canvas mounted and the picture decoded.
  useLayoutEffect(() => {
    performance.mark?.("quick-markup:mounted");
  }, []);
  useEffect(() => {
    if (!ready) return;
    performance.mark?.("quick-markup:picture-ready");
    onPictureReady?.();
  }, [ready, onPictureReady]);
  useEffect(() => {
    onStage?.(stageRef.current);
    return () => onStage?.(null);
  }, [onStage]);

  const scale = layout.scale;
  const displayed = { width: W * scale, height: H * scale };
  const viewport: Viewport = {
    stageScale: scale,
    stagePosition: { x: 0, y: 0 },
    stageSize: displayed,
    sourceBounds: { x: 0, y: 0, width: W, height: H },
    imageOffset: { x: 0, y: 0 },
    cornerRadius: 0,
    interactionDisabled,
  };
  const drawing = useDrawingInteraction(viewport);
  const preview = drawing.preview;

  const onClick = (e: StagePointerEvent) => {
    drawing.handleStageClick(e);
    if (tool === "select" && e.target === stageRef.current && !interactionDisabled) store.getState().setSelectedId(null);
  };

  const dims = [
    { x: 0, y: 0, width: W, height: crop.y },
    { x: 0, y: crop.y + crop.height, width: W, height: H - crop.y - crop.height },
    { x: 0, y: crop.y, width: crop.x, height: crop.height },
    { x: crop.x + crop.width, y: crop.y, width: W - crop.x - crop.width, height: crop.height },
  ];

  return (
    <div
      ref={area}
      data-testid="quick-markup-canvas"
      style={{
        position: "absolute",
        inset: 0,
        overflow: "hidden",
        background: "radial-gradient(circle at top, #172033 0%, #080c15 55%, #05070d 100%)",
      }}
    >
      <div
        style={{
          position: "absolute",
          left: layout.source.x,
          top: layout.source.y,
          width: displayed.width,
          height: displayed.height,
          boxShadow: "0 18px 48px rgba(0,0,0,0.55), 0 0 0 1px rgba(255,255,255,0.08)",
        }}
      >
        <Stage
          ref={stageRef}
          width={displayed.width}
          height={displayed.height}
          scaleX={scale}
          scaleY={scale}
          onMouseDown={drawing.handleMouseDown}
          onMouseMove={drawing.handleMouseMove}
          onMouseUp={drawing.handleMouseUp}
          onClick={onClick}
          onTap={onClick}
        >
          <LeanLayer listening={false}>
            {picture && <KonvaImage image={picture} x={0} y={0} width={W} height={H} />}
            {dims.map((r, i) => (
              <Rect key={i} {...r} fill={DIM} listening={false} />
            ))}
          </LeanLayer>
          <LeanLayer>
            <AnnotationLayer viewport={viewport} clipRect={crop} />
          </LeanLayer>
          {preview && (
            <LeanLayer listening={false}>
              <Group clipX={crop.x} clipY={crop.y} clipWidth={crop.width} clipHeight={crop.height}>
                <DrawingPreviewLayer />
              </Group>
            </LeanLayer>
          )}
          <LeanLayer>
            <QuickMarkupCropFrame scale={scale} interactionDisabled={interactionDisabled} />
          </LeanLayer>
        </Stage>
        {drawing.textInputPos && !interactionDisabled && (
          <TextInputOverlay
            key={`${drawing.textInputPos.x},${drawing.textInputPos.y}`}
            position={drawing.textInputPos}
            scale={scale}
            onSubmit={drawing.submitText}
            onCancel={drawing.cancelTextInput}
          />
        )}
        <TextEditOverlay viewport={viewport} />
      </div>
    </div>
  );
});
