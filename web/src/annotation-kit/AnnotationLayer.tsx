// Every annotation of the document on the stage, with the effects that span
// the screenshot and the selection frame. Reads and changes the document only.
import { useEffect, useRef, type ComponentType } from "react";
import type Konva from "konva";
import { Group } from "react-konva";
import { useStore } from "zustand";
import type { Viewport } from "../editor/canvas/canvasSlots";
import { useAnnotationDocumentStore } from "../editor/document/AnnotationDocumentProvider";
import { ArrowShape } from "./shapes/ArrowShape";
import { EllipseShape, LineShape, NumberShape, RectangleShape, StrokeShape } from "./shapes/BasicShapes";
import { BlurShape } from "./shapes/BlurShape";
import { CalloutShape } from "./shapes/CalloutShape";
import { FocusBlurShape, SpotlightShape } from "./shapes/EffectShapes";
import { FocusBlurCuts, FocusBlurPaint, focusRegions, SpotlightMask } from "./shapes/Masks";
import { SelectionFrame } from "./shapes/SelectionFrame";
import { TextShape } from "./shapes/TextShape";
import { useSourcePicture } from "./shapes/useSourcePicture";
import { attachGestureLift } from "./interaction/gestureLift";
import type { ShapeProps } from "./shapes/shapeProps";

const SHAPES: Record<string, ComponentType<ShapeProps>> = {
  rectangle: RectangleShape,
  ellipse: EllipseShape,
  line: LineShape,
  arrow: ArrowShape,
  freehand: StrokeShape,
  highlighter: StrokeShape,
  text: TextShape,
  callout: CalloutShape,
  number: NumberShape,
  spotlight: SpotlightShape,
  blur: BlurShape,
  focusBlur: FocusBlurShape,
};

export interface AnnotationLayerProps {
  viewport: Viewport;
  clipRect?: { x: number; y: number; width: number; height: number };
}

export function AnnotationLayer({ viewport, clipRect }: AnnotationLayerProps) {
  if (!viewport) throw new Error("AnnotationLayer requires an explicit viewport");
  const store = useAnnotationDocumentStore();
  const annotations = useStore(store, (d) => d.annotations);
  const selectedId = useStore(store, (d) => d.selectedId);
  const editingTextId = useStore(store, (d) => d.editingTextId);
  const tool = useStore(store, (d) => d.currentTool);
  const live = useStore(store, (d) => d.dragLivePosition);
  const drawingFocus = useStore(store, (d) => d.focusBlurDrawingPreview);
  const focusIntensity = useStore(store, (d) => d.toolSettings.focusBlurIntensity);
  const w = useStore(store, (d) => d.source.width);
  const h = useStore(store, (d) => d.source.height);
  const { picture, ready } = useSourcePicture(store);
  const groupRef = useRef<Konva.Group>(null);

  useEffect(() => (groupRef.current ? attachGestureLift(groupRef.current) : undefined), []);

  // Texts measured in a fallback font are drawn again once the real one is in.
  useEffect(() => {
    const fonts = document.fonts as FontFaceSet | undefined;
    if (!fonts?.addEventListener) return;
    const redraw = () => groupRef.current?.getLayer()?.batchDraw();
    fonts.addEventListener("loadingdone", redraw);
    return () => fonts.removeEventListener("loadingdone", redraw);
  }, []);

  const visible = annotations.filter((a) => a.visible !== false);
  const spots = visible.filter((a) => a.type === "spotlight");
  const area = {
    width: w > 0 ? w : viewport.stageSize.width || 1920,
    height: h > 0 ? h : viewport.stageSize.height || 1080,
    cornerRadius: viewport.cornerRadius,
  };
  const regions = focusRegions(annotations, live, drawingFocus);
  const focusOn = regions.length > 0 && ready && picture && w > 0 && h > 0;
  const selectMode = tool === "select";
  const selected = annotations.find((a) => a.id === selectedId) ?? null;
  const clip = clipRect ? { clipX: clipRect.x, clipY: clipRect.y, clipWidth: clipRect.width, clipHeight: clipRect.height } : {};

  return (
    <Group ref={groupRef} name="annotation-root" listening={!viewport.interactionDisabled} {...clip}>
      {focusOn && <FocusBlurPaint picture={picture} area={area} intensity={focusIntensity} />}
      <SpotlightMask spots={spots} area={area} />
      {focusOn && <FocusBlurCuts regions={regions} />}
      {visible.map((a) => (
        <AnnotationNode
          key={a.id}
          a={a}
          store={store}
          selected={a.id === selectedId}
          selectMode={selectMode}
          editing={a.id === editingTextId}
          stageScale={viewport.stageScale}
        />
      ))}
      <SelectionFrame selected={selected} hidden={!selected || selected.id === editingTextId} />
    </Group>
  );
}

const warnedKinds = new Set<string>();

function AnnotationNode(props: ShapeProps) {
  const Shape = SHAPES[props.a.type];
  if (!Shape) {
    if (!warnedKinds.has(props.a.type)) console.warn("Unknown annotation type encountered", props.a.type);
    warnedKinds.add(props.a.type);
    return null;
  }
  return <Shape {...props} />;
}
