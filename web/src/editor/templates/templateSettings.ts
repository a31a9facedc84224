// Between templates and the live stores: what a template takes from the
// current look, and how it puts a look back.
import { useBackgroundStore } from "../background/backgroundStore";
import { sniffImageType } from "../background/imageFiles";
import { useExportStore } from "../export/exportStore";
import { useWatermarkStore, type WatermarkSettings } from "../watermark/watermarkStore";
import type { TemplateBackground, TemplateExport, TemplateWatermark } from "./templateTypes";
import { limitWatermarkImage } from "./watermarkImageLimit";

export function currentBackground(): TemplateBackground {
  const s = useBackgroundStore.getState();
  // A picture still held as a Blob cannot be read here without waiting; its URL is kept.
  const bytes = s.customImageBytes instanceof Uint8Array ? Array.from(s.customImageBytes) : null;
  return {
    type: s.type,
    gradient: s.gradient,
    solidColor: s.solidColor,
    wallpaper: s.wallpaper,
    customImageUrl: s.customImageUrl,
    customImageBytes: bytes,
    selectedImageId: s.selectedImageId,
    autoColor: s.autoColor,
    blurAmount: s.blurAmount,
    shadowBlur: s.shadowBlur,
    cornerRadius: s.cornerRadius,
    backgroundCornerRadius: s.backgroundCornerRadius,
    paddingPercent: s.paddingPercent,
    borderWidth: s.borderWidth,
    borderColor: s.borderColor,
    borderOpacity: s.borderOpacity,
    autoBalance: s.autoBalance,
  };
}

function watermarkFields(w: WatermarkSettings): TemplateWatermark {
  return {
    enabled: w.enabled,
    text: w.text,
    autoSize: w.autoSize,
    fontSize: w.fontSize,
    fontFamily: w.fontFamily,
    color: w.color,
    opacity: w.opacity,
    position: w.position,
    margin: w.margin,
    type: w.type,
    imageDataUrl: limitWatermarkImage(w.imageDataUrl),
    imageScale: w.imageScale,
    rotation: w.rotation,
    mode: w.mode,
    manualPosition: w.mode === "tile" ? null : w.manualPosition,
    tileSpacingX: w.tileSpacingX,
    tileSpacingY: w.tileSpacingY,
  };
}

export const currentWatermark = (): TemplateWatermark => watermarkFields(useWatermarkStore.getState());

export function currentExport(): TemplateExport {
  const { outputAspectRatio, pixelRatio } = useExportStore.getState();
  return { outputAspectRatio, pixelRatio };
}

export function applyLook(background: TemplateBackground, watermark: TemplateWatermark, exportPart: TemplateExport): void {
  const bytes = background.customImageBytes ? Uint8Array.from(background.customImageBytes) : null;
  let customImageUrl = background.customImageUrl;
  // An object URL from another page life points nowhere; the kept bytes can stand in.
  if (bytes && bytes.length > 0 && (!customImageUrl || customImageUrl.startsWith("blob:"))) {
    customImageUrl = URL.createObjectURL(new Blob([bytes as BlobPart], { type: sniffImageType(bytes) }));
  }
  const previous = useBackgroundStore.getState().customImageUrl;
  if (previous && previous !== customImageUrl && previous.startsWith("blob:")) URL.revokeObjectURL(previous);
  useBackgroundStore.setState({
    type: background.type,
    gradient: background.gradient,
    solidColor: background.solidColor,
    wallpaper: background.wallpaper,
    customImageUrl,
    customImageBytes: bytes,
    selectedImageId: background.selectedImageId,
    // The colour measured on the current screenshot stays when the look has none.
    ...(background.autoColor !== null ? { autoColor: background.autoColor } : {}),
    blurAmount: background.blurAmount,
    shadowBlur: background.shadowBlur,
    cornerRadius: background.cornerRadius,
    backgroundCornerRadius: background.backgroundCornerRadius,
    paddingPercent: background.paddingPercent,
    borderWidth: background.borderWidth,
    borderColor: background.borderColor,
    borderOpacity: background.borderOpacity,
    autoBalance: background.autoBalance ?? false,
    paddingInsets: null,
  });
  useWatermarkStore.setState(watermarkFields(watermark));
  const exportStore = useExportStore.getState();
  exportStore.setOutputAspectRatio(exportPart.outputAspectRatio);
  exportStore.setPixelRatio(exportPart.pixelRatio);
}
