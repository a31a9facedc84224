// The file-name template, its variables and a preview of the name it gives.
import { useRef } from "react";
import { buildFilename, FILENAME_TOKENS } from "../../editor/export/filenames";
import { DEFAULT_FILENAME_TEMPLATE, useExportStore } from "../../editor/export/exportStore";
import { useTranslation } from "../../i18n";
import { SettingsSection } from "../controls";

/** The template with text put in at the caret (replacing a selection), and where the caret goes. */
export function insertAtCaret(value: string, text: string, start: number | null, end: number | null): [string, number] {
  if (start === null || end === null) return [value + text, value.length + text.length];
  return [value.slice(0, start) + text + value.slice(end), start + text.length];
}

export function FilenameTemplateSection() {
  const { t } = useTranslation("modals");
  const template = useExportStore((s) => s.filenameTemplate);
  const counter = useExportStore((s) => s.exportCounter);
  const format = useExportStore((s) => s.format);
  const setTemplate = useExportStore((s) => s.setFilenameTemplate);
  const field = useRef<HTMLInputElement>(null);

  const insert = (key: string) => {
    const el = field.current;
    const [next, caret] = insertAtCaret(template, `{${key}}`, el ? el.selectionStart : null, el ? el.selectionEnd : null);
    setTemplate(next);
    requestAnimationFrame(() => {
      const now = field.current;
      if (!now) return;
      now.focus();
      now.setSelectionRange(caret, caret);
    });
  };

  return (
    <SettingsSection title={t("settings.filenameTemplate.title")}>
      <input
        ref={field}
        type="text"
        aria-label={t("settings.filenameTemplate.title")}
        className="glass-btn px-2 py-1.5 font-mono text-sm"
        value={template}
        placeholder={DEFAULT_FILENAME_TEMPLATE}
        spellCheck={false}
        onChange={(e) => setTemplate(e.target.value)}
      />
      <p className="text-xs opacity-70">{t("settings.filenameTemplate.description")}</p>
      <div className="flex flex-wrap gap-1">
        {FILENAME_TOKENS.map((token) => (
          <button
            key={token.key}
            type="button"
            className="glass-btn px-2 py-0.5 font-mono text-xs"
            title={`${token.label}: ${token.example}`}
            onClick={() => insert(token.key)}
          >
            {`{${token.key}}`}
          </button>
        ))}
      </div>
      <p className="text-xs" data-testid="filename-preview">
        {t("settings.filenameTemplate.preview")}:{" "}
        <span className="font-mono">{buildFilename(format, template, { counter, width: 1920, height: 1080 })}</span>
      </p>
    </SettingsSection>
  );
}
