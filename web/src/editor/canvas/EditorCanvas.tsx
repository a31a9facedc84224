import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import type Konva from "konva";
import { Group, Layer, Stage } from "react-konva";
import { useShallow } from "zustand/react/shallow";
import { useAnnotationStore } from "../document/annotationStore";
import { AnnotationDocumentProvider, useAnnotationDocumentStore } from "../document/AnnotationDocumentProvider";
import { createAnnotationDocumentOwner, type AnnotationDocumentOwner } from "../document/annotationDocument";
import { useImageStore } from "../image/imageStore";
import { useBackgroundStore } from "../background/backgroundStore";
import { useExportStore } from "../export/exportStore";
import { useCropStore } from "../crop/cropStore";
import { canvasGeometry } from "../layout/canvasLayout";
import { contentInsetCache, detectContentInsets, insetsToApply } from "../layout/contentInsets";
import { editorExportActions } from "../exportActions";
import { startEditorServices } from "../services";
import { BackgroundLayer } from "./BackgroundLayer";
import { ScreenshotGroup } from "./ScreenshotGroup";
import { WatermarkLayer } from "./WatermarkLayer";
import { CropOverlay } from "./CropOverlay";
import { CanvasContextMenu, useCanvasMenuLabels } from "./CanvasContextMenu";
import { canvasSlots, subscribeCanvasSlots, type DrawingHandlers, type StagePointerEvent, type Viewport } from "./canvasSlots";
import { pickPixelColor, stageCursor, wheelZoom } from "./stageMath";
import { useImageLoader } from "./useImageLoader";
import { afterPictureShown } from "./afterPictureShown";
import { LoadingSpinner } from "./LoadingSpinner";

/** The stage with its own document: one owner per mount, connected while mounted. */
export function EditorCanvasHost() {
  const [owner, setOwner] = useState<AnnotationDocumentOwner | null>(null);
  useEffect(() => {
    const next = createAnnotationDocumentOwner();
    next.connect();
    setOwner(next);
    return () => next.dispose();
  }, []);
  if (!owner) return null;
  return (
    <AnnotationDocumentProvider store={owner.store}>
      <EditorCanvas />
    </AnnotationDocumentProvider>
  );
}

function isAnnotationNode(target: Konva.Node, stage: Konva.Stage): boolean {
  for (let node: Konva.Node | null = target; node && node !== stage; node = node.getParent()) {
    if (node.getClassName() === "Transformer") return true;
    if (node.draggable() && (node.id() || node.getLayer()?.name() === "watermarkLayer")) return true;
    if (node.getClassName() === "Rect" && node.name().includes("anchor")) return true;
  }
  return false;
}

function DrawingBridge({ hook, viewport, into }: { hook: (v: Viewport) => DrawingHandlers; viewport: Viewport; into: React.MutableRefObject<DrawingHandlers | null> }) {
  into.current = hook(viewport);
  useEffect(() => () => void (into.current = null), [into]);
  return null;
}

function useAutoBalance(picture: HTMLImageElement | null, url: string | null) {
  const autoBalance = useBackgroundStore((s) => s.autoBalance);
  useEffect(() => {
    if (!autoBalance || !picture || !url) return;
    const { setPaddingInsets } = useBackgroundStore.getState();
    const cached = contentInsetCache.get(url);
    if (cached) {
      setPaddingInsets(insetsToApply(cached));
      return;
    }
    setPaddingInsets(null);
    let current = true;
    const cancel = afterPictureShown(picture, () => {
      detectContentInsets(picture).then(
        (result) => {
          contentInsetCache.set(url, result);
          if (!current) return;
          useBackgroundStore.getState().setPaddingInsets(insetsToApply(result));
          // the padding changed the canvas's size after the picture was fitted
          useImageStore.getState().fitToView();
        },
        () => current && useBackgroundStore.getState().setPaddingInsets(null),
      );
    });
    return () => {
      current = false;
      cancel();
    };
  }, [autoBalance, picture, url]);
}

