// Reading a template file from elsewhere: every field is checked and falls
// back to its default, so an odd or hostile file can only give an ordinary look.
import type { BackgroundType } from "../background/backgroundSettings";
import type { Gradient, Mood } from "../background/gradients";
import type { Wallpaper } from "../background/wallpapers";
import { isRecord } from "../../lib/safeStorage";
import { DEFAULT_WATERMARK, type WatermarkPosition } from "../watermark/watermarkStore";
import { DEFAULT_TEMPLATE_BACKGROUND, DEFAULT_TEMPLATE_EXPORT } from "./builtInTemplates";
import { newTemplateId } from "./templateIds";
import type { Template, TemplateBackground, TemplateExport, TemplateWatermark } from "./templateTypes";
import { limitWatermarkImage } from "./watermarkImageLimit";

type Loose = Record<string, unknown>;

const BACKGROUND_TYPES: readonly BackgroundType[] = ["solid", "gradient", "wallpaper", "transparent", "image", "auto"];
const POSITIONS: readonly WatermarkPosition[] = ["bottom-right", "bottom-left", "top-right", "top-left", "center"];
const MOODS: readonly Mood[] = ["light", "dark", "vibrant"];

const isText = (v: unknown): v is string => typeof v === "string";
const isFiniteNumber = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const oneOf = <T extends string>(v: unknown, allowed: readonly T[], fallback: T): T => (allowed.includes(v as T) ? (v as T) : fallback);
const text = (v: unknown, fallback: string) => (isText(v) ? v : fallback);
const bool = (v: unknown, fallback: boolean) => (typeof v === "boolean" ? v : fallback);
const clamped = (v: unknown, lo: number, hi: number, fallback: number) => (isFiniteNumber(v) ? Math.min(hi, Math.max(lo, v)) : fallback);
const nullableText = (v: unknown, fallback: string | null) => (v === null ? null : isText(v) ? v : fallback);
const texts = (v: unknown): string[] => (Array.isArray(v) ? v.filter(isText) : []);

function normalizeGradient(v: unknown, fallback: Gradient | null): Gradient | null {
  if (v === null) return null;
  if (!isRecord(v)) return fallback;
  const colours = texts(v.colors);
  const tags = texts(v.tags);
  return {
    id: text(v.id, fallback?.id ?? "imported-gradient"),
    name: text(v.name, fallback?.name ?? "Imported Gradient"),
    colors: colours.length > 0 ? colours : (fallback?.colors ?? ["#ffffff", "#000000"]),
    direction: v.direction === "linear" || v.direction === "radial" ? v.direction : (fallback?.direction ?? "linear"),
    angle: clamped(v.angle, 0, 360, fallback?.angle as number),
    categoryId: text(v.categoryId, fallback?.categoryId ?? "all"),
    tags: tags.length > 0 ? tags : (fallback?.tags ?? []),
    mood: oneOf(v.mood, MOODS, fallback?.mood as Mood),
  };
}

function normalizeWallpaper(v: unknown): Wallpaper | null {
  if (!isRecord(v)) return null;
  const colours = texts(v.colors);
  const wallpaper: Loose = {
    id: text(v.id, "imported-wallpaper"),
    name: text(v.name, "Imported Wallpaper"),
    categoryId: text(v.categoryId, "all"),
    url: text(v.url, ""),
    colors: colours.length > 0 ? colours : ["#ffffff"],
    tags: texts(v.tags),
  };
  if (isText(v.thumbnailUrl)) wallpaper.thumbnailUrl = v.thumbnailUrl;
  if (MOODS.includes(v.mood as Mood)) wallpaper.mood = v.mood;
  return wallpaper as unknown as Wallpaper;
}

function normalizeBytes(v: unknown, fallback: number[] | null): number[] | null {
  if (v === null) return null;
  if (!Array.isArray(v)) return fallback;
  return v.filter(isFiniteNumber).map((n) => Math.min(255, Math.max(0, Math.round(n))));
}

