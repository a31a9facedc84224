// The edit panel's crop section and the panel's content with folding sections.
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { CROP_ASPECT_RATIOS, reshapeCropToRatio } from "../../annotation-kit/model/cropRatio";
import { defaultCropRect } from "../canvas/cropGeometry";
import { useCropStore } from "../crop/cropStore";
import { OUTPUT_ASPECT_RATIOS } from "../export/outputAspect";
import { useExportStore } from "../export/exportStore";
import { useImageStore } from "../image/imageStore";
import { BackgroundSection } from "../panels/BackgroundSection";
import { loadCollapsedSections, storeCollapsedSections, type CollapsedSections } from "./editPanelSections";

const PILL = "rounded-md border border-black/10 px-2 py-1 text-xs hover:bg-black/5 disabled:opacity-40 dark:border-white/10 dark:hover:bg-white/10";
const ON = "border-sky-500 bg-sky-500/15";

/** Stores a crop ratio and reshapes the frame (the current one, or the default inset) to it. */
export function chooseCropRatio(ratio: number | null): void {
  const img = useImageStore.getState();
  const crop = useCropStore.getState();
  const current = crop.cropRect ?? defaultCropRect(img.originalWidth, img.originalHeight);
  crop.setAspectRatio(ratio);
  crop.setCropRect(reshapeCropToRatio(current, ratio, img.originalWidth, img.originalHeight));
}

export function CropSection({ header }: { header: (extra: ReactNode) => ReactNode }) {
  const { t } = useTranslation("sidebar");
  const crop = useCropStore();
  const hasImage = useImageStore((s) => s.imageUrl !== null);
  const outputRatio = useExportStore((s) => s.outputAspectRatio);
  const current = OUTPUT_ASPECT_RATIOS.find((r) => r.id === outputRatio);
  return (
    <div data-crop-section="" className="flex flex-col gap-2">
      {header(
        !crop.isCropping && (
          <button type="button" className={PILL} disabled={!hasImage} onClick={() => useCropStore.getState().startCrop()}>
            {hasImage ? t("start") : t("noImage")}
          </button>
        ),
      )}
      {crop.isCropping && (
        <>
          <div className="flex flex-wrap gap-1">
            {CROP_ASPECT_RATIOS.map((r) => (
              <button key={r.id} type="button" className={`${PILL} ${crop.aspectRatio === r.ratio ? ON : ""}`} onClick={() => chooseCropRatio(r.ratio)}>
                {r.name}
              </button>
            ))}
          </div>
          <div className="flex gap-2">
            <button
              type="button"
              className={`${PILL} bg-sky-600 text-white`}
              onClick={() => {
                const img = useImageStore.getState();
                const rect = useCropStore.getState().cropRect ?? defaultCropRect(img.originalWidth, img.originalHeight);
                void img.cropImage(rect).finally(() => useCropStore.getState().applyCrop());
              }}
            >
              Apply
            </button>
            <button type="button" className={PILL} onClick={() => useCropStore.getState().cancelCrop()}>
              Cancel
            </button>
          </div>
        </>
      )}
      <div className="flex items-center justify-between text-xs">
        <span>{t("outputRatio")}</span>
        <span className="text-gray-500">{current && current.id !== "auto" ? current.name : t("auto")}</span>
      </div>
      <div className="flex flex-wrap gap-1">
        {OUTPUT_ASPECT_RATIOS.map((r) => (
          <button
            key={r.id}
            type="button"
            className={`${PILL} ${outputRatio === r.id ? ON : ""}`}
            onClick={() => {
              useExportStore.getState().setOutputAspectRatio(r.id);
              setTimeout(() => useImageStore.getState().fitToView(), 0);
            }}
          >
            {r.id === "auto" ? t("auto") : r.id}
          </button>
        ))}
      </div>
    </div>
  );
}

export function EditPanelContent() {
  const { t } = useTranslation("sidebar");
  const [collapsed, setCollapsed] = useState<CollapsedSections>(loadCollapsedSections);
  const toggle = (k: keyof CollapsedSections) =>
    setCollapsed((c) => {
      const next = { ...c, [k]: !c[k] };
      storeCollapsedSections(next);
      return next;
    });
  const head = (k: keyof CollapsedSections, title: string) => (extra?: ReactNode) => (
    <div className="flex items-center justify-between">
      <button type="button" aria-expanded={!collapsed[k]} className="flex items-center gap-1 text-sm font-semibold" onClick={() => toggle(k)}>
        <span className="text-xs">{collapsed[k] ? "▸" : "▾"}</span>
        {title}
      </button>
      {extra}
    </div>
  );
  return (
    <div className="flex flex-col gap-4">
      {collapsed.crop ? head("crop", t("crop"))() : <CropSection header={head("crop", t("crop"))} />}
      <div className="flex flex-col gap-2">
        {head("background", "Background")()}
        {!collapsed.background && <BackgroundSection />}
      </div>
    </div>
  );
}
