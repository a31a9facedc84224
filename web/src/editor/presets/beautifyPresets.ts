import { GRADIENTS, gradientCss, type Gradient } from "../background/gradients";

export interface BeautifyPreset {
  id: string;
  name: string;
  type: "solid" | "gradient" | "transparent" | "auto";
  solidColor?: string;
  gradient?: Gradient;
  paddingPercent: number;
  shadowBlur: number;
  cornerRadius: number;
  backgroundCornerRadius: number;
  blurAmount: number;
  borderWidth: number;
  borderColor: string;
  borderOpacity: number;
  autoBalance?: boolean;
}

/** The gradient with that id; else the first whose id or name contains it; then the same for each fallback; else the first. */
export function findGradient(id: string, fallbacks: readonly string[] = [], catalogue: readonly Gradient[] = GRADIENTS): Gradient {
  const exact = catalogue.find((g) => g.id === id);
  if (exact) return exact;
  for (const needle of [id, ...fallbacks]) {
    const n = needle.toLowerCase();
    const hit = catalogue.find((g) => g.id.toLowerCase().includes(n) || g.name.toLowerCase().includes(n));
    if (hit) return hit;
  }
  return catalogue[0];
}

// id, name, type, colour or "gradient id|fallbacks", padding, shadow, corner, blur, border width, colour, opacity
type Row = [string, string, BeautifyPreset["type"], string, number, number, number, number, number, string, number];

const ROWS: Row[] = [
  ["clean-white", "Clean White", "solid", "#ffffff", 8, 60, 16, 0, 0, "#000000", 100],
  ["dark-minimal", "Dark Minimal", "solid", "#1a1a2e", 8, 0, 12, 0, 0, "#000000", 100],
  ["ocean-gradient", "Ocean Gradient", "gradient", "ocean-depths|ocean tropical-waters aegean-teal", 10, 80, 16, 0, 0, "#000000", 100],
  ["sunset-glow", "Sunset Glow", "gradient", "desert-sunset|golden-hour autumn-glow coral-reef", 10, 80, 16, 0, 0, "#000000", 100],
  ["purple-haze", "Purple Haze", "gradient", "shadow-purple|cosmic-swirl void deep-purple", 8, 60, 12, 0, 0, "#000000", 100],
  ["soft-pastel", "Soft Pastel", "gradient", "cotton-candy|lavender-dream blush baby-blue", 12, 100, 20, 10, 0, "#000000", 100],
  ["neon-pop", "Neon Pop", "gradient", "neon-sunset|laser-beam cyber-pink neon-purple", 8, 80, 16, 0, 0, "#000000", 100],
  ["no-frame", "No Frame", "transparent", "", 0, 0, 0, 0, 0, "#000000", 100],
  ["frosted-glass", "Frosted Glass", "solid", "#f0f0f0", 10, 40, 20, 30, 1, "#e5e7eb", 100],
  ["bold-border", "Bold Border", "solid", "#ffffff", 6, 0, 12, 0, 3, "#000000", 100],
  ["auto-match", "Auto Match", "auto", "", 10, 60, 16, 0, 0, "#000000", 100],
  ["holographic", "Holographic", "gradient", "holographic|aurora-flow northern-lights", 10, 80, 16, 5, 0, "#000000", 100],
  ["forest-breeze", "Forest Breeze", "gradient", "forest-canopy|forest-mist spring-meadow", 10, 70, 16, 0, 0, "#000000", 100],
  ["deep-space", "Deep Space", "gradient", "deep-space|midnight-void night-sky", 8, 40, 12, 0, 0, "#000000", 100],
  ["golden-hour", "Golden Hour", "gradient", "golden-hour|peach-sunset rose-gold", 10, 80, 16, 0, 0, "#000000", 100],
  ["chrome", "Chrome", "gradient", "liquid-metal|carbon-fiber obsidian", 8, 60, 12, 0, 1, "#ffffff", 20],
  ["electric", "Electric", "gradient", "bioluminescence|electric-blue acid-green", 8, 80, 16, 0, 0, "#000000", 100],
  ["warm-stone", "Warm Stone", "solid", "#e8e0d8", 10, 50, 16, 0, 0, "#000000", 100],
  ["rose-velvet", "Rose Velvet", "gradient", "rose-gold|coral-reef peach-sunset", 12, 90, 20, 8, 0, "#000000", 100],
  ["slate", "Slate", "solid", "#334155", 8, 0, 12, 0, 1, "#64748b", 50],
];

export function buildPresets(catalogue: readonly Gradient[] = GRADIENTS): BeautifyPreset[] {
  return ROWS.map(([id, name, type, colour, paddingPercent, shadowBlur, cornerRadius, blurAmount, borderWidth, borderColor, borderOpacity]) => {
    const preset: BeautifyPreset = { id, name, type, paddingPercent, shadowBlur, cornerRadius, backgroundCornerRadius: 0, blurAmount, borderWidth, borderColor, borderOpacity };
    if (type === "solid") preset.solidColor = colour;
    if (type === "gradient") {
      const [gradientId, fallbacks] = colour.split("|");
      preset.gradient = findGradient(gradientId, fallbacks.split(" "), catalogue);
    }
    return preset;
  });
}

export const BEAUTIFY_PRESETS: readonly BeautifyPreset[] = buildPresets();

export interface PresetComparable {
  type: string;
  gradient: Gradient | null;
  solidColor: string;
  paddingPercent: number;
  shadowBlur: number;
  cornerRadius: number;
  backgroundCornerRadius: number;
  blurAmount: number;
  borderWidth: number;
  borderColor: string;
  borderOpacity: number;
}

const sameColour = (a: string | undefined, b: string | undefined) => (a ?? "").trim().toLowerCase() === (b ?? "").trim().toLowerCase();

export function presetMatches(p: BeautifyPreset, s: PresetComparable): boolean {
  if (p.type !== s.type) return false;
  if (p.type === "gradient" && (!p.gradient || !s.gradient || p.gradient.id !== s.gradient.id)) return false;
  if (p.type === "solid" && !sameColour(p.solidColor, s.solidColor)) return false;
  return (
    p.paddingPercent === s.paddingPercent &&
    p.shadowBlur === s.shadowBlur &&
    p.cornerRadius === s.cornerRadius &&
    p.backgroundCornerRadius === s.backgroundCornerRadius &&
    p.blurAmount === s.blurAmount &&
    p.borderWidth === s.borderWidth &&
    p.borderOpacity === s.borderOpacity &&
    sameColour(p.borderColor, s.borderColor)
  );
}

export function presetSwatchStyle(p: BeautifyPreset): { background: string } {
  switch (p.type) {
    case "transparent":
      return { background: "repeating-linear-gradient(45deg, #e5e7eb 0 6px, #ffffff 6px 12px)" };
    case "solid":
      return { background: p.solidColor ?? "#ffffff" };
    case "auto":
      return { background: "linear-gradient(135deg, #111827, #6b7280)" };
    case "gradient":
      return p.gradient ? { background: gradientCss({ ...p.gradient, angle: p.gradient.angle ?? 135 }) } : { background: "#ffffff" };
    default:
      return { background: "#ffffff" };
  }
}
