// The QR dialog: the decoded text (as text, broken anywhere to fit), Copy, and
// Open URL for web addresses only. Escape does not close it.
import { useId } from "react";
import { useTranslation } from "../i18n";
import { writeClipboardText } from "../main/neighbours/clipboard";
import { invokePlugin } from "../native";
import { useUIStore } from "../stores/uiStore";
import { Modal, ModalHeader } from "../ui/Modal";
import { useToastStore } from "../ui/toast/toastStore";

export const isWebAddress = (text: string) => text.startsWith("http://") || text.startsWith("https://");

export function QrResultModal() {
  const { t } = useTranslation(["modals", "messages", "common"]);
  const titleId = useId();
  const open = useUIStore((s) => s.isQrModalOpen);
  const text = useUIStore((s) => s.qrResult);
  const close = useUIStore((s) => s.closeQrModal);
  if (!open || text === null) return null;

  const copy = async () => {
    const addToast = useToastStore.getState().addToast;
    try {
      await writeClipboardText(text);
      addToast({ title: t("messages:copied"), message: t("messages:qrContentCopied"), type: "success" });
    } catch {
      addToast({ title: t("messages:error"), message: t("messages:copyFailed"), type: "error" });
    }
  };
  const openUrl = () => {
    invokePlugin("opener", "open_url", { url: text }).catch((e) => console.error("Failed to open URL:", e));
  };

  return (
    // Its own stacking layer: it lies above every other dialog.
    <div className="relative z-[1100]">
    <Modal labelledBy={titleId} width={440} onBackdrop={close}>
      <ModalHeader id={titleId} title={t("modals:qr.title")} closeLabel={t("common:close")} onClose={close} />
      <div className="px-5 py-4">
        <p className="whitespace-pre-wrap break-all rounded-lg bg-black/5 p-3 font-mono text-sm dark:bg-white/10" data-qr-text="">
          {text}
        </p>
      </div>
      <div className="flex justify-end gap-2 border-t border-black/5 px-5 py-3 dark:border-white/5">
        {isWebAddress(text) && (
          <button type="button" className="glass-btn px-4 py-1.5 text-sm" onClick={openUrl}>
            {t("modals:qr.openUrl")}
          </button>
        )}
        <button type="button" className="rounded-lg bg-purple-500 px-4 py-1.5 text-sm font-medium text-white hover:bg-purple-600" onClick={() => void copy()}>
          {t("common:copy")}
        </button>
      </div>
    </Modal>
    </div>
  );
}
