// The look a batch run applies, taken once when the run starts so that
// changes made meanwhile do not mix two looks in one run.
import { useBackgroundStore } from "../background/backgroundStore";
import type { BackgroundAppearance, BackgroundType } from "../background/backgroundSettings";
import { useExportStore, type ExportFormat } from "../export/exportStore";
import type { Insets } from "../layout/canvasLayout";
import { useWatermarkStore, type WatermarkPosition } from "../watermark/watermarkStore";

type LookNumbers = "solidColor" | "blurAmount" | "shadowBlur" | "cornerRadius" | "backgroundCornerRadius" | "paddingPercent" | "borderWidth" | "borderColor" | "borderOpacity" | "autoBalance";

export interface BatchRenderSettings extends Pick<BackgroundAppearance, LookNumbers> {
  format: ExportFormat;
  quality: number;
  pixelRatio: number;
  outputAspectRatio: string;
  backgroundType: BackgroundType;
  gradientColors: string[];
  gradientDirection: "linear" | "radial";
  gradientAngle: number;
  autoColor: string | null;
  paddingInsets: Insets | null;
  wallpaperUrl: string | null;
  customImageUrl: string | null;
  watermarkEnabled: boolean;
  watermarkType: "text" | "image";
  watermarkText: string;
  watermarkImageDataUrl: string | null;
  watermarkImageScale: number;
  watermarkAutoSize: boolean;
  watermarkFontSize: number;
  watermarkFontFamily: string;
  watermarkColor: string;
  watermarkOpacity: number;
  watermarkRotation: number;
  watermarkMode: "single" | "tile";
  watermarkManualPosition: { x: number; y: number } | null;
  watermarkTileSpacingX: number;
  watermarkTileSpacingY: number;
  watermarkPosition: WatermarkPosition;
  watermarkMargin: number;
}

/** Pictures the look needs, loaded once per run; absent when they failed to load. */
export interface BatchAssets {
  backgroundImage: CanvasImageSource & { width: number; height: number } | null;
  wallpaperGradient: string | null;
  watermarkImage: CanvasImageSource & { width: number; height: number } | null;
}

export const NO_ASSETS: BatchAssets = { backgroundImage: null, wallpaperGradient: null, watermarkImage: null };

export function snapshotBatchSettings(): BatchRenderSettings {
  const e = useExportStore.getState();
  const b = useBackgroundStore.getState();
  const w = useWatermarkStore.getState();
  return {
    format: e.format,
    quality: e.quality,
    pixelRatio: e.pixelRatio,
    outputAspectRatio: e.outputAspectRatio,
    backgroundType: b.type,
    gradientColors: b.gradient?.colors ?? ["#111827", "#4b5563"],
    gradientDirection: b.gradient?.direction ?? "linear",
    gradientAngle: b.gradient?.angle ?? 180,
    solidColor: b.solidColor,
    autoColor: b.autoColor,
    blurAmount: b.blurAmount,
    shadowBlur: b.shadowBlur,
    cornerRadius: b.cornerRadius,
    backgroundCornerRadius: b.backgroundCornerRadius,
    paddingPercent: b.paddingPercent,
    borderWidth: b.borderWidth,
    borderColor: b.borderColor,
    borderOpacity: b.borderOpacity,
    autoBalance: b.autoBalance,
    paddingInsets: b.paddingInsets,
    wallpaperUrl: b.wallpaper?.url ?? null,
    customImageUrl: b.customImageUrl,
    watermarkEnabled: w.enabled,
    watermarkType: w.type,
    watermarkText: w.text,
    watermarkImageDataUrl: w.imageDataUrl,
    watermarkImageScale: w.imageScale,
    watermarkAutoSize: w.autoSize,
    watermarkFontSize: w.fontSize,
    watermarkFontFamily: w.fontFamily,
    watermarkColor: w.color,
    watermarkOpacity: w.opacity,
    watermarkRotation: w.rotation,
    watermarkMode: w.mode,
    watermarkManualPosition: w.mode === "tile" ? null : w.manualPosition,
    watermarkTileSpacingX: w.tileSpacingX,
    watermarkTileSpacingY: w.tileSpacingY,
    watermarkPosition: w.position,
    watermarkMargin: w.margin,
  };
}

function loadImage(url: string): Promise<HTMLImageElement | null> {
  return new Promise((resolve) => {
    const img = new Image();
    img.crossOrigin = "anonymous";
    img.onload = () => resolve(img);
    img.onerror = () => resolve(null);
    img.src = url;
  });
}

export async function loadBatchAssets(s: BatchRenderSettings): Promise<BatchAssets> {
  const assets: BatchAssets = { ...NO_ASSETS };
  if (s.backgroundType === "image" && s.customImageUrl) assets.backgroundImage = await loadImage(s.customImageUrl);
  if (s.backgroundType === "wallpaper" && s.wallpaperUrl) {
    if (s.wallpaperUrl.startsWith("gradient:")) assets.wallpaperGradient = s.wallpaperUrl.slice("gradient:".length);
    else assets.backgroundImage = await loadImage(s.wallpaperUrl);
  }
  if (s.watermarkEnabled && s.watermarkType === "image" && s.watermarkImageDataUrl) assets.watermarkImage = await loadImage(s.watermarkImageDataUrl);
  return assets;
}
