import { useTranslation } from "react-i18next";
import { useBackgroundStore } from "../background/backgroundStore";
import { pageGradients, randomGradient, searchGradients } from "../background/catalogue";
import { GRADIENT_CATEGORIES, GRADIENTS, gradientCss, type Gradient } from "../background/gradients";
import { Chips, EmptyNote, HeartButton, PrimaryTabs, SearchField, usePrimaryTab } from "./BrowseTabs";

export function GradientTab() {
  const { t } = useTranslation("sidebar");
  const bg = useBackgroundStore();
  const [tab, setTab] = usePrimaryTab("gradient-primary-tab");
  const swatches = (list: Gradient[]) => (
    <div className="flex flex-wrap gap-1.5">
      {list.map((g) => (
        <button
          key={g.id}
          type="button"
          title={g.name}
          data-gradient={g.id}
          className={`relative h-8 w-8 rounded-md ${bg.type === "gradient" && bg.gradient?.id === g.id ? "outline outline-2 outline-sky-500" : ""}`}
          style={{ background: gradientCss(g) }}
          onClick={() => bg.setGradient(g)}
        >
          <HeartButton on={bg.favoriteGradients.includes(g.id)} onToggle={() => bg.toggleFavoriteGradient(g.id)} />
        </button>
      ))}
    </div>
  );
  const favourites = GRADIENTS.filter((g) => bg.favoriteGradients.includes(g.id));
  const searching = bg.gradientSearchQuery.trim().length > 0;
  const page = searching ? searchGradients(bg.gradientSearchQuery, bg.gradientPage) : pageGradients(bg.gradientCategory, bg.gradientPage);

  return (
    <div className="flex flex-col gap-2">
      <SearchField value={bg.gradientSearchQuery} onCommit={bg.setGradientSearchQuery} placeholder={t("searchGradients")} />
      <PrimaryTabs tab={tab} onTab={setTab} />
      {tab === "favorites" &&
        (favourites.length ? (
          <>
            <button type="button" className="text-xs underline" onClick={() => bg.setGradient(favourites[Math.floor(Math.random() * favourites.length)])}>
              {t("applyRandomFavorite")}
            </button>
            {swatches(favourites)}
          </>
        ) : (
          <EmptyNote title={t("noFavoritesYet")} hint={t("heartGradientsToAdd")} />
        ))}
      {tab === "recent" &&
        (bg.getRecentGradients().length ? (
          <>
            <button type="button" className="text-xs underline" onClick={bg.clearRecentGradients}>{t("clearHistory")}</button>
            {swatches(bg.getRecentGradients())}
          </>
        ) : (
          <EmptyNote title={t("noRecentGradients")} hint={t("recentGradientsWillAppear")} />
        ))}
      {tab === "browse" && (
        <>
          <Chips items={GRADIENT_CATEGORIES.map((c) => ({ id: c.id, label: `${c.icon} ${c.id === "all" ? t("all") : c.name}` }))} value={bg.gradientCategory} onPick={bg.setGradientCategory} />
          <button type="button" className="text-xs underline" onClick={() => bg.setGradient(randomGradient(bg.gradientCategory))}>{t("pickRandomGradient")}</button>
          {page.items.length ? swatches(page.items) : (
            <div className="py-4 text-center text-xs">
              <div>{t("noGradientsFoundFor", { query: bg.gradientSearchQuery })}</div>
              <button type="button" className="mt-1 underline" onClick={() => bg.setGradientSearchQuery("")}>{t("clearSearch")}</button>
            </div>
          )}
          {page.hasMore && (
            <button type="button" className="text-xs underline" onClick={bg.loadMoreGradients}>
              {t("loadMoreWithCount", { count: page.total - page.items.length })}
            </button>
          )}
        </>
      )}
    </div>
  );
}