export function normalizeBackground(raw: unknown): TemplateBackground {
  const b: Loose = isRecord(raw) ? raw : {};
  const d = DEFAULT_TEMPLATE_BACKGROUND;
  return {
    type: oneOf(b.type, BACKGROUND_TYPES, d.type),
    gradient: normalizeGradient(b.gradient, d.gradient),
    solidColor: text(b.solidColor, d.solidColor),
    wallpaper: b.wallpaper === null ? null : normalizeWallpaper(b.wallpaper),
    customImageUrl: nullableText(b.customImageUrl, d.customImageUrl),
    customImageBytes: normalizeBytes(b.customImageBytes, d.customImageBytes),
    selectedImageId: nullableText(b.selectedImageId, d.selectedImageId),
    autoColor: nullableText(b.autoColor, d.autoColor),
    blurAmount: clamped(b.blurAmount, 0, 500, d.blurAmount),
    shadowBlur: clamped(b.shadowBlur, 0, 500, d.shadowBlur),
    cornerRadius: clamped(b.cornerRadius, 0, 100, d.cornerRadius),
    backgroundCornerRadius: clamped(b.backgroundCornerRadius, 0, 100, d.backgroundCornerRadius),
    paddingPercent: clamped(b.paddingPercent, 0, 50, d.paddingPercent),
    borderWidth: clamped(b.borderWidth, 0, 50, d.borderWidth),
    borderColor: text(b.borderColor, d.borderColor),
    borderOpacity: clamped(b.borderOpacity, 0, 100, d.borderOpacity),
    autoBalance: bool(b.autoBalance, d.autoBalance ?? false),
  };
}

function normalizeManualPosition(v: unknown): { x: number; y: number } | null {
  if (!isRecord(v) || !isFiniteNumber(v.x) || !isFiniteNumber(v.y)) return null;
  return { x: Math.max(0, Math.round(v.x)), y: Math.max(0, Math.round(v.y)) };
}

export function normalizeWatermark(raw: unknown): TemplateWatermark {
  const w: Loose = isRecord(raw) ? raw : {};
  const d = DEFAULT_WATERMARK;
  const mode = oneOf(w.mode, ["single", "tile"] as const, d.mode);
  return {
    enabled: bool(w.enabled, d.enabled),
    text: text(w.text, d.text),
    autoSize: bool(w.autoSize, d.autoSize),
    fontSize: clamped(w.fontSize, 8, 150, d.fontSize),
    fontFamily: text(w.fontFamily, d.fontFamily),
    color: text(w.color, d.color),
    opacity: clamped(w.opacity, 0, 1, d.opacity),
    position: oneOf(w.position, POSITIONS, d.position),
    margin: clamped(w.margin, 0, 100, d.margin),
    type: oneOf(w.type, ["text", "image"] as const, d.type),
    imageDataUrl: limitWatermarkImage(nullableText(w.imageDataUrl, d.imageDataUrl)),
    imageScale: clamped(w.imageScale, 0.1, 2, d.imageScale),
    rotation: clamped(w.rotation, -180, 180, d.rotation),
    mode,
    manualPosition: mode === "tile" ? null : normalizeManualPosition(w.manualPosition),
    tileSpacingX: clamped(w.tileSpacingX, 20, 300, d.tileSpacingX),
    tileSpacingY: clamped(w.tileSpacingY, 20, 300, d.tileSpacingY),
  };
}

function normalizeExport(raw: unknown): TemplateExport {
  const e: Loose = isRecord(raw) ? raw : {};
  return {
    outputAspectRatio: text(e.outputAspectRatio, DEFAULT_TEMPLATE_EXPORT.outputAspectRatio),
    pixelRatio: clamped(e.pixelRatio, 1, 3, DEFAULT_TEMPLATE_EXPORT.pixelRatio),
  };
}

/** One entry of a template file; its thumbnail is null when it must be drawn anew. */
export function normalizeTemplate(raw: unknown, index: number, now: number): Template {
  if (!isRecord(raw)) throw new Error(`Invalid template at index ${index}`);
  return {
    id: text(raw.id, newTemplateId()),
    name: text(raw.name, `Imported Template ${index + 1}`),
    schemaVersion: 1,
    createdAt: isFiniteNumber(raw.createdAt) ? raw.createdAt : now,
    updatedAt: now,
    isBuiltIn: false,
    thumbnail: isText(raw.thumbnail) ? raw.thumbnail : null,
    background: normalizeBackground(raw.background),
    watermark: normalizeWatermark(raw.watermark),
    export: normalizeExport(raw.export),
  };
}

export interface ParsedTemplateFile {
  schemaVersion: number;
  exportedAt: number;
  templates: Template[];
}

/** Throws with the text the user sees for a file that is not a template file of ours. */
export function parseTemplateFile(data: unknown, now: number = Date.now()): ParsedTemplateFile {
  if (!isRecord(data)) throw new Error("Invalid template file: root must be an object");
  if (!Array.isArray(data.templates)) throw new Error("Invalid template file: templates must be an array");
  const version = isFiniteNumber(data.schemaVersion) ? data.schemaVersion : 1;
  if (version > 1) throw new Error(`Template file requires newer version (v${version}). Please update the app.`);
  return {
    schemaVersion: version,
    exportedAt: isFiniteNumber(data.exportedAt) ? data.exportedAt : now,
    templates: data.templates.map((entry, i) => normalizeTemplate(entry, i, now)),
  };
}
