// The settings dialog: a view over the settings, UI, export and upload
// stores. Every change is stored the moment it is made; closing undoes
// nothing.
import { useCallback, useEffect, useId, useRef, useState } from "react";
import { useAnnotationStore } from "../editor/document/annotationStore";
import { useTranslation } from "../i18n";
import { updateShortcuts } from "../shortcuts";
import { useSettingsStore, type HotkeyKey } from "../stores/settingsStore";
import { Modal, ModalHeader, PrimaryButton } from "../ui/Modal";
import { toast } from "../ui/toast";
import { useConnectionTest } from "./connectionTest";
import { AppearanceSection } from "./sections/AppearanceSection";
import { BehaviorSection } from "./sections/BehaviorSection";
import { FilenameTemplateSection } from "./sections/FilenameTemplateSection";
import { GifSection } from "./sections/GifSection";
import { PrintScreenSection } from "./sections/PrintScreenSection";
import { SaveLocationSection } from "./sections/SaveLocationSection";
import { ShortcutsSection } from "./sections/ShortcutsSection";
import { TranslationSection } from "./sections/TranslationSection";
import { SharingSection } from "./SharingSection";
import { useStartAtLogin } from "./useStartAtLogin";

/** Asks the core to register the shortcuts again and records what it refused, row by row. */
function checkShortcuts(): void {
  const { hotkeys, setShortcutRefusals } = useSettingsStore.getState();
  updateShortcuts(hotkeys)
    .then((reply) => setShortcutRefusals(Array.isArray(reply) ? reply : []))
    .catch((e) => console.error("Failed to check shortcuts:", e));
}

export function SettingsDialog({ isOpen, onClose }: { isOpen: boolean; onClose: () => void }) {
  const { t } = useTranslation("modals");
  const titleId = useId();
  const closeButton = useRef<HTMLButtonElement>(null);
  // Kept while the page lives, also across closing and reopening.
  const [recording, setRecording] = useState<HotkeyKey | null>(null);
  const [apiKeyShown, setApiKeyShown] = useState(false);
  const [advancedOpen, setAdvancedOpen] = useState(false);
  const connection = useConnectionTest();
  const startAtLogin = useStartAtLogin(isOpen);

  useEffect(() => {
    if (isOpen) checkShortcuts();
  }, [isOpen]);

  const close = useCallback(() => {
    setRecording(null);
    onClose();
  }, [onClose]);

  const reset = () => {
    useSettingsStore.getState().resetToDefaults();
    useAnnotationStore.getState().resetToolDefaults();
    toast.success(t("settings.toast.resetSuccessTitle"), t("settings.resetSuccess"));
  };

  if (!isOpen) return null;
  return (
    <Modal
      labelledBy={titleId}
      width={500}
      trapFocus
      initialFocus={closeButton}
      onBackdrop={close}
      onEscape={() => (recording ? setRecording(null) : close())}
    >
      <ModalHeader ref={closeButton} id={titleId} title={t("settings.title")} closeLabel={t("settings.closeAria")} onClose={close} />
      <div className="min-h-0 flex-1 overflow-y-auto px-5" data-testid="settings-body">
        <AppearanceSection />
        <ShortcutsSection recording={recording} setRecording={setRecording} />
        <GifSection />
        <TranslationSection
          apiKeyShown={apiKeyShown}
          setApiKeyShown={setApiKeyShown}
          advancedOpen={advancedOpen}
          setAdvancedOpen={setAdvancedOpen}
          connection={connection}
        />
        <PrintScreenSection />
        <BehaviorSection startAtLogin={startAtLogin} />
        <SaveLocationSection />
        <FilenameTemplateSection />
        <div className="py-4">
          <SharingSection />
        </div>
      </div>
      <div className="flex justify-between gap-2 border-t border-black/5 px-5 py-3 dark:border-white/5">
        <button type="button" className="glass-btn px-3 py-1.5 text-sm" onClick={reset}>
          {t("settings.resetToDefaults")}
        </button>
        <PrimaryButton onClick={close}>{t("settings.done")}</PrimaryButton>
      </div>
    </Modal>
  );
}
