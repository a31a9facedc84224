// The fonts and text effects the text panel offers.

export interface FontOption {
  id: string;
  label: string;
  value: string;
  category: "sans-serif" | "serif" | "monospace" | "handwriting" | "display";
}

const font = (id: string, label: string, category: FontOption["category"]): FontOption => ({ id, label, value: label, category });

export const FONT_OPTIONS: readonly FontOption[] = [
  font("inter", "Inter", "sans-serif"),
  font("roboto", "Roboto", "sans-serif"),
  font("poppins", "Poppins", "sans-serif"),
  font("open-sans", "Open Sans", "sans-serif"),
  font("lato", "Lato", "sans-serif"),
  font("montserrat", "Montserrat", "sans-serif"),
  font("nunito", "Nunito", "sans-serif"),
  font("raleway", "Raleway", "sans-serif"),
  font("quicksand", "Quicksand", "sans-serif"),
  font("oswald", "Oswald", "display"),
  font("arial", "Arial", "sans-serif"),
  font("helvetica", "Helvetica", "sans-serif"),
  font("verdana", "Verdana", "sans-serif"),
  font("tahoma", "Tahoma", "sans-serif"),
  font("trebuchet", "Trebuchet MS", "sans-serif"),
  font("playfair", "Playfair Display", "serif"),
  font("merriweather", "Merriweather", "serif"),
  font("georgia", "Georgia", "serif"),
  font("times", "Times New Roman", "serif"),
  font("jetbrains-mono", "JetBrains Mono", "monospace"),
  font("source-code-pro", "Source Code Pro", "monospace"),
  font("fira-code", "Fira Code", "monospace"),
  font("courier", "Courier New", "monospace"),
  font("caveat", "Caveat", "handwriting"),
  font("permanent-marker", "Permanent Marker", "handwriting"),
  font("dancing-script", "Dancing Script", "handwriting"),
  font("impact", "Impact", "display"),
  font("comic", "Comic Sans MS", "display"),
];

/** The entry whose family is the first one named in a CSS font list, else the first entry. */
export function fontOptionFor(fontFamily: string): FontOption {
  const first = (fontFamily.split(",")[0] ?? "").trim().replace(/^["']|["']$/g, "");
  return FONT_OPTIONS.find((f) => f.value === first) ?? FONT_OPTIONS[0];
}

export interface TextEffectPresetEntry {
  id: string;
  name: string;
  nameVi: string;
  effect: "none" | "stroke" | "shadow" | "glow" | "background";
  strokeColor?: string;
  strokeWidth?: number;
  description: string;
}

export const TEXT_EFFECT_PRESETS: readonly TextEffectPresetEntry[] = [
  { id: "none", name: "Normal", nameVi: "Thường", effect: "none", description: "Plain text without effects" },
  { id: "outline", name: "Outline", nameVi: "Có viền", effect: "stroke", strokeColor: "#ffffff", strokeWidth: 4, description: "Text with white outline" },
  { id: "shadow", name: "Shadow", nameVi: "Đổ bóng", effect: "shadow", description: "Text with subtle dark shadow" },
  { id: "glow", name: "Glow", nameVi: "Phát sáng", effect: "glow", description: "Text with glow effect" },
  { id: "background", name: "Background", nameVi: "Nền", effect: "background", description: "Text with rounded background pill" },
];
