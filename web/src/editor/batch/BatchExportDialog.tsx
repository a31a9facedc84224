import { useState } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";
import { Modal, ModalHeader, classNames } from "../../ui";
import { isDroppableImage } from "./batchFiles";
import { useBatchExportStore, type BatchItem } from "./batchStore";
import { useBatchExport } from "./useBatchExport";

const MARKS: Record<BatchItem["status"], string> = { pending: "•", processing: "", complete: "✓", error: "✕", cancelled: "–" };
const BUTTON = "rounded-md px-3 py-1.5 text-sm font-medium transition-colors disabled:cursor-not-allowed disabled:opacity-50";

function StatusText({ item }: { item: BatchItem }) {
  const { t } = useTranslation("sidebar");
  switch (item.status) {
    case "processing":
      return <>{t("batchStatusProcessing", { progress: item.progress })}</>;
    case "complete":
      return <>{t("batchStatusComplete")}</>;
    case "error":
      return <>{item.error || t("batchStatusError")}</>;
    case "cancelled":
      return <>{t("batchStatusCancelled")}</>;
    default:
      return <>{t("batchStatusPending")}</>;
  }
}

function Row({ item, disabled }: { item: BatchItem; disabled: boolean }) {
  const { t } = useTranslation("sidebar");
  return (
    <li className="flex items-center gap-2 rounded-md bg-black/5 px-2 py-1.5 dark:bg-white/5" data-batch-status={item.status}>
      {item.previewUrl ? <img src={item.previewUrl} alt="" className="h-9 w-9 shrink-0 rounded object-cover" /> : <div className="h-9 w-9 shrink-0 rounded bg-gray-400/40" />}
      <div className="min-w-0 flex-1">
        <div className="truncate text-sm">{item.fileName}</div>
        <div className={classNames("truncate text-xs", item.status === "error" ? "text-red-500" : "text-gray-500")} data-batch-message="">
          <StatusText item={item} />
        </div>
      </div>
      <span aria-hidden className="w-4 text-center text-sm">
        {item.status === "processing" ? <span className="inline-block h-3 w-3 animate-spin rounded-full border-2 border-current border-t-transparent" /> : MARKS[item.status]}
      </span>
      <button type="button" className="h-6 w-6 rounded text-gray-500 hover:bg-black/10 disabled:opacity-40 dark:hover:bg-white/10" aria-label={t("remove")} disabled={disabled} onClick={() => useBatchExportStore.getState().removeItem(item.id)}>
        ×
      </button>
    </li>
  );
}

/** The batch dialog: the queue, the folder, and one run at a time. */
export function BatchExportDialog() {
  const { t } = useTranslation("sidebar");
  const s = useBatchExportStore();
  const { startBatchExport, cancelBatchExport, pickInputFiles, pickOutputDirectory } = useBatchExport();
  const [dragging, setDragging] = useState(false);
  if (!s.isOpen) return null;

  const total = s.items.length;
  const close = () => {
    if (s.isExporting) cancelBatchExport();
    s.close();
  };
  const percent = total > 0 ? Math.round((s.completedCount / total) * 100) : 0;

  return createPortal(
    <Modal labelledBy="batch-export-title" width={560} onBackdrop={close} onEscape={close}>
      <ModalHeader id="batch-export-title" title={t("batchExportTitle")} closeLabel={t("dismiss")} onClose={close} />
      <div className="flex min-h-0 flex-1 flex-col gap-3 overflow-hidden px-5 py-4">
        <div
          data-testid="batch-drop-zone"
          className={classNames("flex flex-col items-center gap-2 rounded-lg border-2 border-dashed px-4 py-5 text-center text-sm", dragging ? "border-blue-400 bg-blue-500/10" : "border-black/15 dark:border-white/15")}
          onDragOver={(e) => {
            e.preventDefault();
            e.stopPropagation();
            setDragging(true);
          }}
          onDragLeave={() => setDragging(false)}
          onDrop={(e) => {
            e.preventDefault();
            e.stopPropagation();
            setDragging(false);
            if (useBatchExportStore.getState().isExporting) return;
            useBatchExportStore.getState().addFiles(Array.from(e.dataTransfer.files).filter(isDroppableImage));
          }}
        >
          <p className="text-gray-500">{t("batchDropHint")}</p>
          <button type="button" data-testid="batch-browse" className={classNames(BUTTON, "bg-black/5 hover:bg-black/10 dark:bg-white/10 dark:hover:bg-white/15")} disabled={s.isExporting} onClick={() => void pickInputFiles()}>
            {t("browse")}
          </button>
        </div>
        {total === 0 ? (
          <p className="py-4 text-center text-sm text-gray-500">{t("batchNoFiles")}</p>
        ) : (
          <ul className="flex min-h-0 flex-1 flex-col gap-1 overflow-y-auto" data-testid="batch-queue">
            {s.items.map((item) => (
              <Row key={item.id} item={item} disabled={s.isExporting} />
            ))}
          </ul>
        )}
      </div>
      <div className="flex flex-col gap-2 border-t border-black/5 px-5 py-3 dark:border-white/5">
        <div className="flex items-center gap-2">
          <button type="button" className={classNames(BUTTON, "bg-black/5 hover:bg-black/10 dark:bg-white/10 dark:hover:bg-white/15")} disabled={s.isExporting} onClick={() => void pickOutputDirectory()}>
            {t("batchSelectOutputDir")}
          </button>
          <span className="min-w-0 flex-1 truncate text-xs text-gray-500" data-testid="batch-output-dir" title={s.outputDir ?? undefined}>
            {s.outputDir ?? t("batchNoOutputDir")}
          </span>
        </div>
        <div className="flex items-center gap-2">
          <span className="flex-1 text-xs text-gray-500" data-testid="batch-summary">
            {t("batchProgressSummary", { completed: s.completedCount, total, errors: s.errorCount })}
          </span>
          {!s.isExporting && total > 0 && (
            <button type="button" className={classNames(BUTTON, "text-gray-500 hover:bg-black/5 dark:hover:bg-white/10")} onClick={() => s.clearItems()}>
              {t("clearAll")}
            </button>
          )}
          {s.isExporting && (
            <button type="button" className={classNames(BUTTON, "bg-red-500 text-white hover:bg-red-600")} onClick={cancelBatchExport}>
              {t("batchCancel")}
            </button>
          )}
          <button type="button" data-testid="batch-export-all" className={classNames(BUTTON, "bg-blue-500 text-white hover:bg-blue-600")} disabled={s.isExporting || total === 0 || !s.outputDir} onClick={() => void startBatchExport()}>
            {t("batchExportAll")}
          </button>
        </div>
        <div className="h-1.5 overflow-hidden rounded bg-black/10 dark:bg-white/10">
          <div className="h-full bg-blue-500 transition-[width]" style={{ width: `${percent}%` }} />
        </div>
      </div>
    </Modal>,
    document.body,
  );
}
