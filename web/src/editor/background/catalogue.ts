import { GRADIENTS, type Gradient } from "./gradients";
import { WALLPAPERS, type Wallpaper } from "./wallpapers";

export const PAGE_SIZE = 12;

export const SOLID_COLORS: readonly { name: string; value: string }[] = [
  { name: "White", value: "#ffffff" },
  { name: "Black", value: "#000000" },
  { name: "Gray", value: "#6b7280" },
  { name: "Red", value: "#ef4444" },
  { name: "Blue", value: "#3b82f6" },
  { name: "Green", value: "#22c55e" },
];

export const BORDER_COLOR_PRESETS: readonly string[] = ["#ff0000", "#ff6600", "#ffcc00", "#00cc00", "#0066ff", "#9933ff", "#000000", "#ffffff"];

export const COLOR_SYNONYMS: Record<string, string[]> = {
  purple: ["violet", "lavender", "plum", "orchid", "amethyst"],
  blue: ["azure", "ocean", "sky", "navy", "cobalt", "cyan", "teal"],
  pink: ["rose", "coral", "blush", "salmon", "magenta", "fuchsia"],
  green: ["emerald", "forest", "mint", "sage", "lime", "jade", "kelp"],
  orange: ["amber", "peach", "tangerine", "coral", "sunset"],
  red: ["crimson", "ruby", "cherry", "scarlet", "maroon"],
  yellow: ["gold", "lemon", "amber", "honey", "sunshine"],
  dark: ["black", "night", "midnight", "void", "deep", "shadow"],
  light: ["white", "cream", "soft", "pale", "pastel"],
  neon: ["electric", "cyber", "glow", "fluorescent", "acid"],
  warm: ["sunset", "autumn", "fire", "golden"],
  cool: ["ice", "frost", "arctic", "winter", "cold"],
};

export const WALLPAPER_SYNONYMS: Record<string, string[]> = {
  game: ["gaming", "arcade", "retro", "console", "esports", "rgb"],
  gaming: ["game", "arcade", "retro", "console", "esports"],
  retro: ["vintage", "gaming", "80s", "nostalgia", "classic"],
  mountain: ["mountains", "peak", "summit", "alpine", "nature"],
  ocean: ["sea", "water", "waves", "beach", "marine"],
  forest: ["trees", "woods", "nature", "green"],
  tech: ["technology", "digital", "code", "computer", "programming"],
  technology: ["tech", "digital", "ai", "code"],
  code: ["coding", "programming", "developer", "tech"],
  aesthetic: ["vibe", "vibes", "mood", "soft"],
  pink: ["pastel", "soft", "aesthetic", "gradient"],
  purple: ["violet", "lavender", "gradient"],
  space: ["galaxy", "cosmos", "stars", "universe", "nebula", "astronomy"],
  galaxy: ["space", "cosmos", "stars", "milky way"],
  stars: ["star", "space", "night", "astronomy"],
  dark: ["black", "night", "moody", "oled", "shadow"],
  black: ["dark", "night", "oled", "minimal"],
  neon: ["cyberpunk", "glow", "fluorescent", "bright"],
  cyberpunk: ["neon", "futuristic", "synthwave", "city"],
  anime: ["manga", "japanese", "kawaii", "soft", "aesthetic"],
  "3d": ["render", "abstract", "digital", "art"],
  render: ["3d", "cgi", "digital", "abstract"],
};

export interface Page<T> {
  items: T[];
  total: number;
  hasMore: boolean;
}

function page<T>(list: readonly T[], pageNo: number, size = PAGE_SIZE): Page<T> {
  const items = list.slice(0, Math.max(1, pageNo) * size);
  return { items, total: list.length, hasMore: items.length < list.length };
}

const inCategory = (category: string | null | undefined) => (x: { categoryId: string }) =>
  !category || category === "all" || x.categoryId === category;

export function pageGradients(category: string, pageNo: number): Page<Gradient> {
  return page(GRADIENTS.filter(inCategory(category)), pageNo);
}

export function pageWallpapers(category: string, pageNo: number, size = PAGE_SIZE): Page<Wallpaper> {
  return page(WALLPAPERS.filter(inCategory(category)), pageNo, size);
}

/** Every word of the query plus the synonym groups any word belongs to or names. */
function gradientTerms(query: string): Set<string> {
  const terms = new Set<string>();
  for (const word of query.toLowerCase().split(/\s+/).filter(Boolean)) {
    terms.add(word);
    for (const [key, words] of Object.entries(COLOR_SYNONYMS)) {
      if (key.includes(word) || words.some((w) => w.includes(word))) {
        terms.add(key);
        words.forEach((w) => terms.add(w));
      }
    }
  }
  return terms;
}

export function searchGradients(query: string, pageNo: number): Page<Gradient> {
  const terms = [...gradientTerms(query)];
  const hits = GRADIENTS.filter((g) => {
    const text = [g.name, g.categoryId, ...g.tags, g.mood].join(" ").toLowerCase();
    return terms.some((t) => text.includes(t));
  });
  return page(hits, pageNo);
}

function wallpaperTerms(query: string): Set<string> {
  const terms = new Set<string>([query]);
  WALLPAPER_SYNONYMS[query]?.forEach((w) => terms.add(w));
  for (const [key, words] of Object.entries(WALLPAPER_SYNONYMS)) {
    if (key.includes(query) || query.includes(key)) {
      terms.add(key);
      words.forEach((w) => terms.add(w));
    }
  }
  return terms;
}

export function searchWallpapers(query: string, category?: string | null): Wallpaper[] {
  const q = query.trim().toLowerCase();
  const pool = WALLPAPERS.filter(inCategory(category));
  if (!q) return pool;
  const terms = [...wallpaperTerms(q)];
  return pool.filter((w) => {
    const name = w.name.toLowerCase();
    const tags = w.tags.map((t) => t.toLowerCase());
    return terms.some((t) => name.includes(t) || w.categoryId.includes(t) || tags.some((tag) => tag.includes(t)));
  });
}

function pickRandom<T>(list: readonly T[]): T | undefined {
  return list.length ? list[Math.floor(Math.random() * list.length)] : undefined;
}

export function randomGradient(category = "all"): Gradient {
  return pickRandom(GRADIENTS.filter(inCategory(category))) ?? GRADIENTS[0];
}

export function randomWallpaper(): Wallpaper {
  return pickRandom(WALLPAPERS) ?? WALLPAPERS[0];
}
