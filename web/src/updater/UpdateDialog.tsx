// The update offer: the new and the running version, the release notes as
// plain text, and the download's progress.
import { useId } from "react";
import { useTranslation } from "../i18n";
import { Modal, ModalHeader, PrimaryButton } from "../ui/Modal";
import { useUpdateStore } from "./updateStore";

export function UpdateDialog({ store = useUpdateStore }: { store?: typeof useUpdateStore }) {
  const { t } = useTranslation("modals");
  const titleId = useId();
  const { updateAvailable, update, downloading, progress, error } = store();
  const { dismissUpdate, installUpdate, clearError } = store.getState();
  if (!updateAvailable || !update) return null;

  return (
    <Modal labelledBy={titleId} width={400} onBackdrop={downloading ? undefined : dismissUpdate}>
      <ModalHeader
        id={titleId}
        title={t("update.title")}
        closeLabel={t("update.dismissUpdateAria")}
        onClose={downloading ? undefined : dismissUpdate}
      />
      <div className="flex flex-col gap-3 overflow-y-auto px-5 py-4">
        <p className="text-sm opacity-80">{t("update.readyToInstall")}</p>
        <p className="text-2xl font-bold text-purple-500" data-testid="update-version">
          v{update.version}
        </p>
        <p className="text-xs opacity-70">{t("update.currentVersion", { version: update.currentVersion })}</p>
        {update.body !== "" && (
          // Text only: markup in the notes is shown as written, never rendered.
          <div
            className="max-h-40 overflow-y-auto whitespace-pre-wrap break-words rounded-lg bg-black/5 p-3 text-xs dark:bg-white/5"
            data-testid="update-notes"
          >
            {update.body}
          </div>
        )}
        {error && (
          <div className="rounded-lg bg-red-500/10 p-3 text-xs text-red-500" role="alert">
            <p className="whitespace-pre-wrap break-words">{error}</p>
            <button type="button" className="mt-1 underline" onClick={clearError}>
              {t("update.dismiss")}
            </button>
          </div>
        )}
        {downloading ? (
          <div className="flex flex-col gap-2">
            <div className="h-2 overflow-hidden rounded-full bg-black/10 dark:bg-white/10">
              <div
                className="h-full bg-purple-500 transition-[width]"
                style={{ width: `${progress}%` }}
                role="progressbar"
                aria-valuenow={progress}
                aria-valuemin={0}
                aria-valuemax={100}
              />
            </div>
            <p className="text-xs opacity-80" data-testid="update-progress">
              {progress < 100 ? t("update.downloadingProgress", { progress }) : t("update.installing")}
            </p>
          </div>
        ) : (
          <div className="flex justify-end gap-2 pt-1">
            <button type="button" className="glass-btn px-4 py-1.5 text-sm" onClick={dismissUpdate}>
              {t("update.later")}
            </button>
            <PrimaryButton onClick={() => void installUpdate()}>{t("update.updateNow")}</PrimaryButton>
          </div>
        )}
      </div>
    </Modal>
  );
}
