import { create } from "zustand";
import { persist } from "zustand/middleware";
import { paddingPx, resolveLayout, type Insets } from "../layout/canvasLayout";
import { readJsonKey, readTextKey, safeJsonStorage, writeKey } from "../../lib/safeStorage";
import {
  BACKGROUND_SETTINGS_KEY,
  DEFAULT_APPEARANCE,
  PERSISTED_BACKGROUND_KEYS,
  RANGES,
  mergeBackgroundSettings,
  type BackgroundAppearance,
  type BackgroundTab,
  type PersistedBackground,
} from "./backgroundSettings";
import { DEFAULT_GRADIENT, GRADIENTS, type Gradient } from "./gradients";
import { clearImages, getAllImages, getImage, newImageId, pruneImages, putImage, removeImage, LIBRARY_LIMIT } from "./imageDb";
import { blobToDataUrl, dataUrlToBlob, makeThumbnail, sniffImageType } from "./imageFiles";
import { WALLPAPERS, type Wallpaper } from "./wallpapers";
import type { BeautifyPreset } from "../presets/beautifyPresets";

export interface RecentEntry {
  id: string;
  timestamp: number;
}

export interface LibraryEntry {
  id: string;
  thumbnail: string;
  timestamp: number;
}

/** What "No background" put aside, to give back when it is switched off. */
export interface KeptBackground {
  type: BackgroundAppearance["type"];
  gradient: Gradient | null;
  solidColor: string;
  wallpaper: Wallpaper | null;
  customImageBytes: Uint8Array | Blob | null;
  selectedImageId: string | null;
  paddingPercent: number;
  cornerRadius: number;
  shadowBlur: number;
  borderWidth: number;
  borderOpacity: number;
  backgroundCornerRadius: number;
}

export interface BackgroundFields extends BackgroundAppearance {
  customImageUrl: string | null;
  customImageBytes: Uint8Array | Blob | null;
  autoColor: string | null;
  paddingInsets: Insets | null;
  recentBorderColors: string[];
  imageLibrary: LibraryEntry[];
  activeTab: BackgroundTab;
  recentWallpapers: RecentEntry[];
  favorites: string[];
  wallpaperCategory: string;
  searchQuery: string;
  currentPage: number;
  favoriteGradients: string[];
  recentGradients: RecentEntry[];
  gradientCategory: string;
  gradientSearchQuery: string;
  gradientPage: number;
  keptBackground: KeptBackground | null;
}

type Setter = (v: number) => void;

export interface BackgroundActions {
  setGradient: (g: Gradient) => void;
  setSolidColor: (c: string) => void;
  setTransparent: () => void;
  setAuto: () => void;
  setAutoColor: (c: string | null) => void;
  setWallpaper: (w: Wallpaper) => void;
  applyPreset: (p: BeautifyPreset) => void;
  setCustomImage: (url: string, bytes?: Uint8Array | Blob) => Promise<void>;
  clearCustomImage: () => void;
  setBlurAmount: Setter;
  setShadowBlur: Setter;
  setCornerRadius: Setter;
  setBackgroundCornerRadius: Setter;
  setPaddingPercent: Setter;
  setBorderWidth: Setter;
  setBorderOpacity: Setter;
  setBorderColor: (c: string, remember?: boolean) => void;
  setAutoBalance: (on: boolean) => void;
  setPaddingInsets: (insets: Insets | null) => void;
  resolveCanvasLayout: (w: number, h: number) => Insets;
  getPaddingPx: (w: number, h: number) => number;
  addToRecent: (id: string) => void;
  clearRecents: () => void;
  getRecentWallpapers: () => Wallpaper[];
  toggleFavorite: (id: string) => void;
  isFavorite: (id: string) => boolean;
  setSearchQuery: (q: string) => void;
  loadMore: () => void;
  resetPage: () => void;
  setWallpaperCategory: (c: string) => void;
  toggleFavoriteGradient: (id: string) => void;
  isFavoriteGradient: (id: string) => boolean;
  addToRecentGradients: (id: string) => void;
  clearRecentGradients: () => void;
  getRecentGradients: () => Gradient[];
  setGradientCategory: (c: string) => void;
  setGradientSearchQuery: (q: string) => void;
  loadMoreGradients: () => void;
  resetGradientPage: () => void;
  setActiveTab: (tab: BackgroundTab) => void;
  loadLibrary: () => Promise<void>;
  addToLibrary: (dataUrl: string, thumbnail: string) => Promise<void>;
  removeFromLibrary: (id: string) => Promise<void>;
  selectFromLibrary: (id: string) => Promise<void>;
  clearLibrary: () => Promise<void>;
  /** "No background": on keeps the current look aside and clears it; off gives it back. */
  setNoBackground: (on: boolean) => void;
  reset: () => void;
}

