import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useBackgroundStore } from "../background/backgroundStore";
import { pageWallpapers, randomWallpaper, searchWallpapers } from "../background/catalogue";
import { WALLPAPER_CATEGORIES, WALLPAPERS, wallpaperPlaceholder, type Wallpaper } from "../background/wallpapers";
import { readTextKey, writeKey } from "../../lib/safeStorage";
import { Chips, EmptyNote, HeartButton, PrimaryTabs, RelativeTimeLabel, SearchField, usePrimaryTab } from "./BrowseTabs";
import { prefersDark } from "./theme";

const DARK_HINT_KEY = "quorvane-dark-wallpaper-suggestion-dismissed";

function Thumbnail({ w, active, onPick }: { w: Wallpaper; active: boolean; onPick: () => void }) {
  const bg = useBackgroundStore();
  const [state, setState] = useState<"loading" | "loaded" | "failed">(w.thumbnailUrl ? "loading" : "failed");
  return (
    <button type="button" title={w.name} onClick={onPick} className={`relative aspect-video overflow-hidden rounded-md ${active ? "outline outline-2 outline-sky-500" : ""}`} style={{ background: wallpaperPlaceholder(w) }}>
      {w.thumbnailUrl && state !== "failed" && (
        <img src={w.thumbnailUrl} alt="" loading="lazy" crossOrigin="anonymous" className={`h-full w-full object-cover transition-opacity ${state === "loaded" ? "opacity-100" : "opacity-0"}`} onLoad={() => setState("loaded")} onError={() => setState("failed")} />
      )}
      <HeartButton on={bg.favorites.includes(w.id)} onToggle={() => bg.toggleFavorite(w.id)} />
    </button>
  );
}

export function WallpaperTab() {
  const { t } = useTranslation("sidebar");
  const bg = useBackgroundStore();
  const [tab, setTab] = usePrimaryTab("wallpaper-primary-tab");
  const [hintDismissed, setHintDismissed] = useState(() => readTextKey(DARK_HINT_KEY) === "true");
  const pick = (w: Wallpaper) => bg.setWallpaper(w);
  const grid = (list: Wallpaper[]) => (
    <div className="grid grid-cols-3 gap-1.5">
      {list.map((w) => (
        <Thumbnail key={w.id} w={w} active={bg.type === "wallpaper" && bg.wallpaper?.id === w.id} onPick={() => pick(w)} />
      ))}
    </div>
  );
  const favourites = WALLPAPERS.filter((w) => bg.favorites.includes(w.id));
  const searching = bg.searchQuery.trim().length > 0;
  const page = pageWallpapers(bg.wallpaperCategory, bg.currentPage);
  const hits = searching ? searchWallpapers(bg.searchQuery, bg.wallpaperCategory) : page.items;
  const showHint = prefersDark() && !hintDismissed && bg.wallpaperCategory !== "dark";

  return (
    <div className="flex flex-col gap-2">
      <SearchField value={bg.searchQuery} onCommit={bg.setSearchQuery} placeholder={t("searchWallpapers")} />
      <PrimaryTabs tab={tab} onTab={setTab} />
      {tab === "favorites" && (
        <>
          {favourites.length > 0 && (
            <button type="button" className="text-xs underline" onClick={() => pick(favourites[Math.floor(Math.random() * favourites.length)])}>
              {t("applyRandomFavorite")}
            </button>
          )}
          {favourites.length ? grid(favourites) : <EmptyNote title={t("noFavoritesYet")} hint={t("heartWallpapersToAdd")} />}
        </>
      )}
      {tab === "recent" && (
        <>
          {bg.recentWallpapers.length > 0 && (
            <button type="button" className="text-xs underline" onClick={bg.clearRecents}>
              {t("clearHistory")}
            </button>
          )}
          {bg.getRecentWallpapers().length ? (
            <div className="grid grid-cols-3 gap-1.5">
              {bg.getRecentWallpapers().map((w) => (
                <div key={w.id} className="flex flex-col">
                  <Thumbnail w={w} active={bg.wallpaper?.id === w.id} onPick={() => pick(w)} />
                  <RelativeTimeLabel timestamp={bg.recentWallpapers.find((e) => e.id === w.id)!.timestamp} />
                </div>
              ))}
            </div>
          ) : (
            <EmptyNote title={t("noRecentWallpapers")} hint={t("recentWallpapersWillAppear")} />
          )}
        </>
      )}
      {tab === "browse" && (
        <>
          <Chips items={[{ id: "all", label: t("all") }, ...WALLPAPER_CATEGORIES.map((c) => ({ id: c.id, label: c.name }))]} value={bg.wallpaperCategory} onPick={bg.setWallpaperCategory} />
          {showHint && (
            <div className="flex items-center justify-between rounded-md bg-black/5 px-2 py-1 text-xs dark:bg-white/10">
              <button type="button" onClick={() => bg.setWallpaperCategory("dark")}>{t("tryDarkModeWallpapers")}</button>
              <button type="button" aria-label={t("dismiss")} onClick={() => { writeKey(DARK_HINT_KEY, "true"); setHintDismissed(true); }}>×</button>
            </div>
          )}
          <button type="button" className="text-xs underline" onClick={() => pick(randomWallpaper())}>
            {t("pickRandomWallpaper")}
          </button>
          {hits.length ? grid(hits) : (
            <div className="py-4 text-center text-xs">
              <div>{t("noWallpapersFoundFor", { query: bg.searchQuery })}</div>
              <button type="button" className="mt-1 underline" onClick={() => bg.setSearchQuery("")}>{t("clearSearch")}</button>
            </div>
          )}
          {!searching && page.hasMore && (
            <button type="button" className="text-xs underline" onClick={bg.loadMore}>
              {t("loadMoreWithCount", { count: page.total - page.items.length })}
            </button>
          )}
        </>
      )}
    </div>
  );
}
