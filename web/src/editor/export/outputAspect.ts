export interface OutputAspectPreset {
  id: string;
  name: string;
  ratio: number | null;
  icon: string;
}

export const OUTPUT_ASPECT_RATIOS: readonly OutputAspectPreset[] = [
  { id: "auto", name: "Auto", ratio: null, icon: "📐" },
  { id: "1:1", name: "1:1 Square", ratio: 1, icon: "⬜" },
  { id: "4:5", name: "4:5 Instagram", ratio: 4 / 5, icon: "📸" },
  { id: "9:16", name: "9:16 Stories", ratio: 9 / 16, icon: "📱" },
  { id: "16:9", name: "16:9 YouTube", ratio: 16 / 9, icon: "🎬" },
  { id: "2:1", name: "2:1 Twitter", ratio: 2, icon: "🐦" },
  { id: "1.91:1", name: "1.91:1 Facebook", ratio: 1.91, icon: "👤" },
  { id: "5:3", name: "5:3 Gallery", ratio: 5 / 3, icon: "🖼️" },
  { id: "3:4", name: "3:4 Pinterest", ratio: 3 / 4, icon: "📌" },
];

export interface OutputAspectCanvas {
  width: number;
  height: number;
  offsetX: number;
  offsetY: number;
}

/** The padded block grown in one direction to the preset's ratio and centred; null when nothing grows. */
export function computeOutputAspect(w: number, h: number, aspectId: string | null | undefined): OutputAspectCanvas | null {
  if (!aspectId || aspectId === "auto") return null;
  const ratio = OUTPUT_ASPECT_RATIOS.find((p) => p.id === aspectId)?.ratio;
  if (!ratio || !(w > 0) || !(h > 0)) return null;
  const s = w / h;
  if (s === ratio) return null;
  const width = s > ratio ? w : h * ratio;
  const height = s > ratio ? w / ratio : h;
  return {
    width: Math.round(width),
    height: Math.round(height),
    offsetX: Math.round((width - w) / 2),
    offsetY: Math.round((height - h) / 2),
  };
}