export type BackgroundState = BackgroundFields & BackgroundActions;

const KEYS = {
  wallpaperRecents: "wallpaper-recents",
  wallpaperFavorites: "wallpaper-favorites",
  wallpaperCategory: "wallpaper-category",
  gradientFavorites: "gradient-favorites",
  gradientRecents: "gradient-recents",
  gradientCategory: "gradient-category",
} as const;
const MAX_RECENTS = 30;

const isStringList = (v: unknown): v is string[] => Array.isArray(v) && v.every((x) => typeof x === "string");
const isRecentList = (v: unknown): v is RecentEntry[] =>
  Array.isArray(v) && v.every((x) => x && typeof x === "object" && typeof x.id === "string" && typeof x.timestamp === "number");

function addRecent(list: RecentEntry[], id: string, key: string): RecentEntry[] {
  const next = [{ id, timestamp: Date.now() }, ...list.filter((e) => e.id !== id)].slice(0, MAX_RECENTS);
  writeKey(key, JSON.stringify(next));
  return next;
}

function toggle(list: string[], id: string, key: string): string[] {
  const next = list.includes(id) ? list.filter((x) => x !== id) : [...list, id];
  writeKey(key, JSON.stringify(next));
  return next;
}

// Object URLs of user images are ours to release when they are replaced.
function release(url: string | null) {
  if (url && url.startsWith("blob:")) URL.revokeObjectURL(url);
}

const clampTo = (key: keyof typeof RANGES, v: number) => {
  const [lo, hi] = RANGES[key];
  return Math.min(hi, Math.max(lo, Number.isFinite(v) ? v : lo));
};

function initialFields(): BackgroundFields {
  return {
    ...DEFAULT_APPEARANCE,
    customImageUrl: null,
    customImageBytes: null,
    autoColor: null,
    paddingInsets: null,
    recentBorderColors: [],
    imageLibrary: [],
    activeTab: "gradient",
    recentWallpapers: readJsonKey(KEYS.wallpaperRecents, [], isRecentList),
    favorites: readJsonKey(KEYS.wallpaperFavorites, [], isStringList),
    wallpaperCategory: readTextKey(KEYS.wallpaperCategory) ?? "all",
    searchQuery: "",
    currentPage: 1,
    favoriteGradients: readJsonKey(KEYS.gradientFavorites, [], isStringList),
    recentGradients: readJsonKey(KEYS.gradientRecents, [], isRecentList),
    gradientCategory: readTextKey(KEYS.gradientCategory) ?? "all",
    gradientSearchQuery: "",
    gradientPage: 1,
    keptBackground: null,
  };
}

