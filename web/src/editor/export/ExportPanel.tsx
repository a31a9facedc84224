// The Export panel's content: format, quality, resolution and the actions.
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { useSettingsStore } from "../../stores/settingsStore";
import { SliderField, classNames } from "../../ui";
import { uploadToCloud } from "../../upload/useUpload";
import { useUploadStore } from "../../upload/uploadStore";
import { BatchExportDialog } from "../batch/BatchExportDialog";
import { useBatchExportStore } from "../batch/batchStore";
import { CombineSection } from "../combine/CombineSection";
import { useImageStore } from "../image/imageStore";
import { SocialMediaSection } from "../templates/SocialMediaSection";
import { TemplateLibrary } from "../templates/TemplateLibrary";
import { useExportStore, type ExportFormat } from "./exportStore";
import { buildFilename } from "./filenames";
import { useRecordedGif } from "./recordedGif";
import { useExport } from "./useExport";
import { WatermarkSection } from "./WatermarkSection";

const FORMATS: Array<{ id: ExportFormat; label: string }> = [
  { id: "png", label: "PNG" },
  { id: "jpeg", label: "JPEG" },
  { id: "webp", label: "WebP" },
  { id: "gif", label: "GIF" },
];

function Spinner() {
  return <span aria-hidden className="mr-2 inline-block h-3 w-3 animate-spin rounded-full border-2 border-current border-t-transparent" />;
}

function Choice({ active, disabled, onClick, children }: { active: boolean; disabled: boolean; onClick: () => void; children: React.ReactNode }) {
  return (
    <button
      type="button"
      disabled={disabled}
      aria-pressed={active}
      onClick={onClick}
      className={classNames(
        "flex-1 rounded-md px-2 py-1.5 text-xs font-medium transition-colors disabled:opacity-50",
        active ? "bg-blue-500 text-white" : "bg-white/5 text-gray-300 hover:bg-white/10",
      )}
    >
      {children}
    </button>
  );
}

/** The name a quick save would write now, from the chosen format. */
export function expectedFileName(): string {
  const { format, filenameTemplate, exportCounter, pixelRatio } = useExportStore.getState();
  const { originalWidth, originalHeight } = useImageStore.getState();
  const sized = originalWidth > 0 && originalHeight > 0;
  return buildFilename(format, filenameTemplate, {
    counter: exportCounter,
    ...(sized ? { width: Math.round(originalWidth * pixelRatio), height: Math.round(originalHeight * pixelRatio) } : {}),
  });
}

export function ExportPanel() {
  const { t } = useTranslation();
  const format = useExportStore((s) => s.format);
  const quality = useExportStore((s) => s.quality);
  const pixelRatio = useExportStore((s) => s.pixelRatio);
  useExportStore((s) => s.exportCounter + s.filenameTemplate);
  useImageStore((s) => s.originalWidth * 100000 + s.originalHeight);
  const setFormat = useExportStore((s) => s.setFormat);
  const setQuality = useExportStore((s) => s.setQuality);
  const setPixelRatio = useExportStore((s) => s.setPixelRatio);
  const hasGif = useRecordedGif((s) => s.dataUrl !== null);
  const closeAfterCopy = useSettingsStore((s) => s.closeAfterCopy);
  const uploadEnabled = useUploadStore((s) => s.enabled);
  const { copyToClipboard, quickSave, saveAs, isExporting, exportOperation } = useExport();

  useEffect(() => {
    if (!hasGif && format === "gif") setFormat("png");
  }, [hasGif, format, setFormat]);

  const lossy = format === "jpeg" || format === "webp";
  const actionClass =
    "flex w-full items-center justify-center rounded-lg px-3 py-2 text-sm font-medium transition-colors disabled:cursor-not-allowed disabled:opacity-50";

  return (
    <div className="flex flex-col gap-4 p-3 text-sm text-gray-200" data-testid="export-panel">
      <CombineSection />
      <TemplateLibrary />
      <section>
        <h4 className="mb-2 text-xs font-semibold uppercase text-gray-400">{t("sidebar:format")}</h4>
        <div className="flex gap-1">
          {FORMATS.filter((f) => f.id !== "gif" || hasGif).map((f) => (
            <Choice key={f.id} active={format === f.id} disabled={isExporting} onClick={() => setFormat(f.id)}>
              {f.label}
            </Choice>
          ))}
        </div>
      </section>

      {lossy && (
        <SliderField
          label={t("sidebar:quality")}
          value={Math.round(quality * 100)}
          onChange={(v) => setQuality(v / 100)}
          min={10}
          max={100}
          unit="%"
          disabled={isExporting}
        />
      )}

      <section>
        <h4 className="mb-2 text-xs font-semibold uppercase text-gray-400">{t("sidebar:resolution")}</h4>
        <div className="flex gap-1">
          {[1, 2, 3].map((r) => (
            <Choice key={r} active={pixelRatio === r} disabled={isExporting} onClick={() => setPixelRatio(r)}>
              {`${r}x`}
            </Choice>
          ))}
        </div>
        <p className="mt-1 text-xs text-gray-500">{t("sidebar:higherSharperOnRetinaDisplays")}</p>
      </section>

      <SocialMediaSection />

      <WatermarkSection disabled={isExporting} />

      <section className="flex flex-col gap-2">
        <button type="button" data-testid="quick-save" className={classNames(actionClass, "bg-blue-500 text-white hover:bg-blue-600")} disabled={isExporting} onClick={() => void quickSave()}>
          {exportOperation === "quickSave" ? (
            <>
              <Spinner />
              {t("sidebar:saving")}
            </>
          ) : (
            t("sidebar:quickSavePictures")
          )}
        </button>
        <p className="-mt-1 truncate text-center text-xs text-gray-500" data-testid="expected-file-name">
          {expectedFileName()}
        </p>
        <button type="button" data-testid="save-as" className={classNames(actionClass, "bg-white/10 hover:bg-white/15")} disabled={isExporting} onClick={() => void saveAs()}>
          {t("sidebar:saveAs")}
        </button>
        <button type="button" data-testid="batch-export" className={classNames(actionClass, "bg-white/10 hover:bg-white/15")} disabled={isExporting} onClick={() => useBatchExportStore.getState().open()}>
          {t("sidebar:batchExportTitle")}
        </button>
        <button
          type="button"
          data-testid="copy-to-clipboard"
          className={classNames(actionClass, "bg-white/10 hover:bg-white/15")}
          disabled={isExporting}
          onClick={() => void copyToClipboard({ closeAfterCopy })}
        >
          {exportOperation === "clipboard" ? (
            <>
              <Spinner />
              {t("sidebar:copying")}
            </>
          ) : closeAfterCopy ? (
            t("sidebar:copyAndCloseWindow")
          ) : (
            t("sidebar:copyToClipboard")
          )}
        </button>
        {uploadEnabled && (
          <button type="button" className={classNames(actionClass, "bg-white/10 hover:bg-white/15")} disabled={isExporting} onClick={() => void uploadToCloud()}>
            {t("messages:shareLink")}
          </button>
        )}
      </section>
      <BatchExportDialog />
    </div>
  );
}
