import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";
import { Icon, type IconProps } from "../../ui/icons";
import { toast } from "../../ui";
import { useExportStore } from "../export/exportStore";
import { logError } from "../log";
import { DeleteTemplateDialog, RenameTemplateDialog, SaveTemplateDialog } from "./TemplateDialogs";
import { downloadTemplateFile, readTemplateFile } from "./templateFiles";
import { useTemplateStore } from "./templateStore";
import type { Template } from "./templateTypes";

const CopyIcon = (p: IconProps) => <Icon {...p}><rect x="9" y="9" width="12" height="12" rx="2" /><path d="M5 15V5a2 2 0 0 1 2-2h10" /></Icon>;
const PencilIcon = (p: IconProps) => <Icon {...p}><path d="M12 20h9" /><path d="M16.5 3.5a2.1 2.1 0 0 1 3 3L7 19l-4 1 1-4z" /></Icon>;
const BinIcon = (p: IconProps) => <Icon {...p}><path d="M3 6h18M8 6V4h8v2M6 6l1 14h10l1-14" /></Icon>;

const SMALL = "flex h-6 flex-1 items-center justify-center rounded bg-white/5 text-gray-300 hover:bg-white/10 disabled:cursor-not-allowed disabled:opacity-40";
const ACTION = "flex-1 rounded-md bg-white/10 px-2 py-1.5 text-xs font-medium hover:bg-white/15 disabled:opacity-50";

type Dialog = { kind: "save" } | { kind: "rename"; template: Template } | { kind: "delete"; template: Template } | null;

function TemplateCard({ template, disabled, onRename, onDelete }: { template: Template; disabled: boolean; onRename: () => void; onDelete: () => void }) {
  const { t } = useTranslation("sidebar");
  const store = useTemplateStore.getState;
  return (
    <div className="flex flex-col gap-1" data-template-id={template.id}>
      <button type="button" disabled={disabled} className="overflow-hidden rounded-md bg-white/5 text-left hover:ring-2 hover:ring-blue-400 disabled:opacity-50" onClick={() => store().applyTemplate(template.id)}>
        {template.thumbnail && template.thumbnail.length > "data:image/png;base64,".length ? (
          <img src={template.thumbnail} alt="" className="h-20 w-full object-cover" draggable={false} />
        ) : (
          <div className="h-20 w-full bg-gray-500/40" />
        )}
        <span className="flex items-center gap-1 px-1.5 py-1 text-xs">
          <span className="truncate">{template.name}</span>
          {template.isBuiltIn && <span className="shrink-0 rounded bg-white/10 px-1 text-[10px] text-gray-400">{t("builtIn")}</span>}
        </span>
      </button>
      <div className="flex gap-1">
        <button type="button" className={SMALL} title={t("duplicate")} aria-label={t("duplicate")} disabled={disabled} onClick={() => store().duplicateTemplate(template.id)}>
          <CopyIcon size={12} />
        </button>
        <button type="button" className={SMALL} title={t("renameTemplate")} aria-label={t("renameTemplate")} disabled={disabled || template.isBuiltIn} onClick={onRename}>
          <PencilIcon size={12} />
        </button>
        <button type="button" className={SMALL} title={t("common:delete")} aria-label={t("common:delete")} disabled={disabled || template.isBuiltIn} onClick={onDelete}>
          <BinIcon size={12} />
        </button>
      </div>
    </div>
  );
}

/** Saved looks in the Export panel: save, exchange as a file, apply with one press. */
export function TemplateLibrary() {
  const { t } = useTranslation("sidebar");
  const [open, setOpen] = useState(true);
  const [dialog, setDialog] = useState<Dialog>(null);
  const input = useRef<HTMLInputElement>(null);
  useTemplateStore((s) => s.userTemplates);
  useTemplateStore((s) => s.builtInThumbnailsReady);
  const isExporting = useExportStore((s) => s.isExporting);
  const templates = useTemplateStore.getState().getAllTemplates();

  useEffect(() => {
    void useTemplateStore.getState().initBuiltInThumbnails();
  }, []);

  const importFile = async (file: File | undefined) => {
    if (!file) return;
    try {
      useTemplateStore.getState().importTemplates(await readTemplateFile(file));
    } catch (error) {
      logError("TemplateLibrary:importTemplates", error);
      toast.error(t("templateLibrary"), t("templateImportFailed"));
    } finally {
      if (input.current) input.current.value = "";
    }
  };

  return (
    <section data-testid="template-library">
      <button type="button" className="mb-2 flex w-full items-center justify-between text-xs font-semibold uppercase text-gray-400" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        <span>
          {t("templateLibrary")} <span className="font-normal">({templates.length})</span>
        </span>
        <span aria-hidden>{open ? "▾" : "▸"}</span>
      </button>
      {open && (
        <div className="flex flex-col gap-2">
          <div className="flex gap-1">
            <button type="button" className={ACTION} disabled={isExporting} onClick={() => setDialog({ kind: "save" })}>
              {t("saveCurrentAsTemplate")}
            </button>
            <button type="button" className={ACTION} disabled={isExporting} onClick={() => downloadTemplateFile(useTemplateStore.getState().exportTemplates())}>
              {t("exportTemplates")}
            </button>
            <button type="button" data-testid="template-import" className={ACTION} disabled={isExporting} onClick={() => input.current?.click()}>
              {t("importTemplates")}
            </button>
            <input ref={input} type="file" accept="application/json" className="hidden" data-testid="template-import-input" onChange={(e) => void importFile(e.target.files?.[0])} />
          </div>
          {templates.length === 0 ? (
            <p className="text-xs text-gray-500">{t("noTemplates")}</p>
          ) : (
            <div className="grid max-h-80 grid-cols-2 gap-2 overflow-y-auto pr-1">
              {templates.map((tpl) => (
                <TemplateCard
                  key={tpl.id}
                  template={tpl}
                  disabled={isExporting}
                  onRename={() => setDialog({ kind: "rename", template: tpl })}
                  onDelete={() => setDialog({ kind: "delete", template: tpl })}
                />
              ))}
            </div>
          )}
        </div>
      )}
      {dialog &&
        createPortal(
          <>
        {dialog?.kind === "save" && <SaveTemplateDialog onSave={(name) => useTemplateStore.getState().saveCurrentAsTemplate(name)} onClose={() => setDialog(null)} />}
        {dialog?.kind === "rename" && (
          <RenameTemplateDialog current={dialog.template.name} onRename={(name) => useTemplateStore.getState().renameTemplate(dialog.template.id, name)} onClose={() => setDialog(null)} />
      )}
        {dialog?.kind === "delete" && (
          <DeleteTemplateDialog name={dialog.template.name} onDelete={() => useTemplateStore.getState().deleteTemplate(dialog.template.id)} onClose={() => setDialog(null)} />
      )}
          </>,
          document.body,
        )}
    </section>
  );
}
