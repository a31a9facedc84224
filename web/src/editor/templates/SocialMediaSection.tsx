import { useState } from "react";
import { useTranslation } from "react-i18next";
import { classNames } from "../../ui";
import { useExportStore } from "../export/exportStore";
import { SOCIAL_SIZE_PRESETS } from "./socialSizePresets";

/** Size presets choose only the output ratio; the sizes are shown as a guide. */
export function SocialMediaSection() {
  const { t } = useTranslation("sidebar");
  const [open, setOpen] = useState(true);
  const selected = useExportStore((s) => s.selectedSocialPresetId);
  const isExporting = useExportStore((s) => s.isExporting);
  return (
    <section data-testid="social-media-section">
      <button type="button" className="mb-2 flex w-full items-center justify-between text-xs font-semibold uppercase text-gray-400" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        <span>
          {t("socialMedia")} <span className="font-normal normal-case text-gray-500">{t("presets")}</span>
        </span>
        <span aria-hidden>{open ? "▾" : "▸"}</span>
      </button>
      {open && (
        <div className="grid grid-cols-2 gap-1">
          {SOCIAL_SIZE_PRESETS.map((p) => (
            <button
              key={p.id}
              type="button"
              data-preset-id={p.id}
              aria-pressed={selected === p.id}
              disabled={isExporting}
              onClick={() => {
                const store = useExportStore.getState();
                store.setOutputAspectRatio(p.ratioId);
                store.setSelectedSocialPresetId(p.id);
              }}
              className={classNames(
                "rounded-md px-2 py-1.5 text-left text-xs transition-colors disabled:opacity-50",
                selected === p.id ? "bg-blue-500 text-white" : "bg-white/5 text-gray-300 hover:bg-white/10",
              )}
            >
              <span className="block truncate font-medium">
                <span aria-hidden className="mr-1">{p.icon}</span>
                {p.platform}
              </span>
              <span className="block truncate opacity-70">{[p.name, `${p.width}×${p.height}`, p.ratioLabel].join(" · ")}</span>
            </button>
          ))}
        </div>
      )}
    </section>
  );
}
