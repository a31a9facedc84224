// The keyboard-shortcut reference: the user's capture and export shortcuts
// and the editor's fixed keys.
import { useId, type ReactNode } from "react";
import { useClipboardImageCapability } from "../clipboard";
import { useTranslation } from "../i18n";
import { formatHotkey } from "../shortcuts";
import { useSettingsStore, type HotkeyKey } from "../stores/settingsStore";
import { useUIStore } from "../stores/uiStore";
import { Modal, ModalHeader } from "../ui/Modal";

const CAPTURE_ROWS: readonly [string, HotkeyKey][] = [
  ["captureScreen", "capture"],
  ["captureRegion", "captureRegion"],
  ["captureMarkup", "captureMarkup"],
  ["captureWindow", "captureWindow"],
  ["captureBeautify", "captureBeautify"],
];
const TOOL_KEYS: readonly [string, string][] = [
  ["select", "V"], ["rectangle", "R"], ["ellipse", "E"], ["line", "L"], ["arrow", "A"], ["text", "T"],
  ["freehand", "F"], ["highlighter", "H"], ["spotlight", "S"], ["blur", "B"], ["focusBlur", "D"], ["number", "C"],
];
// [catalogue key, caps, suffix key]
const EDIT_KEYS: readonly [string, string, string?][] = [
  ["modals:shortcuts.edit.temporarySelect", "Space", "modals:shortcuts.edit.hold"],
  ["common:undo", "⌘ Z"],
  ["common:redo", "⌘ ⇧ Z"],
  ["modals:shortcuts.edit.copyAnnotation", "⌘ C"],
  ["modals:shortcuts.edit.cutAnnotation", "⌘ X"],
  ["modals:shortcuts.edit.pasteAnnotation", "⌘ V"],
  ["modals:shortcuts.edit.duplicate", "⌘ D"],
  ["modals:shortcuts.edit.moveUp", "]"],
  ["modals:shortcuts.edit.bringToFront", "⌘ ]"],
  ["modals:shortcuts.edit.sendToBack", "⌘ ["],
  ["common:delete", "Delete"],
  ["modals:shortcuts.edit.deselect", "Esc"],
];
const VIEW_KEYS: readonly [string, string][] = [
  ["modals:shortcuts.view.toggleToolbar", "["],
  ["modals:shortcuts.view.toggleEditPanel", "O"],
  ["modals:shortcuts.view.toggleExportPanel", "X"],
  ["modals:shortcuts.view.toggleLayerPanel", "G"],
  ["modals:shortcuts.view.pinScreenshot", "P"],
  ["toolbar:recordGif", "Shift G"],
  ["modals:shortcuts.view.minimalMode", "M"],
];

const display = (text: string) => formatHotkey(text, { useSymbols: true, separator: " " });

function Cap({ text }: { text: string }) {
  return <kbd className="rounded-md border border-black/10 bg-black/5 px-1.5 py-0.5 font-mono text-xs dark:border-white/10 dark:bg-white/10">{text}</kbd>;
}

function Row({ label, caps, note, disabled, ...rest }: { label: string; caps: string; note?: string; disabled?: boolean } & Record<string, unknown>) {
  const id = useId();
  return (
    <div
      className={`flex items-center justify-between gap-3 py-1 ${disabled ? "opacity-60" : ""}`}
      aria-disabled={disabled || undefined}
      aria-describedby={note ? id : undefined}
      {...rest}
    >
      <div className="min-w-0">
        <span className="text-sm">{label}</span>
        {note && (
          <p id={id} className="text-xs opacity-70">
            {note}
          </p>
        )}
      </div>
      {caps && <Cap text={caps} />}
    </div>
  );
}

function Section({ icon, title, children, columns }: { icon: string; title: string; children: ReactNode; columns?: boolean }) {
  return (
    <section className="py-2">
      <h3 className="mb-1 text-sm font-semibold">
        <span aria-hidden="true">{icon}</span> {title}
      </h3>
      <div className={columns ? "grid grid-cols-2 gap-x-6" : ""}>{children}</div>
    </section>
  );
}

export function ShortcutsModal() {
  const { t } = useTranslation(["modals", "common", "toolbar"]);
  const open = useUIStore((s) => s.isShortcutsModalOpen);
  const close = useUIStore((s) => s.closeShortcutsModal);
  const hotkeys = useSettingsStore((s) => s.hotkeys);
  const markup = useClipboardImageCapability();
  const titleId = useId();
  if (!open) return null;

  return (
    <Modal labelledBy={titleId} width={560} onBackdrop={close}>
      <ModalHeader id={titleId} title={t("modals:shortcuts.title")} closeLabel={t("common:close")} onClose={close} />
      <div className="min-h-0 flex-1 overflow-y-auto px-5 pb-3">
        <Section icon="📸" title={t("modals:shortcuts.sections.capture")}>
          {CAPTURE_ROWS.map(([key, action]) => {
            const unavailable = action === "captureMarkup" && markup.status !== "supported";
            return (
              <Row
                key={key}
                label={t(`modals:shortcuts.capture.${key}`)}
                caps={display(hotkeys[action] ?? "")}
                disabled={unavailable}
                note={unavailable ? t("modals:settings.hotkeys.markupUnavailable") : undefined}
                {...(action === "captureMarkup"
                  ? { "data-testid": "quick-markup-shortcut-row", "data-shortcut-action": "captureMarkup" }
                  : {})}
              />
            );
          })}
        </Section>
        <Section icon="🔧" title={t("modals:shortcuts.sections.tools")} columns>
          {TOOL_KEYS.map(([key, cap]) => (
            <Row key={key} label={t(`modals:shortcuts.tools.${key}`)} caps={cap} />
          ))}
        </Section>
        <Section icon="✏️" title={t("modals:shortcuts.sections.edit")}>
          {EDIT_KEYS.map(([key, cap, suffix]) => (
            <Row key={key} label={suffix ? `${t(key)} ${t(suffix)}` : t(key)} caps={cap} />
          ))}
        </Section>
        <Section icon="💾" title={t("modals:shortcuts.sections.export")}>
          <Row label={t("modals:shortcuts.export.quickSave")} caps={display(hotkeys.save)} />
          <Row label={t("modals:shortcuts.export.copyToClipboard")} caps={display(hotkeys.copy)} />
        </Section>
        <Section icon="👁️" title={t("modals:shortcuts.sections.view")}>
          {VIEW_KEYS.map(([key, cap]) => (
            <Row key={key} label={t(key)} caps={cap} />
          ))}
        </Section>
      </div>
      <p className="border-t border-black/5 px-5 py-2 text-center text-xs opacity-70 dark:border-white/5">
        {t("modals:shortcuts.footer.press")} <Cap text="?" /> {t("modals:shortcuts.footer.toToggle")}
      </p>
    </Modal>
  );
}
