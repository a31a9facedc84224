import type { Mood } from "./gradients";
import { wallpaperImageUrl } from "./photoSource";

export interface Wallpaper {
  id: string;
  name: string;
  categoryId: string;
  /** The 1920 px image, a "gradient:" CSS value, or "" without a photo address. */
  url: string;
  thumbnailUrl: string;
  colors: string[];
  tags: string[];
  mood: Mood;
}

export interface WallpaperCategory {
  id: string;
  name: string;
  icon: string;
  description: string;
}

export const WALLPAPER_CATEGORIES: readonly WallpaperCategory[] = [
  { id: "professional", name: "Professional", icon: "briefcase", description: "Clean workspace and office aesthetics" },
  { id: "nature", name: "Nature", icon: "leaf", description: "Mountains, forests, oceans and landscapes" },
  { id: "abstract", name: "Abstract", icon: "shapes", description: "Colorful patterns, fluid art and shapes" },
  { id: "minimal", name: "Minimal", icon: "square", description: "Simple, clean and distraction-free" },
  { id: "space", name: "Space", icon: "rocket", description: "Galaxies, nebulas and cosmic scenes" },
  { id: "cyberpunk", name: "Cyberpunk", icon: "zap", description: "Neon streets and futuristic cities" },
  { id: "dark", name: "Dark Mode", icon: "moon", description: "OLED-friendly dark wallpapers" },
  { id: "tech", name: "Technology", icon: "cpu", description: "Circuit boards, AI and digital art" },
  { id: "aesthetic", name: "Aesthetic", icon: "heart", description: "Soft gradients and moody vibes" },
  { id: "gaming", name: "Gaming", icon: "gamepad", description: "Gaming setups and retro vibes" },
  { id: "anime", name: "Anime", icon: "sparkles", description: "Anime and manga aesthetics" },
  { id: "vintage", name: "Vintage", icon: "camera", description: "Retro and nostalgic styles" },
  { id: "3d", name: "3D Renders", icon: "cube", description: "Abstract 3D art and renders" },
];

// Names per category, in record order (ids are the prefix and the position).
const NAMES: Record<string, [string, string]> = {
  professional: ["prof", "Modern Desk;Clean Workspace;Office Building;MacBook Setup;Writing Desk;Coffee & Work;Notebook;Modern Office;Desk Setup;Library;Meeting Room;Tech Workspace"],
  nature: ["nature", "Misty Mountains;Deep Forest;Ocean Beach;Golden Desert;Blue Sky;Lake Reflection;Autumn Forest;Waterfall;Mountain Peak;Green Valley;Sunset;Northern Lights;Snow Mountain;Ocean Swirls"],
  abstract: ["abstract", "Fluid Art;Color Splash;Dark Clouds;Neon Gradient;Colorful Waves;Gradient Mesh;Ink Drops;Purple Smoke;Geometric;Light Leaks;Bokeh Lights;Crystal;Balloons;Purple Blue Waves;Glass Rings Rainbow"],
  minimal: ["minimal", "White Interior;Minimal Room;White Marble;Cream Paper;White Paint;Clean Wall;Minimal Furniture;Abstract Lines;Soft Gradient;Soft Pink;Light Texture;Simple White"],
  space: ["space", "Milky Way;Spiral Galaxy;Starfield;Night Sky;Aurora Borealis;Starry Night;Northern Lights;Galaxy Spiral;Cosmos;Earth from Space;Colorful Nebula;Purple Galaxy;Milky Way Trees;Deep Space;Aurora Green;Night Stars;Aurora Sky;Star Field"],
  cyberpunk: ["cyberpunk", "Neon City;Cyberpunk Street;Neon Sign;Tokyo Neon;Purple Neon;City Lights;Neon Alley;Urban Neon;Rainy Neon Street;Futuristic Corridor;Neon Tokyo;Cyberpunk Alley;Neon City Night;Festival Neon;Neon Reflection;Purple City;Blue Neon;Cyberpunk Aesthetic"],
  dark: ["dark", "Dark Abstract;Dark Minimal;Black Texture;Dark Mountains;Dark Sky;Dark Ocean;Dark Forest;Dark Clouds;Midnight Black;Dark Peak;Dark Fabric;Dark Gradient;Dark Waves;Dark Flow;Smooth Black;Dark Stone;Dark Aurora;Dark Landscape"],
  tech: ["tech", "Circuit Board;Digital Network;Code Screen;Data Visualization;Robot AI;Tech Corridor;Coding Session;Digital Art;Tech Abstract;Circuit Pattern;Processor Chip;Network Nodes;Binary Code;Tech Blue;Digital Grid;AI Concept;Tech Minimal;Digital Future"],
  aesthetic: ["aesthetic", "Pink Gradient;Soft Purple;Pastel Sky;Aesthetic Clouds;Dreamy Sunset;Soft Pink;Lo-fi Vibes;Warm Gradient;Purple Haze;Soft Blue;Moody Tones;Cotton Candy;Peach Sunset;Soft Aesthetic;Colorful Soft;Gradient Sky;Soft Rainbow;Purple Blue Soft"],
  gaming: ["gaming", "Neon City;Neon Sign;Tech Corridor;Matrix Code;Processor;Circuit Board;City Night;NYC Skyline;Urban Lights;City Buildings;Purple Lights;Dark Abstract;Colorful Abstract;Wave Art;Pink Gradient;Galaxy;Stars;Milky Way"],
  anime: ["anime", "Pink Gradient;Purple Lights;Dark Abstract;Colorful Abstract;Wave Art;Mountain;Landscape;Forest;Waterfall;Beach;Galaxy;Stars;Milky Way;Night Sky;Neon City;Neon Sign;City Night;Skyline"],
  vintage: ["vintage", "City Night;NYC Skyline;Urban Lights;City Buildings;Mountain;Landscape;Forest;Waterfall;Beach;Purple Lights;Dark Abstract;Neon Sign;Pink Gradient;Colorful Abstract;Wave Art;Tech Corridor;Galaxy;Stars"],
  "3d": ["3d", "Colorful Abstract;Wave Art;Pink Gradient;Purple Lights;Dark Abstract;Mountain;Landscape;Forest;Waterfall;Beach;Galaxy;Stars;Milky Way;Neon City;Neon Sign;Tech Corridor;City Night;NYC Skyline"],
};