export const useBackgroundStore = create<BackgroundState>()(
  persist(
    (set, get) => {
      const numberSetter = (key: keyof typeof RANGES): Setter => (v) => set({ [key]: clampTo(key, v) } as Partial<BackgroundFields>);

      return {
        ...initialFields(),

        setGradient: (g) => {
          set({ type: "gradient", gradient: g });
          get().addToRecentGradients(g.id);
        },
        setSolidColor: (c) => set({ type: "solid", solidColor: c }),
        setTransparent: () => set({ type: "transparent" }),
        setAuto: () => set({ type: "auto" }),
        setAutoColor: (c) => set({ autoColor: c }),
        setWallpaper: (w) => {
          set({ type: "wallpaper", wallpaper: w });
          get().addToRecent(w.id);
        },
        applyPreset: (p) => {
          const autoBalance = p.autoBalance ?? false;
          set((s) => ({
            type: p.type,
            gradient: p.type === "gradient" ? (p.gradient ?? GRADIENTS[0]) : null,
            solidColor: p.solidColor ?? s.solidColor ?? "#ffffff",
            paddingPercent: p.paddingPercent,
            shadowBlur: p.shadowBlur,
            cornerRadius: p.cornerRadius,
            backgroundCornerRadius: p.backgroundCornerRadius,
            blurAmount: p.blurAmount,
            borderWidth: p.borderWidth,
            borderColor: p.borderColor,
            borderOpacity: p.borderOpacity,
            autoBalance,
            paddingInsets: autoBalance ? s.paddingInsets : null,
          }));
          if (p.type === "gradient") get().addToRecentGradients((p.gradient ?? GRADIENTS[0]).id);
        },
        setCustomImage: async (url, bytes) => {
          const previous = get().customImageUrl;
          if (previous !== url) release(previous);
          set({ type: "image", customImageUrl: url, customImageBytes: bytes ?? null });
          if (!bytes) return;
          try {
            const blob = bytes instanceof Blob ? bytes : new Blob([bytes as BlobPart], { type: sniffImageType(bytes) });
            const typed = blob.type ? blob : new Blob([blob], { type: "image/png" });
            const dataUrl = await blobToDataUrl(typed);
            const thumbnail = await makeThumbnail(dataUrl, 150);
            await get().addToLibrary(dataUrl, thumbnail);
          } catch (error) {
            console.error("Failed to add image to library:", error);
          }
        },
        clearCustomImage: () => {
          release(get().customImageUrl);
          set((s) => ({
            customImageUrl: null,
            customImageBytes: null,
            type: s.type === "image" ? "gradient" : s.type,
            gradient: s.type === "image" ? (s.gradient ?? DEFAULT_GRADIENT) : s.gradient,
          }));
        },
        setBlurAmount: numberSetter("blurAmount"),
        setShadowBlur: numberSetter("shadowBlur"),
        setCornerRadius: numberSetter("cornerRadius"),
        setBackgroundCornerRadius: numberSetter("backgroundCornerRadius"),
        setPaddingPercent: numberSetter("paddingPercent"),
        setBorderWidth: numberSetter("borderWidth"),
        setBorderOpacity: numberSetter("borderOpacity"),
        setBorderColor: (c, remember = false) =>
          set((s) => ({
            borderColor: c,
            recentBorderColors: remember
              ? [c, ...s.recentBorderColors.filter((x) => x.toLowerCase() !== c.toLowerCase())].slice(0, 8)
              : s.recentBorderColors,
          })),
        setAutoBalance: (on) => set(on ? { autoBalance: true } : { autoBalance: false, paddingInsets: null }),
        setPaddingInsets: (insets) => set({ paddingInsets: insets }),
        resolveCanvasLayout: (w, h) => resolveLayout(get(), w, h),
        getPaddingPx: (w, h) => paddingPx(get(), w, h),

        addToRecent: (id) => set((s) => ({ recentWallpapers: addRecent(s.recentWallpapers, id, KEYS.wallpaperRecents) })),
        clearRecents: () => {
          writeKey(KEYS.wallpaperRecents, null);
          set({ recentWallpapers: [] });
        },
        getRecentWallpapers: () =>
          get()
            .recentWallpapers.map((e) => WALLPAPERS.find((w) => w.id === e.id))
            .filter((w): w is Wallpaper => !!w),
        toggleFavorite: (id) => set((s) => ({ favorites: toggle(s.favorites, id, KEYS.wallpaperFavorites) })),
        isFavorite: (id) => get().favorites.includes(id),
        setSearchQuery: (q) => set({ searchQuery: q, currentPage: 1 }),
        loadMore: () => set((s) => ({ currentPage: s.currentPage + 1 })),
        resetPage: () => set({ currentPage: 1 }),
        setWallpaperCategory: (c) => {
          writeKey(KEYS.wallpaperCategory, c);
          set({ wallpaperCategory: c, currentPage: 1 });
        },
        toggleFavoriteGradient: (id) => set((s) => ({ favoriteGradients: toggle(s.favoriteGradients, id, KEYS.gradientFavorites) })),
        isFavoriteGradient: (id) => get().favoriteGradients.includes(id),
        addToRecentGradients: (id) => set((s) => ({ recentGradients: addRecent(s.recentGradients, id, KEYS.gradientRecents) })),
        clearRecentGradients: () => {
          writeKey(KEYS.gradientRecents, null);
          set({ recentGradients: [] });
        },
        getRecentGradients: () =>
          get()
            .recentGradients.map((e) => GRADIENTS.find((g) => g.id === e.id))
            .filter((g): g is Gradient => !!g),
        setGradientCategory: (c) => {
          writeKey(KEYS.gradientCategory, c);
          set({ gradientCategory: c, gradientPage: 1 });
        },
        setGradientSearchQuery: (q) => set({ gradientSearchQuery: q, gradientPage: 1 }),
        loadMoreGradients: () => set((s) => ({ gradientPage: s.gradientPage + 1 })),
        resetGradientPage: () => set({ gradientPage: 1 }),
        setActiveTab: (activeTab) => set({ activeTab }),

        loadLibrary: async () => {
          try {
            const records = await getAllImages();
            set({ imageLibrary: records.map(({ id, thumbnail, timestamp }) => ({ id, thumbnail, timestamp })) });
            const { type, selectedImageId } = get();
            if (type !== "image" || !selectedImageId) return;
            const record = records.find((r) => r.id === selectedImageId);
            if (record) {
              release(get().customImageUrl);
              set({ customImageUrl: URL.createObjectURL(dataUrlToBlob(record.dataUrl)) });
            } else {
              set((s) => ({ type: "gradient", selectedImageId: null, gradient: s.gradient ?? DEFAULT_GRADIENT }));
            }
          } catch (error) {
            console.error("Failed to load image library:", error);
          }
        },
        addToLibrary: async (dataUrl, thumbnail) => {
          const record = { id: newImageId(), dataUrl, thumbnail, timestamp: Date.now() };
          try {
            await putImage(record);
            const kept = await pruneImages(LIBRARY_LIMIT);
            const ids = new Set(kept.map((r) => r.id));
            set((s) => ({
              imageLibrary: [{ id: record.id, thumbnail, timestamp: record.timestamp }, ...s.imageLibrary.filter((e) => e.id !== record.id && ids.has(e.id))].slice(0, LIBRARY_LIMIT),
              selectedImageId: record.id,
            }));
          } catch (error) {
            console.error("Failed to add image to library:", error);
          }
        },
        removeFromLibrary: async (id) => {
          try {
            await removeImage(id);
            set((s) => ({ imageLibrary: s.imageLibrary.filter((e) => e.id !== id) }));
          } catch (error) {
            console.error("Failed to remove image:", error);
          }
        },
        selectFromLibrary: async (id) => {
          try {
            const record = await getImage(id);
            if (!record) return;
            release(get().customImageUrl);
            const url = URL.createObjectURL(dataUrlToBlob(record.dataUrl));
            set({ type: "image", customImageUrl: url, customImageBytes: null, selectedImageId: id });
          } catch (error) {
            console.error("Failed to select image:", error);
          }
        },
        clearLibrary: async () => {
          try {
            await clearImages();
            set({ imageLibrary: [] });
          } catch (error) {
            console.error("Failed to clear library:", error);
          }
        },

        setNoBackground: (on) => {
          const s = get();
          if (on) {
            if (s.type === "transparent") return;
            set({
              keptBackground: {
                type: s.type,
                gradient: s.gradient,
                solidColor: s.solidColor,
                wallpaper: s.wallpaper,
                customImageBytes: s.customImageBytes,
                selectedImageId: s.selectedImageId,
                paddingPercent: s.paddingPercent,
                cornerRadius: s.cornerRadius,
                shadowBlur: s.shadowBlur,
                borderWidth: s.borderWidth,
                borderOpacity: s.borderOpacity,
                backgroundCornerRadius: s.backgroundCornerRadius,
              },
              type: "transparent",
              paddingPercent: 0,
              cornerRadius: 0,
              shadowBlur: 0,
              borderWidth: 0,
              borderOpacity: 0,
              backgroundCornerRadius: 0,
            });
            return;
          }
          const kept = s.keptBackground;
          if (!kept) {
            if (s.type === "transparent") set({ type: "gradient", gradient: s.gradient ?? DEFAULT_GRADIENT });
            return;
          }
          const numbers = {
            paddingPercent: kept.paddingPercent,
            cornerRadius: kept.cornerRadius,
            shadowBlur: kept.shadowBlur,
            borderWidth: kept.borderWidth,
            borderOpacity: kept.borderOpacity,
            backgroundCornerRadius: kept.backgroundCornerRadius,
            keptBackground: null,
          };
          const gradient = kept.gradient ?? DEFAULT_GRADIENT;
          switch (kept.type) {
            case "solid":
              set({ ...numbers, type: "solid", solidColor: kept.solidColor });
              return;
            case "auto":
              set({ ...numbers, type: "auto" });
              return;
            case "wallpaper":
              set(kept.wallpaper ? { ...numbers, type: "wallpaper", wallpaper: kept.wallpaper } : { ...numbers, type: "gradient", gradient });
              return;
            case "image":
              set(numbers);
              if (kept.selectedImageId && s.imageLibrary.some((e) => e.id === kept.selectedImageId)) {
                void get().selectFromLibrary(kept.selectedImageId);
              } else if (kept.customImageBytes) {
                const blob = kept.customImageBytes instanceof Blob ? kept.customImageBytes : new Blob([kept.customImageBytes as BlobPart], { type: sniffImageType(kept.customImageBytes) });
                release(get().customImageUrl);
                set({ type: "image", customImageUrl: URL.createObjectURL(blob), customImageBytes: kept.customImageBytes });
              } else {
                set({ type: "gradient", gradient });
              }
              return;
            default:
              set({ ...numbers, type: "gradient", gradient });
          }
        },

        reset: () => {
          release(get().customImageUrl);
          set({ ...DEFAULT_APPEARANCE, wallpaper: WALLPAPERS[0], customImageUrl: null, customImageBytes: null, paddingInsets: null, keptBackground: null });
        },
      };
    },
    {
      name: BACKGROUND_SETTINGS_KEY,
      storage: safeJsonStorage<PersistedBackground>(),
      partialize: (s): PersistedBackground =>
        Object.fromEntries(PERSISTED_BACKGROUND_KEYS.map((k) => [k, s[k]])) as unknown as PersistedBackground,
      merge: (stored, current) => mergeBackgroundSettings(stored, current),
    },
  ),
);
