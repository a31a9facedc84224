// Effects that cover the whole screenshot: the spotlight's dimming with its
// holes, and the focus blur (a blurred copy with the regions cut out).
import { memo, useEffect, useRef } from "react";
import Konva from "konva";
import { Group, Image as KonvaImage, Rect, Shape } from "react-konva";
import type { Annotation } from "../../editor/document/annotationTypes";
import type { LiveRect } from "../../editor/document/annotationStore";
import { ANNOTATION_CONSTANTS } from "../model/tools";

interface Area {
  width: number;
  height: number;
  cornerRadius: number;
}

function roundedRect(ctx: Konva.Context, w: number, h: number, r: number) {
  const rr = Math.max(0, Math.min(r, w / 2, h / 2));
  ctx.moveTo(rr, 0);
  ctx.lineTo(w - rr, 0);
  ctx.arcTo(w, 0, w, rr, rr);
  ctx.lineTo(w, h - rr);
  ctx.arcTo(w, h, w - rr, h, rr);
  ctx.lineTo(rr, h);
  ctx.arcTo(0, h, 0, h - rr, rr);
  ctx.lineTo(0, rr);
  ctx.arcTo(0, 0, rr, 0, rr);
  ctx.closePath();
}

export const SpotlightMask = memo(function SpotlightMask({ spots, area }: { spots: Annotation[]; area: Area }) {
  if (!spots.length) return null;
  return (
    <Shape
      listening={false}
      fill={ANNOTATION_CONSTANTS.SPOTLIGHT.DIMMED_COLOR}
      sceneFunc={(ctx, shape) => {
        ctx.beginPath();
        roundedRect(ctx, area.width, area.height, area.cornerRadius);
        // holes run counter-clockwise against the clockwise outline
        for (const s of spots) {
          const x = s.x;
          const y = s.y;
          const w = s.width ?? 0;
          const h = s.height ?? 0;
          if (s.shape === "ellipse") {
            ctx.moveTo(x + w, y + h / 2);
            ctx.ellipse(x + w / 2, y + h / 2, w / 2, h / 2, 0, 0, Math.PI * 2, true);
          } else {
            ctx.moveTo(x, y);
            ctx.lineTo(x, y + h);
            ctx.lineTo(x + w, y + h);
            ctx.lineTo(x + w, y);
          }
          ctx.closePath();
        }
        ctx.fillShape(shape);
      }}
    />
  );
});

/** The regions to keep sharp: stored boxes (live while moved) and the one being drawn. */
export function focusRegions(list: Annotation[], live: (LiveRect & { id: string }) | null, drawing: LiveRect | null): LiveRect[] {
  const out: LiveRect[] = [];
  for (const a of list) {
    if (a.type !== "focusBlur" || a.visible === false) continue;
    const r = live && live.id === a.id ? live : { x: a.x, y: a.y, width: a.width ?? 0, height: a.height ?? 0 };
    if (r.width > 0 && r.height > 0) out.push({ x: r.x, y: r.y, width: r.width, height: r.height });
  }
  if (drawing && drawing.width > 0 && drawing.height > 0) out.push(drawing);
  return out;
}

/** The screenshot sharp and blurred over it, clipped to the screenshot's shape. */
export const FocusBlurPaint = memo(function FocusBlurPaint({ picture, area, intensity }: { picture: HTMLImageElement; area: Area; intensity: number }) {
  const blurred = useRef<Konva.Image>(null);
  useEffect(() => {
    const node = blurred.current;
    if (!node) return;
    // Cached at half resolution: the radius is in cache pixels.
    node.clearCache();
    node.filters([Konva.Filters.Blur]);
    node.blurRadius(Math.max(1, intensity) * 0.5);
    node.cache({ pixelRatio: 0.5 });
    node.getLayer()?.batchDraw();
  }, [picture, intensity, area.width, area.height]);
  return (
    <Group
      name="focus-blur-mask"
      listening={false}
      clipFunc={(ctx) => {
        ctx.beginPath();
        roundedRect(ctx as unknown as Konva.Context, area.width, area.height, area.cornerRadius);
      }}
    >
      <KonvaImage image={picture} width={area.width} height={area.height} />
      <KonvaImage ref={blurred} image={picture} width={area.width} height={area.height} />
    </Group>
  );
});

/** Cuts the regions out of everything the layer painted so far. */
export function FocusBlurCuts({ regions }: { regions: LiveRect[] }) {
  return (
    <>
      {regions.map((r, i) => (
        <Rect key={i} {...r} fill="#000000" globalCompositeOperation="destination-out" listening={false} />
      ))}
    </>
  );
}