// Placeholder colours per category; record i takes palette i mod n.
const PALETTES: Record<string, [Mood, string[][]]> = {
  professional: ["light", [["#e0e0e0", "#ffffff"], ["#d6d3d1", "#f5f5f4"], ["#cbd5e1", "#f1f5f9"]]],
  nature: ["vibrant", [["#134e5e", "#71b280"], ["#2193b0", "#6dd5ed"], ["#56ab2f", "#a8e063"], ["#3e5151", "#decba4"]]],
  abstract: ["vibrant", [["#ff6b6b", "#ffd93d", "#4d96ff"], ["#7c3aed", "#f43f5e"], ["#00c6ff", "#7c3aed"]]],
  minimal: ["light", [["#f5f5f5", "#ffffff"], ["#fafaf9", "#e7e5e4"], ["#fdf2f8", "#ffffff"]]],
  space: ["dark", [["#0f0c29", "#302b63", "#24243e"], ["#020617", "#1e293b"], ["#1e1b4b", "#4c1d95"]]],
  cyberpunk: ["vibrant", [["#ff0080", "#7b2eff"], ["#00f5d4", "#f15bb5"], ["#1a0a1f", "#bc00dd"]]],
  dark: ["dark", [["#0a0a0a", "#1e1e1e"], ["#0c1821", "#2c3e50"], ["#111827", "#374151"]]],
  tech: ["dark", [["#0f172a", "#1e3a5f", "#22d3ee"], ["#064e3b", "#10b981"], ["#1e1b4b", "#4f46e5"]]],
  aesthetic: ["light", [["#fbc2eb", "#a6c1ee"], ["#a18cd1", "#fbc2eb"], ["#ffecd2", "#fcb69f"]]],
  gaming: ["vibrant", [["#ff0080", "#6e00ff"], ["#00ff87", "#60efff"], ["#141e30", "#7f00ff"]]],
  anime: ["light", [["#fbc2eb", "#a6c1ee"], ["#f4c4f3", "#fc67fa"], ["#c9d6ff", "#e2e2e2"]]],
  vintage: ["light", [["#eecda3", "#ef629f"], ["#8b5a2b", "#deb887"], ["#757f9a", "#d7dde8"]]],
  "3d": ["vibrant", [["#654ea3", "#eaafc8"], ["#00b4db", "#0083b0"], ["#ff512f", "#dd2476"]]],
};

// Photographs whose ids we know; every other record shows its colours.
const KNOWN_PHOTOS: Record<string, { photo: string; colors: string[]; tags: string[]; mood: Mood }> = {
  "prof-1": { photo: "1497215728101-856f4ea42174", colors: ["#e0e0e0", "#ffffff"], tags: ["desk", "workspace", "office", "modern", "clean"], mood: "light" },
};

export function colorsGradientValue(colors: readonly string[]): string {
  return `gradient:linear-gradient(135deg, ${colors.join(", ")})`;
}

function build(): Wallpaper[] {
  const out: Wallpaper[] = [];
  for (const { id: categoryId } of WALLPAPER_CATEGORIES) {
    const [prefix, names] = NAMES[categoryId];
    const [mood, palettes] = PALETTES[categoryId];
    names.split(";").forEach((name, i) => {
      const id = `${prefix}-${i + 1}`;
      const known = KNOWN_PHOTOS[id];
      if (known) {
        out.push({
          id,
          name,
          categoryId,
          url: wallpaperImageUrl(known.photo, 1920) || colorsGradientValue(known.colors),
          thumbnailUrl: wallpaperImageUrl(known.photo, 400),
          colors: known.colors,
          tags: known.tags,
          mood: known.mood,
        });
        return;
      }
      const colors = palettes[i % palettes.length];
      const words = name.toLowerCase().split(/[\s&]+/).filter(Boolean);
      out.push({ id, name, categoryId, url: colorsGradientValue(colors), thumbnailUrl: "", colors, tags: [...words, categoryId], mood });
    });
  }
  return out;
}

export const WALLPAPERS: readonly Wallpaper[] = build();

export function getWallpaperById(id: string): Wallpaper | undefined {
  return WALLPAPERS.find((w) => w.id === id);
}

/** "gradient:" values carry a CSS gradient text; anything else is an image address. */
export function parseWallpaperUrl(value: string): { type: "gradient" | "image"; value: string } {
  return value.startsWith("gradient:") ? { type: "gradient", value: value.slice("gradient:".length) } : { type: "image", value };
}

/** What a thumbnail shows while its picture is missing or failed. */
export function wallpaperPlaceholder(w: Pick<Wallpaper, "url" | "colors">): string {
  const parsed = parseWallpaperUrl(w.url);
  if (parsed.type === "gradient") return parsed.value;
  if (w.colors.length === 1) return w.colors[0];
  return `linear-gradient(135deg, ${w.colors.join(", ")})`;
}
