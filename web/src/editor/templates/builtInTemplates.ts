// The looks every installation starts with: one per beautify preset, with
// the default watermark and export parts.
import { DEFAULT_APPEARANCE } from "../background/backgroundSettings";
import { GRADIENTS } from "../background/gradients";
import { BEAUTIFY_PRESETS, type BeautifyPreset } from "../presets/beautifyPresets";
import { DEFAULT_WATERMARK } from "../watermark/watermarkStore";
import type { Template, TemplateBackground, TemplateExport } from "./templateTypes";

export const DEFAULT_TEMPLATE_BACKGROUND: TemplateBackground = {
  ...DEFAULT_APPEARANCE,
  gradient: GRADIENTS[0] ?? null,
  customImageUrl: null,
  customImageBytes: null,
  autoColor: null,
};

export const DEFAULT_TEMPLATE_EXPORT: TemplateExport = { outputAspectRatio: "auto", pixelRatio: 1 };

export function templateFromPreset(p: BeautifyPreset): Template {
  return {
    id: `builtin-${p.id}`,
    name: p.name,
    schemaVersion: 1,
    createdAt: 0,
    updatedAt: 0,
    isBuiltIn: true,
    thumbnail: null,
    background: {
      type: p.type,
      gradient: p.type === "gradient" ? (p.gradient ?? null) : null,
      solidColor: p.solidColor ?? "#ffffff",
      wallpaper: null,
      customImageUrl: null,
      customImageBytes: null,
      selectedImageId: null,
      autoColor: null,
      blurAmount: p.blurAmount,
      shadowBlur: p.shadowBlur,
      cornerRadius: p.cornerRadius,
      backgroundCornerRadius: p.backgroundCornerRadius,
      paddingPercent: p.paddingPercent,
      borderWidth: p.borderWidth,
      borderColor: p.borderColor,
      borderOpacity: p.borderOpacity,
    },
    watermark: { ...DEFAULT_WATERMARK },
    export: { ...DEFAULT_TEMPLATE_EXPORT },
  };
}

export const BUILT_IN_TEMPLATES: readonly Template[] = BEAUTIFY_PRESETS.map(templateFromPreset);
