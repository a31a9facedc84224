import type { BackgroundAppearance } from "../background/backgroundSettings";
import type { WatermarkSettings } from "../watermark/watermarkStore";

export interface TemplateBackground extends Omit<BackgroundAppearance, "autoBalance"> {
  customImageUrl: string | null;
  customImageBytes: number[] | null;
  autoColor: string | null;
  /** Absent in the built-in looks, which never balance. */
  autoBalance?: boolean;
}

export type TemplateWatermark = WatermarkSettings;

export interface TemplateExport {
  outputAspectRatio: string;
  pixelRatio: number;
}

export interface Template {
  id: string;
  name: string;
  schemaVersion: 1;
  createdAt: number;
  updatedAt: number;
  isBuiltIn: boolean;
  thumbnail: string | null;
  background: TemplateBackground;
  watermark: TemplateWatermark;
  export: TemplateExport;
}

export interface TemplateFile {
  schemaVersion: 1;
  exportedAt: number;
  templates: Template[];
}
