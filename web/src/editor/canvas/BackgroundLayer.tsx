import { useEffect, useMemo, useRef } from "react";
import Konva from "konva";
import { Group, Image as KonvaImage, Rect, Shape } from "react-konva";
import { useShallow } from "zustand/react/shallow";
import { useBackgroundStore, type BackgroundState } from "../background/backgroundStore";
import { catalogueGradient, konvaFill, parseCssGradient } from "../background/gradientGeometry";
import { parseWallpaperUrl } from "../background/wallpapers";
import { roundedRectPath } from "./roundedRect";
import { useDebouncedValue, useImageLoader } from "./useImageLoader";

const CELL = 10;
export const MAX_BACKGROUND_BLUR = 100;

function pictureUrl(type: string, customImageUrl: string | null, wallpaperUrl: string | undefined): string | null {
  if (type === "image") return customImageUrl;
  if (type === "wallpaper" && wallpaperUrl && parseWallpaperUrl(wallpaperUrl).type === "image") return wallpaperUrl;
  return null;
}

/** Caches `node` with a blur filter of `radius`, or removes the filter at 0. */
function useBlur(ref: React.RefObject<Konva.Node | null>, radius: number, deps: unknown[]) {
  useEffect(() => {
    const node = ref.current;
    if (!node) return;
    if (radius > 0) {
      node.cache();
      node.filters([Konva.Filters.Blur]);
      (node as Konva.Shape).blurRadius(radius);
    } else if (node.isCached()) {
      node.filters([]);
      node.clearCache();
    } else {
      return; // never blurred: nothing to draw again
    }
    node.getLayer()?.batchDraw();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [radius, ...deps]);
}

type Fillable = Pick<BackgroundState, "type" | "solidColor" | "autoColor" | "wallpaper" | "gradient">;

function fillOf(s: Fillable, W: number, H: number): Record<string, unknown> {
  if (s.type === "solid") return { fill: s.solidColor };
  if (s.type === "auto") return { fill: s.autoColor ?? "#808080" };
  if (s.type === "image") return { fill: "#1a1a2e" };
  if (s.type === "wallpaper" && s.wallpaper) {
    const parsed = parseWallpaperUrl(s.wallpaper.url);
    const css = parsed.type === "gradient" ? parseCssGradient(parsed.value, W, H) : null;
    if (css) return konvaFill(css);
  }
  if (s.gradient) return konvaFill(catalogueGradient(s.gradient, W, H));
  return { fill: "#ffffff" };
}

/** The canvas behind the screenshot: one of six kinds, optionally blurred. Nothing reacts to the pointer. */
export function BackgroundLayer({ width: W, height: H }: { width: number; height: number }) {
  // Only what is drawn: the edge colour measured for every new screenshot redraws nothing unless it is shown.
  const s = useBackgroundStore(
    useShallow((b) => ({
      type: b.type,
      backgroundCornerRadius: b.backgroundCornerRadius,
      customImageUrl: b.customImageUrl,
      wallpaper: b.wallpaper,
      blurAmount: b.blurAmount,
      solidColor: b.solidColor,
      autoColor: b.type === "auto" ? b.autoColor : null,
      gradient: b.gradient,
    })),
  );
  const r = s.backgroundCornerRadius;
  const url = pictureUrl(s.type, s.customImageUrl, s.wallpaper?.url);
  const { image } = useImageLoader(url);
  const blur = Math.min(useDebouncedValue(s.blurAmount, 50), MAX_BACKGROUND_BLUR);
  const pictureRef = useRef<Konva.Image>(null);
  const fillRef = useRef<Konva.Group>(null);
  useBlur(image ? pictureRef : fillRef, s.type === "transparent" ? 0 : blur, [image, W, H, s.type, s.solidColor, s.autoColor, s.gradient, s.wallpaper]);

  const clip = useMemo(() => (r > 0 ? (ctx: Konva.Context) => roundedRectPath(ctx, 0, 0, W, H, r) : undefined), [r, W, H]);
  // The same fill object while nothing it depends on changes, so a re-render draws nothing.
  const fill = useMemo(() => fillOf(s, W, H), [s.type, s.solidColor, s.autoColor, s.wallpaper, s.gradient, W, H]); // eslint-disable-line react-hooks/exhaustive-deps

  if (!(W > 0) || !(H > 0)) return null;

  if (s.type === "transparent") {
    return (
      <Group name="checkerboard-pattern" listening={false} clipFunc={clip}>
        <Shape
          width={W}
          height={H}
          listening={false}
          sceneFunc={(ctx) => {
            for (let row = 0; row * CELL < H; row++)
              for (let col = 0; col * CELL < W; col++) {
                ctx.fillStyle = (row + col) % 2 === 0 ? "#cccccc" : "#ffffff";
                ctx.fillRect(col * CELL, row * CELL, Math.min(CELL, W - col * CELL), Math.min(CELL, H - row * CELL));
              }
          }}
        />
      </Group>
    );
  }

  if (image && (s.type === "image" || s.type === "wallpaper")) {
    const k = Math.max(W / image.naturalWidth, H / image.naturalHeight);
    const iw = image.naturalWidth * k;
    const ih = image.naturalHeight * k;
    return (
      <Group listening={false} clipFunc={clip ?? ((ctx: Konva.Context) => ctx.rect(0, 0, W, H))}>
        <KonvaImage ref={pictureRef} image={image} x={(W - iw) / 2} y={(H - ih) / 2} width={iw} height={ih} listening={false} />
      </Group>
    );
  }

  return (
    <Group ref={fillRef} listening={false}>
      <Rect x={0} y={0} width={W} height={H} cornerRadius={r} listening={false} {...fill} />
    </Group>
  );
}
