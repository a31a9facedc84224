export type Mood = "vibrant" | "dark" | "light";

export interface Gradient {
  id: string;
  name: string;
  colors: string[];
  direction: "linear" | "radial";
  angle: number;
  categoryId: string;
  tags: string[];
  mood: Mood;
}

export interface GradientCategory {
  id: string;
  name: string;
  icon: string;
  description: string;
}

export const GRADIENT_CATEGORIES: readonly GradientCategory[] = [
  { id: "all", name: "All", icon: "🎨", description: "" },
  { id: "mesh", name: "Mesh", icon: "🌀", description: "Multi-color fluid flows" },
  { id: "dark", name: "Dark Mode", icon: "🌙", description: "OLED-friendly deep blacks" },
  { id: "sunset", name: "Sunset", icon: "🌅", description: "Warm golden hour vibes" },
  { id: "nature", name: "Nature", icon: "🌿", description: "Ocean teals, forest greens" },
  { id: "neon", name: "Neon", icon: "⚡", description: "Electric bioluminescent" },
  { id: "soft", name: "Soft", icon: "🎀", description: "Gentle pastels" },
  { id: "moody", name: "Moody", icon: "🎭", description: "Deep purples and blues" },
  { id: "classic", name: "Classic", icon: "✨", description: "Timeless two-tones" },
];

// id, name, colours, angle, category, mood, tags
type Row = [string, string, string, number, string, Mood, string];