/** The editor's drawing surface. Reads the stores and draws; fills its positioned parent. */
export function EditorCanvas() {
  useAnnotationDocumentStore(); // only inside a provider
  const containerRef = useRef<HTMLDivElement>(null);
  const stageRef = useRef<Konva.Stage>(null);
  const drawing = useRef<DrawingHandlers | null>(null);
  const slots = useSyncExternalStore(subscribeCanvasSlots, canvasSlots);
  const textSelect = slots.useTextSelectMode?.() ?? false;

  const { imageUrl, originalWidth, originalHeight, stageWidth, stageHeight, scale, position } = useImageStore(
    useShallow((s) => ({
      imageUrl: s.imageUrl,
      originalWidth: s.originalWidth,
      originalHeight: s.originalHeight,
      stageWidth: s.stageWidth,
      stageHeight: s.stageHeight,
      scale: s.scale,
      position: s.position,
    })),
  );
  const { paddingPercent, borderWidth, autoBalance, paddingInsets, cornerRadius } = useBackgroundStore(
    useShallow((s) => ({
      paddingPercent: s.paddingPercent,
      borderWidth: s.borderWidth,
      autoBalance: s.autoBalance,
      paddingInsets: s.paddingInsets,
      cornerRadius: s.cornerRadius,
    })),
  );
  const outputAspectRatio = useExportStore((s) => s.outputAspectRatio);
  const isExporting = useExportStore((s) => s.isExporting);
  const isCropping = useCropStore((s) => s.isCropping);
  const currentTool = useAnnotationStore((s) => s.currentTool);
  const eyedropper = useAnnotationStore((s) => s.isEyedropperActive);
  const [panning, setPanning] = useState(false);
  const [menu, setMenu] = useState<{ x: number; y: number } | null>(null);
  const [loupe, setLoupe] = useState<{ x: number; y: number; color: string } | null>(null);
  const snapshot = useRef<HTMLCanvasElement | null>(null);
  const labels = useCanvasMenuLabels();

  const { image: picture, status } = useImageLoader(imageUrl);
  const hasImage = !!imageUrl && originalWidth > 0 && originalHeight > 0;
  const geometry = useMemo(
    () => canvasGeometry({ paddingPercent, borderWidth, autoBalance, paddingInsets }, originalWidth, originalHeight, outputAspectRatio),
    [paddingPercent, borderWidth, autoBalance, paddingInsets, originalWidth, originalHeight, outputAspectRatio],
  );

  useEffect(() => {
    startEditorServices();
    useImageStore.getState().initHistoryCallbacks();
    useImageStore.getState().setStageRef(stageRef.current);
    return () => useImageStore.getState().setStageRef(null);
  }, []);

  useEffect(() => {
    const el = containerRef.current;
    if (!el) return;
    const store = (w: number, h: number) => w > 0 && h > 0 && useImageStore.getState().setStageSize(Math.round(w), Math.round(h));
    store(el.clientWidth, el.clientHeight);
    const observer = new ResizeObserver(([entry]) => store(entry.contentRect.width, entry.contentRect.height));
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  useEffect(() => {
    useImageStore.getState().setImageElement(picture);
  }, [picture]);

  useEffect(() => {
    if (!useImageStore.getState().imageUrl) return;
    const frame = requestAnimationFrame(() => useImageStore.getState().fitToView());
    return () => cancelAnimationFrame(frame);
  }, [stageWidth, stageHeight, picture, outputAspectRatio]);

  useAutoBalance(picture, imageUrl);

  // The eyedropper reads one rendering of the stage per activation.
  useEffect(() => {
    snapshot.current = eyedropper && stageRef.current ? stageRef.current.toCanvas({ pixelRatio: 1 }) : null;
    if (!eyedropper) setLoupe(null);
  }, [eyedropper]);

  const interactionDisabled = textSelect || eyedropper || isCropping;
  // One object per change, so the annotation slots re-render only when the view does.
  const viewport: Viewport = useMemo(
    () => ({
      stageScale: scale,
      stagePosition: position,
      stageSize: { width: stageWidth, height: stageHeight },
      sourceBounds: { x: 0, y: 0, width: originalWidth, height: originalHeight },
      imageOffset: { x: geometry.imageX, y: geometry.imageY },
      cornerRadius,
      interactionDisabled,
    }),
    [scale, position, stageWidth, stageHeight, originalWidth, originalHeight, geometry.imageX, geometry.imageY, cornerRadius, interactionDisabled],
  );

  const onMouseDown = useCallback(
    (e: StagePointerEvent) => {
      const stage = stageRef.current;
      if (!stage || textSelect) return;
      if (eyedropper) {
        if ("button" in e.evt && e.evt.button !== 0) return;
        const p = stage.getPointerPosition();
        const colour = p && snapshot.current ? pickPixelColor(snapshot.current, p.x, p.y) : null;
        if (colour) {
          useAnnotationStore.getState().setStrokeColor(colour);
          useAnnotationStore.getState().deactivateEyedropper();
        }
        return;
      }
      if (currentTool !== "select") {
        drawing.current?.handleMouseDown(e);
        return;
      }
      if ("button" in e.evt && e.evt.button === 0 && !isAnnotationNode(e.target, stage)) {
        stage.draggable(true);
        stage.startDrag();
        setPanning(true);
      }
      drawing.current?.handleMouseDown(e);
    },
    [currentTool, eyedropper, textSelect],
  );

  const endPan = () => {
    const stage = stageRef.current;
    if (!stage || !panning) return;
    stage.draggable(false);
    setPanning(false);
    useImageStore.getState().setPosition(stage.x(), stage.y());
  };

  const cursor = stageCursor({ textSelect, eyedropper, panning, tool: currentTool });

  return (
    <div
      ref={containerRef}
      className="absolute inset-0 overflow-hidden"
      style={{ cursor }}
      data-editor-canvas=""
      data-image-url={imageUrl ?? undefined}
      onContextMenu={(e) => {
        const t = e.target as HTMLElement;
        if (t.closest("input, textarea, [contenteditable='true']")) return;
        e.preventDefault();
        setMenu({ x: e.clientX, y: e.clientY });
      }}
    >
      <Stage
        ref={stageRef}
        width={stageWidth}
        height={stageHeight}
        scaleX={scale}
        scaleY={scale}
        x={position.x}
        y={position.y}
        onWheel={(e) => {
          e.evt.preventDefault();
          const stage = stageRef.current;
          const pointer = stage?.getPointerPosition();
          if (eyedropper || !pointer) return;
          const next = wheelZoom(scale, position, pointer, e.evt.deltaY);
          useImageStore.setState({ scale: next.scale, position: next.position });
        }}
        onMouseDown={onMouseDown}
        onMouseMove={(e) => {
          if (textSelect) return;
          if (eyedropper) {
            const p = stageRef.current?.getPointerPosition();
            const colour = p && snapshot.current ? pickPixelColor(snapshot.current, p.x, p.y) : null;
            setLoupe(p && colour ? { x: p.x, y: p.y, color: colour } : null);
            return;
          }
          if (currentTool !== "select") drawing.current?.handleMouseMove(e);
        }}
        onMouseUp={(e) => {
          endPan();
          if (!textSelect && !eyedropper && currentTool !== "select") drawing.current?.handleMouseUp(e);
        }}
        onDragEnd={(e) => {
          if (e.target === stageRef.current) endPan();
        }}
        onClick={(e) => {
          if (textSelect || eyedropper) return;
          if (currentTool !== "select") {
            drawing.current?.handleStageClick?.(e);
            return;
          }
          if (e.target === stageRef.current) useAnnotationStore.getState().setSelected(null);
        }}
        onDblClick={(e) => {
          if (textSelect || eyedropper || isCropping || currentTool !== "select") return;
          if (e.target !== stageRef.current && !e.target.getLayer()?.name().startsWith("background")) return;
          void editorExportActions().copyToClipboard({ closeAfterCopy: true });
        }}
      >
        <Layer name="background-layer" listening={false}>
          {hasImage && <BackgroundLayer width={geometry.width} height={geometry.height} />}
          {hasImage && picture && <ScreenshotGroup image={picture} geometry={geometry} />}
        </Layer>
        <Layer name="annotation-layer" x={geometry.imageX} y={geometry.imageY}>
          {hasImage && slots.AnnotationLayer && <slots.AnnotationLayer viewport={viewport} />}
        </Layer>
        {hasImage && <WatermarkLayer canvasWidth={geometry.width} canvasHeight={geometry.height} />}
        {hasImage && textSelect && slots.OcrTextSelectionLayer && (
          <slots.OcrTextSelectionLayer width={originalWidth} height={originalHeight} offsetX={geometry.imageX} offsetY={geometry.imageY} />
        )}
        {hasImage && picture && isCropping && !isExporting && (
          <CropOverlay imageX={geometry.imageX} imageY={geometry.imageY} width={originalWidth} height={originalHeight} scale={scale} stagePosition={position} />
        )}
        {/* nothing is drawn out with the select tool: hidden, its canvas costs no compositing while shapes are dragged */}
        <Layer name="drawing-preview-layer" listening={false} visible={currentTool !== "select"}>
          <Group x={geometry.imageX} y={geometry.imageY}>
            {hasImage && slots.DrawingLayer && <slots.DrawingLayer viewport={viewport} />}
          </Group>
        </Layer>
      </Stage>
      {slots.useDrawingInteraction && <DrawingBridge hook={slots.useDrawingInteraction} viewport={viewport} into={drawing} />}
      {slots.Overlays && <slots.Overlays viewport={viewport} />}
      {hasImage && status === "loading" && <LoadingSpinner />}
      {loupe && (
        <div
          className="pointer-events-none absolute flex items-center gap-2 rounded-md bg-black/80 px-2 py-1 text-xs text-white"
          style={{ left: loupe.x + 16, top: loupe.y + 16 }}
        >
          <span className="h-4 w-4 rounded border border-white/50" style={{ background: loupe.color }} />
          {loupe.color.toUpperCase()}
        </div>
      )}
      {menu && (
        <CanvasContextMenu
          x={menu.x}
          y={menu.y}
          onClose={() => setMenu(null)}
          actions={[
            { label: labels.copyImage, run: () => void editorExportActions().copyToClipboard() },
            { label: labels.quickSave, run: () => void editorExportActions().quickSave() },
            { label: labels.saveAs, run: () => void editorExportActions().saveAs() },
          ]}
        />
      )}
    </div>
  );
}
