// The Export panel's watermark section: every watermark setting, folded
// under its header. Controls lock while an export runs.
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { ColorPicker, SliderField, classNames } from "../../ui";
import { FontOptionItems } from "../chrome/FontOptionItems";
import { FONT_OPTIONS } from "../chrome/textOptions";
import { prepareWatermarkImage } from "../watermark/prepareWatermarkImage";
import { useWatermarkStore, type WatermarkPosition } from "../watermark/watermarkStore";

const ACCEPT = "image/png,image/svg+xml,image/jpeg,image/webp";
const ROTATIONS = [-45, -30, 0, 30, 45];
// The 3×3 grid: only the corners and the centre are places a watermark can take.
const GRID: Array<WatermarkPosition | null> = ["top-left", null, "top-right", null, "center", null, "bottom-left", null, "bottom-right"];

/** The font entry for a stored family list: its first family, quotes removed. */
export function watermarkFontId(family: string): string {
  const first = family.split(",")[0].trim().replace(/^["']|["']$/g, "").toLowerCase();
  return (FONT_OPTIONS.find((f) => f.value.toLowerCase() === first) ?? FONT_OPTIONS[0]).id;
}

function Pick({ on, disabled, onClick, children, label }: { on: boolean; disabled: boolean; onClick: () => void; children: React.ReactNode; label?: string }) {
  return (
    <button
      type="button"
      aria-pressed={on}
      aria-label={label}
      disabled={disabled}
      onClick={onClick}
      className={classNames("flex-1 rounded-md px-2 py-1 text-xs transition-colors disabled:opacity-50", on ? "bg-blue-500 text-white" : "bg-white/5 text-gray-300 hover:bg-white/10")}
    >
      {children}
    </button>
  );
}

function PickRow<T extends string>(props: { title: string; value: T; options: Array<[T, string]>; disabled: boolean; onPick: (v: T) => void }) {
  return (
    <div>
      <div className="mb-1 text-xs text-gray-400">{props.title}</div>
      <div className="flex gap-1">
        {props.options.map(([id, text]) => (
          <Pick key={id} on={props.value === id} disabled={props.disabled} onClick={() => props.onPick(id)}>
            {text}
          </Pick>
        ))}
      </div>
    </div>
  );
}

export function WatermarkSection({ disabled }: { disabled: boolean }) {
  const { t } = useTranslation();
  const w = useWatermarkStore();
  const [open, setOpen] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const file = useRef<HTMLInputElement>(null);

  const choose = async (f: File | undefined) => {
    if (!f) return;
    try {
      w.setImageDataUrl(await prepareWatermarkImage(f));
      setError(null);
    } catch (e) {
      setError(e instanceof Error && e.message ? e.message : t("sidebar:watermarkUploadFailed"));
    }
  };

  const label = "mb-1 text-xs text-gray-400";
  return (
    <section className="flex flex-col gap-2" data-testid="watermark-section">
      <button type="button" className="flex items-center justify-between text-xs font-semibold uppercase text-gray-400" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        {t("sidebar:watermark")}
        <span aria-hidden>{open ? "▾" : "▸"}</span>
      </button>
      {open && (
        <fieldset disabled={disabled} className="flex flex-col gap-2">
          <label className="flex items-center justify-between text-xs">
            {t("sidebar:enable")}
            <input type="checkbox" role="switch" checked={w.enabled} onChange={(e) => w.setEnabled(e.target.checked)} />
          </label>
          <PickRow
            title={t("sidebar:watermarkType")}
            value={w.type}
            options={[["text", t("sidebar:text")], ["image", t("sidebar:image")]]}
            disabled={disabled}
            onPick={w.setType}
          />
          <PickRow
            title={t("sidebar:watermarkMode")}
            value={w.mode}
            options={[["single", t("sidebar:single")], ["tile", t("sidebar:tile")]]}
            disabled={disabled}
            onPick={w.setMode}
          />

          {w.type === "text" ? (
            <>
              <input
                aria-label={t("sidebar:text")}
                className="rounded-md border border-white/10 bg-transparent px-2 py-1 text-xs"
                placeholder={t("sidebar:watermarkPlaceholder")}
                value={w.text}
                onChange={(e) => w.setText(e.target.value)}
              />
              <label className="flex flex-col gap-1 text-xs">
                <span className="text-gray-400">{t("common:font")}</span>
                <select
                  className="rounded-md border border-white/10 bg-transparent px-2 py-1"
                  value={watermarkFontId(w.fontFamily)}
                  style={{ fontFamily: w.fontFamily }}
                  onChange={(e) => w.setFontFamily((FONT_OPTIONS.find((f) => f.id === e.target.value) ?? FONT_OPTIONS[0]).value)}
                >
                  <FontOptionItems />
                </select>
              </label>
              <label className="flex items-center justify-between text-xs">
                {t("sidebar:autoSize")}
                <input type="checkbox" checked={w.autoSize} onChange={(e) => w.setAutoSize(e.target.checked)} />
              </label>
              {!w.autoSize && <SliderField label={t("sidebar:fontSize")} value={w.fontSize} min={12} max={150} unit="px" disabled={disabled} onChange={w.setFontSize} />}
              <div>
                <div className={label}>{t("sidebar:watermarkColor")}</div>
                <ColorPicker color={w.color} onChange={w.setColor} />
              </div>
            </>
          ) : (
            <>
              <div className={label}>{t("sidebar:watermarkImage")}</div>
              <button type="button" className="rounded-md bg-white/5 px-2 py-1 text-xs hover:bg-white/10" onClick={() => file.current?.click()}>
                {w.imageDataUrl ? t("sidebar:clickToChangeImage") : t("sidebar:selectWatermarkImage")}
              </button>
              <input ref={file} type="file" accept={ACCEPT} hidden onChange={(e) => void choose(e.target.files?.[0])} />
              {error && (
                <div className="text-xs text-red-400" role="alert">
                  {error}
                </div>
              )}
              {w.imageDataUrl && (
                <>
                  <img src={w.imageDataUrl} alt="" className="max-h-20 self-center object-contain" />
                  <button type="button" className="text-xs text-red-300 underline" onClick={() => w.setImageDataUrl(null)}>
                    {t("sidebar:removeWatermarkImage")}
                  </button>
                </>
              )}
              <SliderField label={t("sidebar:imageScale")} value={Math.round(w.imageScale * 100)} min={10} max={200} unit="%" disabled={disabled} onChange={(v) => w.setImageScale(v / 100)} />
            </>
          )}

          <div>
            <div className={label}>{t("sidebar:rotation")}</div>
            <div className="flex items-center gap-1">
              {ROTATIONS.map((r) => (
                <Pick key={r} on={w.rotation === r} disabled={disabled} onClick={() => w.setRotation(r)}>{`${r}°`}</Pick>
              ))}
              <input
                type="number"
                aria-label={t("sidebar:rotation")}
                min={-180}
                max={180}
                className="w-14 rounded-md border border-white/10 bg-transparent px-1 py-1 text-xs"
                value={w.rotation}
                onChange={(e) => {
                  const n = Number(e.target.value);
                  if (e.target.value.trim() !== "" && Number.isFinite(n)) w.setRotation(n);
                }}
              />
            </div>
          </div>

          {w.mode === "tile" ? (
            <>
              <SliderField label={t("sidebar:tileSpacingX")} value={w.tileSpacingX} min={20} max={300} unit="px" disabled={disabled} onChange={w.setTileSpacingX} />
              <SliderField label={t("sidebar:tileSpacingY")} value={w.tileSpacingY} min={20} max={300} unit="px" disabled={disabled} onChange={w.setTileSpacingY} />
            </>
          ) : (
            <div>
              <div className={label}>{t("sidebar:position")}</div>
              <div className="grid w-24 grid-cols-3 gap-1">
                {GRID.map((p, i) =>
                  p ? (
                    <button
                      key={p}
                      type="button"
                      aria-label={p}
                      aria-pressed={w.position === p && !w.manualPosition}
                      className={classNames("h-6 rounded", w.position === p && !w.manualPosition ? "bg-blue-500" : "bg-white/10 hover:bg-white/20")}
                      onClick={() => w.setPosition(p)}
                    />
                  ) : (
                    <span key={i} className="h-6 rounded bg-white/[0.03]" />
                  ),
                )}
              </div>
            </div>
          )}

          <SliderField label={t("sidebar:opacity")} value={Math.round(w.opacity * 100)} min={0} max={100} unit="%" disabled={disabled} onChange={(v) => w.setOpacity(v / 100)} />

          {w.mode === "single" && (
            <>
              {w.manualPosition && (
                <button type="button" className="self-start text-xs underline" onClick={w.clearManualPosition}>
                  {t("toolbar:resetWatermarkPosition")}
                </button>
              )}
              <SliderField label={t("sidebar:margin")} value={w.margin} min={0} max={100} unit="px" disabled={disabled} onChange={w.setMargin} />
            </>
          )}
        </fieldset>
      )}
    </section>
  );
}
