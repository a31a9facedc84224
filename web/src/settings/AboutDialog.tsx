// The product's name, version and copyright.
import { useEffect, useId, useState } from "react";
import { useTranslation } from "../i18n";
import { invokePlugin } from "../native";
import { Modal } from "../ui/Modal";

export function AboutDialog({ isOpen, onClose }: { isOpen: boolean; onClose: () => void }) {
  const { t } = useTranslation(["modals", "common"]);
  const titleId = useId();
  const [version, setVersion] = useState("...");

  // Asked once per page, not per opening.
  useEffect(() => {
    let live = true;
    invokePlugin<string>("app", "version")
      .then((v) => live && setVersion(String(v)))
      .catch(() => live && setVersion("unknown"));
    return () => {
      live = false;
    };
  }, []);

  if (!isOpen) return null;
  return (
    <Modal labelledBy={titleId} width={360} onBackdrop={onClose} onEscape={onClose}>
      <div className="flex flex-col items-center gap-2 px-6 pb-4 pt-6 text-center">
        <img src="/app-icon.png" alt="" width={80} height={80} className="h-20 w-20 rounded-2xl" />
        <h2 id={titleId} className="text-lg font-semibold">
          Quorvane
        </h2>
        <p className="text-sm opacity-80">{t("modals:about.version", { version })}</p>
        <p className="text-xs opacity-70">{t("modals:about.description")}</p>
        <p className="text-xs opacity-60">{t("modals:about.copyright", { year: new Date().getFullYear() })}</p>
      </div>
      <div className="flex justify-end border-t border-black/5 px-5 py-3 dark:border-white/5">
        <button type="button" className="glass-btn px-4 py-1.5 text-sm" onClick={onClose}>
          {t("common:close")}
        </button>
      </div>
    </Modal>
  );
}
