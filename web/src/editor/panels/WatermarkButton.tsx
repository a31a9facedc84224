import { useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";
import { ColorPicker, SliderField } from "../../ui";
import { useAnnotationStore } from "../document/annotationStore";
import { useWatermarkStore } from "../watermark/watermarkStore";
import { prepareWatermarkImage } from "../watermark/prepareWatermarkImage";

const ACCEPT = "image/png,image/svg+xml,image/jpeg,image/webp";

function Choice<T extends string>({ value, options, onPick }: { value: T; options: { id: T; label: string }[]; onPick: (v: T) => void }) {
  return (
    <div className="flex gap-1">
      {options.map((o) => (
        <button key={o.id} type="button" aria-pressed={value === o.id} className={`flex-1 rounded px-2 py-1 text-xs ${value === o.id ? "bg-sky-500 text-white" : "bg-black/5 dark:bg-white/10"}`} onClick={() => onPick(o.id)}>
          {o.label}
        </button>
      ))}
    </div>
  );
}

function WatermarkDialog({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation("toolbar");
  const w = useWatermarkStore();
  const file = useRef<HTMLInputElement>(null);
  const [error, setError] = useState<string | null>(null);

  const choose = async (f: File | undefined) => {
    if (!f) return;
    try {
      const dataUrl = await prepareWatermarkImage(f);
      w.setImageDataUrl(dataUrl);
      w.setType("image");
      w.setEnabled(true);
      setError(null);
    } catch (e) {
      setError(e instanceof Error && e.message ? e.message : t("watermarkUploadFailed"));
    }
  };

  return createPortal(
    <div data-panel-portal="" className="fixed inset-0 z-50 flex items-center justify-center bg-black/40" role="presentation" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div role="dialog" aria-modal="true" aria-label={t("watermark")} className="flex w-80 flex-col gap-3 rounded-xl bg-white p-4 text-sm shadow-xl dark:bg-gray-800">
        <h2 className="font-medium">{t("watermark")}</h2>
        <label className="flex items-center justify-between text-xs">
          {t("showWatermark")}
          <input type="checkbox" role="switch" checked={w.enabled} onChange={(e) => w.setEnabled(e.target.checked)} />
        </label>
        <div className="text-xs opacity-70">{t("watermarkType")}</div>
        <Choice value={w.type} options={[{ id: "text", label: t("watermarkTypes.text") }, { id: "image", label: t("watermarkTypes.image") }]} onPick={w.setType} />
        <div className="text-xs opacity-70">{t("watermarkMode")}</div>
        <Choice value={w.mode} options={[{ id: "single", label: t("watermarkModes.single") }, { id: "tile", label: t("watermarkModes.tile") }]} onPick={w.setMode} />
        {w.type === "text" ? (
          <>
            <input aria-label={t("watermarkText")} className="rounded-md border border-black/10 bg-transparent px-2 py-1 dark:border-white/10" placeholder={t("watermarkPlaceholder")} value={w.text} onChange={(e) => w.setText(e.target.value)} />
            <label className="flex items-center justify-between text-xs">
              {t("watermarkAutoSize")}
              <input type="checkbox" checked={w.autoSize} onChange={(e) => w.setAutoSize(e.target.checked)} />
            </label>
            {!w.autoSize && <SliderField label={t("common:size")} value={w.fontSize} min={8} max={150} unit="px" onChange={w.setFontSize} />}
            <ColorPicker color={w.color} onChange={w.setColor} />
          </>
        ) : (
          <>
            <button type="button" className="rounded-md bg-black/5 px-2 py-1 text-xs dark:bg-white/10" onClick={() => file.current?.click()}>
              {w.imageDataUrl ? t("replaceWatermarkImage") : t("uploadWatermarkImage")}
            </button>
            <input ref={file} type="file" accept={ACCEPT} hidden onChange={(e) => void choose(e.target.files?.[0])} />
            {error && <div className="text-xs text-red-500" role="alert">{error}</div>}
            {w.imageDataUrl && <img src={w.imageDataUrl} alt="" className="max-h-24 self-center object-contain" />}
            <SliderField label={t("common:size")} value={Math.round(w.imageScale * 100)} min={10} max={200} unit="%" onChange={(v) => w.setImageScale(v / 100)} />
          </>
        )}
        <SliderField label={t("watermarkOpacity")} value={Math.round(w.opacity * 100)} min={0} max={100} unit="%" onChange={(v) => w.setOpacity(v / 100)} />
        <SliderField label={t("watermarkRotation")} value={w.rotation} min={-180} max={180} unit="deg" onChange={w.setRotation} />
        <div className="flex justify-between">
          <button type="button" className="text-xs underline" onClick={w.clearManualPosition}>{t("resetWatermarkPosition")}</button>
          <button type="button" className="rounded-md bg-sky-500 px-3 py-1 text-xs text-white" onClick={onClose}>{t("common:ok")}</button>
        </div>
      </div>
    </div>,
    document.body,
  );
}

/** The tool rail's watermark button: turns the watermark on and opens its settings. */
export function WatermarkButton({ className = "" }: { className?: string }) {
  const { t } = useTranslation("toolbar");
  const enabled = useWatermarkStore((s) => s.enabled);
  const [open, setOpen] = useState(false);
  return (
    <>
      <button
        type="button"
        title={t("watermark")}
        aria-pressed={enabled}
        className={`${className} ${enabled ? "bg-sky-500/20 text-sky-600" : ""}`}
        onClick={() => {
          useAnnotationStore.getState().setTool("select");
          const w = useWatermarkStore.getState();
          w.setEnabled(true);
          if (!w.text.trim()) w.setText(t("watermarkPlaceholder"));
          setOpen(true);
        }}
      >
        Ⓦ
      </button>
      {open && <WatermarkDialog onClose={() => setOpen(false)} />}
    </>
  );
}
