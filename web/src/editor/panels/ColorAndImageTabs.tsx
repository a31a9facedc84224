import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useBackgroundStore } from "../background/backgroundStore";
import { SOLID_COLORS } from "../background/catalogue";

export function ColorTab() {
  const { t } = useTranslation("sidebar");
  const bg = useBackgroundStore();
  const swatch = (active: boolean) => `h-8 w-8 rounded-md border border-black/10 ${active ? "outline outline-2 outline-sky-500" : ""}`;
  return (
    <div className="flex flex-col gap-2">
      <button type="button" className="flex items-center gap-2 text-xs" title={t("autoColorFromScreenshot")} onClick={bg.setAuto}>
        <span className={swatch(bg.type === "auto")} style={{ background: bg.autoColor ?? "#808080" }} />
        {t("autoFromScreenshot")}
      </button>
      <div className="text-xs opacity-70">{t("solidColors")}</div>
      <div className="flex flex-wrap gap-1.5">
        {SOLID_COLORS.map((c) => (
          <button key={c.value} type="button" title={c.name} className={swatch(bg.type === "solid" && bg.solidColor.toLowerCase() === c.value)} style={{ background: c.value }} onClick={() => bg.setSolidColor(c.value)} />
        ))}
        <button
          type="button"
          title={t("transparent")}
          className={swatch(bg.type === "transparent")}
          style={{ background: "repeating-conic-gradient(#cccccc 0 25%, #ffffff 0 50%) 0 0 / 10px 10px" }}
          onClick={() => bg.setNoBackground(true)}
        />
        <label className={`${swatch(false)} relative overflow-hidden`} title={t("customColor")}>
          <input type="color" className="absolute inset-0 h-full w-full cursor-pointer opacity-0" value={bg.solidColor} onChange={(e) => bg.setSolidColor(e.target.value)} />
          <span className="block h-full w-full" style={{ background: "conic-gradient(red, yellow, lime, aqua, blue, magenta, red)" }} />
        </label>
      </div>
    </div>
  );
}

export function ImageTab() {
  const { t } = useTranslation("sidebar");
  const bg = useBackgroundStore();
  const input = useRef<HTMLInputElement>(null);
  const [over, setOver] = useState(false);
  const take = (file: File | undefined) => {
    if (!file || !file.type.startsWith("image/")) return;
    void bg.setCustomImage(URL.createObjectURL(file), file);
  };
  return (
    <div className="flex flex-col gap-2">
      <button
        type="button"
        className={`flex h-24 items-center justify-center overflow-hidden rounded-md border-2 border-dashed text-xs ${over ? "border-sky-500" : "border-black/20 dark:border-white/20"}`}
        onClick={() => input.current?.click()}
        onDragOver={(e) => {
          e.preventDefault();
          setOver(true);
        }}
        onDragLeave={() => setOver(false)}
        onDrop={(e) => {
          e.preventDefault();
          setOver(false);
          take(e.dataTransfer.files[0]);
        }}
      >
        {bg.type === "image" && bg.customImageUrl ? (
          <img src={bg.customImageUrl} alt={t("backgroundImage")} title={t("clickToChangeImage")} className="h-full w-full object-cover" />
        ) : (
          t("clickToSelectOrDropImage")
        )}
      </button>
      <input ref={input} type="file" accept="image/*" hidden onChange={(e) => take(e.target.files?.[0])} />
      {bg.customImageUrl && (
        <button type="button" className="text-xs underline" onClick={bg.clearCustomImage}>{t("removeBackgroundImage")}</button>
      )}
      {bg.imageLibrary.length > 0 && (
        <>
          <div className="flex items-center justify-between text-xs">
            <span>{t("recentImages")}</span>
            <button type="button" className="underline" onClick={() => void bg.clearLibrary()}>{t("clearAll")}</button>
          </div>
          <div className="grid grid-cols-4 gap-1.5">
            {bg.imageLibrary.map((e) => (
              <div key={e.id} className={`relative aspect-square overflow-hidden rounded-md ${bg.selectedImageId === e.id ? "outline outline-2 outline-sky-500" : ""}`}>
                <button type="button" className="h-full w-full" onClick={() => void bg.selectFromLibrary(e.id)}>
                  <img src={e.thumbnail} alt="" className="h-full w-full object-cover" />
                </button>
                <button type="button" aria-label={t("remove")} className="absolute right-0.5 top-0.5 rounded-full bg-black/50 px-1 text-[10px] text-white" onClick={() => void bg.removeFromLibrary(e.id)}>
                  ×
                </button>
              </div>
            ))}
          </div>
        </>
      )}
    </div>
  );
}
