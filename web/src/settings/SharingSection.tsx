import { useTranslation } from "../i18n";
import { LockIcon } from "../ui/icons";
import { useUploadStore } from "../upload/uploadStore";
import { SettingToggle as SharingToggle } from "./controls";

/** The settings dialog's "Sharing" section; every control writes the upload store at once. */
export function SharingSection() {
  const { t } = useTranslation("modals");
  const enabled = useUploadStore((s) => s.enabled);
  const copyLinkAfterUpload = useUploadStore((s) => s.copyLinkAfterUpload);
  const autoUpload = useUploadStore((s) => s.autoUpload);
  const showInThumbnail = useUploadStore((s) => s.showInThumbnail);
  const { setEnabled, setCopyLinkAfterUpload, setAutoUpload, setShowInThumbnail } = useUploadStore.getState();

  return (
    <section aria-labelledby="settings-sharing-title" className="flex flex-col gap-1">
      <h3 id="settings-sharing-title" className="text-sm font-semibold">
        {t("settings.sharing.title")}
      </h3>
      <SharingToggle
        checked={enabled}
        onChange={setEnabled}
        label={t("settings.sharing.enable")}
        description={t("settings.sharing.enableDescription")}
      />
      {enabled && (
        <>
          <p className="flex items-center gap-2 rounded-md px-2 py-1.5 text-xs opacity-80" role="note">
            <LockIcon size={14} />
            {t("settings.sharing.privacyNote")}
          </p>
          <SharingToggle
            checked={copyLinkAfterUpload}
            onChange={setCopyLinkAfterUpload}
            label={t("settings.sharing.autoCopyLink")}
          />
          <SharingToggle
            checked={autoUpload}
            onChange={setAutoUpload}
            label={t("settings.sharing.autoUpload")}
            description={t("settings.sharing.autoUploadDescription")}
          />
          <SharingToggle
            checked={showInThumbnail}
            onChange={setShowInThumbnail}
            label={t("settings.sharing.showInThumbnail")}
            description={t("settings.sharing.showInThumbnailDescription")}
          />
        </>
      )}
    </section>
  );
}