const ROWS: Row[] = [
  ["aurora-flow", "Aurora Flow", "#00c6ff #0072ff #7c3aed #f43f5e", 135, "mesh", "vibrant", "aurora borealis multicolor fluid"],
  ["cosmic-swirl", "Cosmic Swirl", "#2d1b4e #4c1d95 #7c3aed #c084fc", 135, "mesh", "dark", "cosmic galaxy purple swirl"],
  ["liquid-metal", "Liquid Metal", "#374151 #6b7280 #d1d5db #9ca3af", 135, "mesh", "light", "metal chrome silver gray"],
  ["holographic", "Holographic", "#ff6b6b #ffd93d #6bcb77 #4d96ff", 90, "mesh", "vibrant", "rainbow iridescent multicolor"],
  ["ocean-depths", "Ocean Depths", "#0f172a #1e3a5f #3b82f6 #22d3ee", 180, "mesh", "dark", "ocean sea blue deep water"],
  ["forest-canopy", "Forest Canopy", "#064e3b #059669 #34d399 #a7f3d0", 180, "mesh", "vibrant", "forest green leaves emerald"],
  ["desert-dunes", "Desert Dunes", "#92400e #d97706 #fbbf24 #fef3c7", 135, "mesh", "light", "desert sand warm amber"],
  ["northern-lights", "Northern Lights", "#312e81 #4f46e5 #818cf8 #22d3ee", 135, "mesh", "vibrant", "aurora indigo night sky"],
  ["deep-space", "Deep Space", "#0f0c29 #302b63 #24243e", 135, "dark", "dark", "space night cosmos navy"],
  ["midnight-void", "Midnight Void", "#000000 #130f40 #000000", 180, "dark", "dark", "midnight black void navy"],
  ["carbon-fiber", "Carbon Fiber", "#1a1a1a #3d3d3d #1a1a1a", 135, "dark", "dark", "carbon black gray texture"],
  ["black-pearl", "Black Pearl", "#0d0d0d #1f1f1f #383838", 180, "dark", "dark", "black pearl charcoal"],
  ["obsidian", "Obsidian", "#0a0a0a #1e1e1e #0a0a0a", 180, "dark", "dark", "obsidian black stone"],
  ["dark-ocean", "Dark Ocean", "#0c1821 #1b2838 #2c3e50", 180, "dark", "dark", "ocean navy deep blue"],
  ["shadow-purple", "Shadow Purple", "#1a0a1f #2d1f3d #1a0a1f", 135, "dark", "dark", "purple shadow plum"],
  ["night-sky", "Night Sky", "#020617 #0f172a #1e293b", 180, "dark", "dark", "night sky slate navy"],
  ["golden-hour", "Golden Hour", "#fdc830 #f37335", 135, "sunset", "vibrant", "gold orange warm sun"],
  ["desert-sunset", "Desert Sunset", "#eb5757 #f2994a #f2c94c", 135, "sunset", "vibrant", "sunset red orange yellow"],
  ["coral-reef", "Coral Reef", "#ff7e5f #feb47b", 135, "sunset", "vibrant", "coral peach salmon"],
  ["autumn-glow", "Autumn Glow", "#f83600 #f9d423", 135, "sunset", "vibrant", "autumn fire orange yellow"],
  ["peach-sunset", "Peach Sunset", "#ffb88c #de6262", 135, "sunset", "vibrant", "peach rose warm"],
  ["fire-sky", "Fire Sky", "#f12711 #f5af19", 135, "sunset", "vibrant", "fire red flame orange"],
  ["mango", "Mango", "#ffe259 #ffa751", 135, "sunset", "vibrant", "mango yellow tropical fruit"],
  ["rose-gold", "Rose Gold", "#eecda3 #ef629f", 135, "sunset", "light", "rose gold pink champagne"],
  ["ocean", "Ocean", "#2193b0 #6dd5ed", 135, "nature", "vibrant", "ocean sky blue water"],
  ["forest-mist", "Forest Mist", "#134e5e #71b280", 135, "nature", "vibrant", "forest mist green teal"],
  ["aegean-teal", "Aegean Teal", "#0d9488 #134e4a", 135, "nature", "dark", "teal sea green"],
  ["kelp-forest", "Kelp Forest", "#11998e #38ef7d", 135, "nature", "vibrant", "kelp green mint sea"],
  ["mountain-haze", "Mountain Haze", "#3e5151 #decba4", 135, "nature", "light", "mountain haze sand earth"],
  ["tropical-waters", "Tropical Waters", "#00b4db #0083b0", 135, "nature", "vibrant", "tropical water blue cyan"],
  ["spring-meadow", "Spring Meadow", "#56ab2f #a8e063", 135, "nature", "vibrant", "spring meadow green lime grass"],
  ["earth-tones", "Earth Tones", "#8b5a2b #d2691e #deb887", 135, "nature", "light", "earth brown wood soil"],
  ["bioluminescence", "Bioluminescence", "#00ff87 #60efff", 135, "neon", "vibrant", "glow green cyan electric"],
  ["cyber-pink", "Cyber Pink", "#ff0080 #ff8c00", 135, "neon", "vibrant", "cyber pink orange hot"],
  ["electric-blue", "Electric Blue", "#00d4ff #090979", 135, "neon", "vibrant", "electric blue navy"],
  ["acid-green", "Acid Green", "#b5ff00 #00ff87", 135, "neon", "vibrant", "acid lime green"],
  ["neon-purple", "Neon Purple", "#bc00dd #6e00ff", 135, "neon", "vibrant", "neon purple violet"],
  ["radioactive", "Radioactive", "#f7ff00 #00ff00", 135, "neon", "vibrant", "radioactive yellow green toxic"],
  ["hot-pink", "Hot Pink", "#ff00ff #ff006e", 135, "neon", "vibrant", "hot pink magenta fuchsia"],
  ["laser-beam", "Laser Beam", "#00f5d4 #00bbf9 #f15bb5", 90, "neon", "vibrant", "laser cyan pink beam"],
  ["neon-sunset", "Neon Sunset", "#ff6432 #ff0065 #7b2eff", 120, "neon", "vibrant", "neon sunset synthwave"],
  ["blush", "Blush", "#ffecd2 #fcb69f", 135, "soft", "light", "blush peach cream"],
  ["lavender-dream", "Lavender Dream", "#a18cd1 #fbc2eb", 135, "soft", "light", "lavender pink dream pastel"],
  ["cotton-candy", "Cotton Candy", "#fbc2eb #a6c1ee", 135, "soft", "light", "cotton candy pink blue pastel"],
  ["peach-cream", "Peach Cream", "#fff1eb #ace0f9", 135, "soft", "light", "peach cream sky"],
  ["mint-breeze", "Mint Breeze", "#d4fc79 #96e6a1", 135, "soft", "light", "mint breeze green fresh"],
  ["baby-blue", "Baby Blue", "#e0eafc #cfdef3", 135, "soft", "light", "baby blue pale sky"],
  ["rose-quartz", "Rose Quartz", "#f4c4f3 #fc67fa", 135, "soft", "light", "rose quartz pink"],
  ["soft-sky", "Soft Sky", "#c9d6ff #e2e2e2", 135, "soft", "light", "soft sky periwinkle"],
  ["void", "Void", "#2c003e #512b58 #2c003e", 135, "moody", "dark", "void plum deep"],
  ["storm-cloud", "Storm Cloud", "#283048 #859398", 135, "moody", "dark", "storm cloud gray slate"],
  ["deep-purple", "Deep Purple", "#360033 #0b8793", 135, "moody", "dark", "deep purple teal"],
  ["twilight", "Twilight", "#0f2027 #203a43 #2c5364", 135, "moody", "dark", "twilight dusk teal"],
  ["grape", "Grape", "#5f0a87 #a4508b", 135, "moody", "dark", "grape purple wine"],
  ["indigo-night", "Indigo Night", "#1e1b4b #312e81 #1e1b4b", 135, "moody", "dark", "indigo night navy"],
  ["mystic", "Mystic", "#757f9a #d7dde8", 135, "moody", "light", "mystic gray silver"],
  ["velvet", "Velvet", "#654ea3 #eaafc8", 135, "moody", "vibrant", "velvet purple pink"],
  ["royal", "Royal", "#141e30 #243b55", 180, "classic", "dark", "royal navy blue"],
  ["charcoal", "Charcoal", "#373b44 #4286f4", 135, "classic", "dark", "charcoal gray blue"],
  ["silver", "Silver", "#bdc3c7 #2c3e50", 180, "classic", "light", "silver gray steel"],
  ["ocean-classic", "Ocean Classic", "#2193b0 #6dd5ed", 135, "classic", "vibrant", "ocean blue sky"],
  ["sunset-classic", "Sunset Classic", "#ff512f #dd2476", 135, "classic", "vibrant", "sunset red pink"],
  ["emerald", "Emerald", "#11998e #38ef7d", 135, "classic", "vibrant", "emerald green jade"],
  ["purple-haze", "Purple Haze", "#7f00ff #e100ff", 135, "classic", "vibrant", "purple haze violet magenta"],
  ["slate", "Slate", "#4b6cb7 #182848", 135, "classic", "dark", "slate blue navy"],
];

export const GRADIENTS: readonly Gradient[] = ROWS.map(([id, name, colors, angle, categoryId, mood, tags]) => ({
  id,
  name,
  colors: colors.split(" "),
  direction: "linear",
  angle,
  categoryId,
  tags: tags.split(" "),
  mood,
}));

export const DEFAULT_GRADIENT: Gradient = GRADIENTS[0];

export function getGradientById(id: string): Gradient | undefined {
  return GRADIENTS.find((g) => g.id === id);
}

/** The swatch's CSS text. CSS measures angles from "up", clockwise; the canvas from "right", so CSS = canvas + 90. */
export function gradientCss(g: Pick<Gradient, "colors" | "direction" | "angle">): string {
  if (g.direction === "radial") return `radial-gradient(circle, ${g.colors.join(", ")})`;
  return `linear-gradient(${(g.angle ?? 0) + 90}deg, ${g.colors.join(", ")})`;
}
