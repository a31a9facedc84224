// Blur and pixelate: the screenshot filtered inside the annotation's box.
// Only the box (plus the blur's margin) is cached and filtered, and only
// again when the picture, the effect or the box change.
import { memo, useEffect, useRef } from "react";
import Konva from "konva";
import { Group, Image as KonvaImage, Rect } from "react-konva";
import { computeSourceSignature } from "../model/sourceSignature";
import { HIT_FILL } from "../model/tools";
import { interactive, sameShapeProps, type ShapeProps } from "./shapeProps";
import { useSourcePicture } from "./useSourcePicture";

const READY_ATTRS = ["annotationId", "sourceSignature", "effectType", "effectIntensity"] as const;

function clearReady(node: Konva.Image) {
  for (const k of READY_ATTRS) node.setAttr(k, undefined);
  node.name("");
  node.visible(false);
}

/** Filters the picture node for the box and marks it ready for export. */
export function applyDestructiveFilter(
  node: Konva.Image,
  effect: { annotationId: string; type: string; intensity: unknown; signature: string },
  box: { x: number; y: number; width: number; height: number },
): void {
  const n = Number(effect.intensity);
  const strength = Number.isFinite(n) && n > 0 ? n : 1;
  const margin = effect.type === "pixelate" ? 0 : Math.ceil(strength);
  node.clearCache();
  if (effect.type === "pixelate") {
    node.filters([Konva.Filters.Pixelate]);
    node.pixelSize(strength);
  } else {
    node.filters([Konva.Filters.Blur]);
    node.blurRadius(strength);
  }
  node.visible(true);
  if (box.width > 0 && box.height > 0) {
    node.cache({ x: box.x - margin, y: box.y - margin, width: box.width + 2 * margin, height: box.height + 2 * margin, pixelRatio: 1 });
  }
  node.setAttrs({
    annotationId: effect.annotationId,
    sourceSignature: effect.signature,
    effectType: effect.type,
    effectIntensity: strength,
  });
  node.name("destructive-effect");
  node.getLayer()?.batchDraw();
}

export const BlurShape = memo(function BlurShape(props: ShapeProps) {
  const { a, store, selected } = props;
  const { picture, ready, objectUrl, element } = useSourcePicture(store);
  const imageRef = useRef<Konva.Image>(null);
  const clipRef = useRef<Konva.Group>(null);
  const outlineRef = useRef<Konva.Rect>(null);
  const width = a.width ?? 0;
  const height = a.height ?? 0;
  const type = a.effectType ?? "blur";
  const signature = computeSourceSignature({ objectUrl, imageElement: element ?? picture });

  useEffect(() => {
    const node = imageRef.current;
    if (!node) return;
    if (!ready) {
      clearReady(node);
      return;
    }
    applyDestructiveFilter(node, { annotationId: a.id, type, intensity: a.intensity, signature }, { x: a.x, y: a.y, width, height });
    return () => clearReady(node);
  }, [ready, picture, signature, type, a.intensity, a.id, a.x, a.y, width, height]);

  // While the hit box is dragged or resized, the window and outline follow it.
  const follow = (node: Konva.Node) => {
    const w = width * node.scaleX();
    const h = height * node.scaleY();
    clipRef.current?.clip({ x: node.x(), y: node.y(), width: w, height: h });
    outlineRef.current?.setAttrs({ x: node.x(), y: node.y(), width: w, height: h });
  };

  if (!picture) return null;
  const base = interactive(props);
  return (
    <>
      <Group ref={clipRef} clipX={a.x} clipY={a.y} clipWidth={width} clipHeight={height} listening={false}>
        <KonvaImage ref={imageRef} image={picture} x={0} y={0} visible={false} />
      </Group>
      <Rect
        {...base}
        x={a.x}
        y={a.y}
        width={width}
        height={height}
        fill={HIT_FILL}
        onDragMove={(e) => follow(e.target)}
        onTransform={(e) => follow(e.target)}
      />
      {selected && (
        <Rect ref={outlineRef} name="visual-only" x={a.x} y={a.y} width={width} height={height} stroke="#666666" strokeWidth={1} dash={[4, 4]} listening={false} />
      )}
    </>
  );
}, sameShapeProps);
