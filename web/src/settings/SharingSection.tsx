import { useId } from "react";

import { useTranslation } from "../i18n";
import { LockIcon } from "../ui/icons";
import { useUploadStore } from "../upload/uploadStore";

interface ToggleProps {
  checked: boolean;
  onChange: (flag: boolean) => void;
  label: string;
  description?: string;
}

function SharingToggle({ checked, onChange, label, description }: ToggleProps) {
  const id = useId();
  return (
    <div className="flex items-start gap-3 py-2">
      <input
        id={id}
        type="checkbox"
        className="mt-0.5 h-4 w-4 cursor-pointer accent-[var(--qv-accent,#3b82f6)]"
        checked={checked}
        onChange={(e) => onChange(e.target.checked)}
        aria-describedby={description ? `${id}-description` : undefined}
      />
      <div className="min-w-0">
        <label htmlFor={id} className="cursor-pointer text-sm font-medium">
          {label}
        </label>
        {description && (
          <p id={`${id}-description`} className="text-xs opacity-70">
            {description}
          </p>
        )}
      </div>
    </div>
  );
}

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
