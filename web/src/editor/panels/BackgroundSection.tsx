import { useState } from "react";
import { useTranslation } from "react-i18next";
import { ColorPicker, SliderField } from "../../ui";
import { isHexColor } from "../../ui/color";
import { useBackgroundStore } from "../background/backgroundStore";
import { BORDER_COLOR_PRESETS } from "../background/catalogue";
import type { BackgroundTab } from "../background/backgroundSettings";
import { useImageStore } from "../image/imageStore";
import { PresetStrip } from "./PresetStrip";
import { GradientTab } from "./GradientTab";
import { WallpaperTab } from "./WallpaperTab";
import { ColorTab, ImageTab } from "./ColorAndImageTabs";

const TABS: BackgroundTab[] = ["wallpaper", "gradient", "color", "image"];

function BorderColor() {
  const { t } = useTranslation("sidebar");
  const bg = useBackgroundStore();
  const [open, setOpen] = useState(false);
  const [draft, setDraft] = useState(bg.borderColor);
  return (
    <div className="relative">
      <button type="button" aria-label={t("pickBorderColor")} className="h-6 w-6 rounded border border-black/20" style={{ background: bg.borderColor }} onClick={() => { setDraft(bg.borderColor); setOpen((o) => !o); }} />
      {open && (
        <div data-panel-portal="" className="absolute right-0 z-40 mt-1 w-60 rounded-lg bg-white p-2 shadow-lg dark:bg-gray-800">
          <ColorPicker color={draft} onChange={(c) => { setDraft(c); bg.setBorderColor(c); }} />
          <div className="mt-2 flex flex-wrap gap-1">
            {[...BORDER_COLOR_PRESETS, ...bg.recentBorderColors].map((c, i) => (
              <button key={`${c}-${i}`} type="button" title={c} className="h-5 w-5 rounded border border-black/10" style={{ background: c }} onClick={() => { setDraft(c); bg.setBorderColor(c, true); }} />
            ))}
          </div>
          <button type="button" className="mt-2 w-full rounded bg-sky-500 py-1 text-xs text-white" onClick={() => { if (isHexColor(draft) && /^#[0-9a-f]{6}$/i.test(draft)) bg.setBorderColor(draft, true); setOpen(false); }}>
            OK
          </button>
        </div>
      )}
    </div>
  );
}

/** The background part of the edit panel: presets, kinds, and the frame around the screenshot. */
export function BackgroundSection() {
  const { t } = useTranslation("sidebar");
  const bg = useBackgroundStore();
  const [collapsed, setCollapsed] = useState(false);
  const fit = () => useImageStore.getState().fitToView();
  const tabLabels: Record<BackgroundTab, string> = { wallpaper: t("wallpaper"), gradient: t("gradient"), color: t("common:color"), image: t("image") };
  const transparent = bg.type === "transparent";

  return (
    <section className="flex flex-col gap-3" data-background-section="">
      <button type="button" className="flex items-center justify-between text-sm font-medium" aria-expanded={!collapsed} onClick={() => setCollapsed((c) => !c)}>
        {t("background")}
        <span aria-hidden>{collapsed ? "▸" : "▾"}</span>
      </button>
      {!collapsed && (
        <>
          <PresetStrip />
          <label className="flex items-center justify-between text-xs">
            {t("noBackground")}
            <input type="checkbox" role="switch" checked={transparent} onChange={(e) => { bg.setNoBackground(e.target.checked); fit(); }} />
          </label>
          <div className="flex gap-1" role="tablist">
            {TABS.map((tab) => (
              <button key={tab} type="button" role="tab" aria-selected={bg.activeTab === tab} className={`flex-1 rounded px-1 py-1 text-xs ${bg.activeTab === tab ? "bg-black/10 dark:bg-white/15" : ""}`} onClick={() => bg.setActiveTab(tab)}>
                {tabLabels[tab]}
              </button>
            ))}
          </div>
          {bg.activeTab === "wallpaper" && <WallpaperTab />}
          {bg.activeTab === "gradient" && <GradientTab />}
          {bg.activeTab === "color" && <ColorTab />}
          {bg.activeTab === "image" && <ImageTab />}
          <SliderField label={t("blur")} value={Math.min(bg.blurAmount, 100)} min={0} max={100} onChange={bg.setBlurAmount} />
          <SliderField label={t("shadow")} value={bg.shadowBlur} min={0} max={500} onChange={bg.setShadowBlur} />
          <SliderField label={t("radius")} value={bg.cornerRadius} min={0} max={100} onChange={bg.setCornerRadius} />
          <SliderField label={t("padding")} value={bg.paddingPercent} min={0} max={50} unit="%" onChange={(v) => { bg.setPaddingPercent(v); fit(); }} />
          {bg.paddingPercent > 0 && (
            <label className="flex items-center justify-between text-xs">
              {t("autoBalance")}
              <input type="checkbox" role="switch" checked={bg.autoBalance} onChange={(e) => bg.setAutoBalance(e.target.checked)} />
            </label>
          )}
          <SliderField label={t("backgroundRadius")} value={bg.backgroundCornerRadius} min={0} max={100} onChange={bg.setBackgroundCornerRadius} />
          <div className="flex items-center justify-between text-xs">
            {t("border")}
            <BorderColor />
          </div>
          <SliderField label={t("width")} value={bg.borderWidth} min={0} max={50} onChange={(v) => { bg.setBorderWidth(v); fit(); }} />
          <SliderField label={t("opacity")} value={bg.borderOpacity} min={0} max={100} unit="%" onChange={bg.setBorderOpacity} />
        </>
      )}
    </section>
  );
}
