// The library's small dialogs: a name to save under, a new name, and the
// question before a delete.
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Modal, toast } from "../../ui";

const FIELD = "w-full rounded-md border border-black/10 bg-white/80 px-2 py-1.5 text-sm text-gray-900 dark:border-white/10 dark:bg-black/30 dark:text-gray-100";
const BUTTON = "rounded-md px-3 py-1.5 text-sm font-medium";

function Footer({ onCancel, confirm, onConfirm, danger }: { onCancel: () => void; confirm: string; onConfirm: () => void; danger?: boolean }) {
  const { t } = useTranslation();
  return (
    <div className="flex justify-end gap-2 px-5 pb-4">
      <button type="button" className={`${BUTTON} bg-black/5 dark:bg-white/10`} onClick={onCancel}>
        {t("common:cancel")}
      </button>
      <button type="button" className={`${BUTTON} text-white ${danger ? "bg-red-500 hover:bg-red-600" : "bg-blue-500 hover:bg-blue-600"}`} onClick={onConfirm}>
        {confirm}
      </button>
    </div>
  );
}

/** A dialog asking for a name; a blank one is refused when `requireName` is set. */
function NameDialog(props: { id: string; title: string; initial: string; confirm: string; placeholder?: string; requireName: boolean; onName: (name: string) => void; onClose: () => void }) {
  const { t } = useTranslation("sidebar");
  const [name, setName] = useState(props.initial);
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.focus(), []);
  const submit = () => {
    if (props.requireName && !name.trim()) return toast.error(t("templateLibrary"), t("enterTemplateName"));
    props.onName(props.requireName ? name.trim() : name);
    props.onClose();
  };
  return (
    <Modal labelledBy={props.id} width={340} onBackdrop={props.onClose} onEscape={props.onClose}>
      <h2 id={props.id} className="px-5 pt-4 text-base font-semibold">{props.title}</h2>
      <label className="flex flex-col gap-1 px-5 py-3 text-xs">
        {t("templateName")}
        <input ref={field} className={FIELD} value={name} maxLength={props.requireName ? 100 : undefined} placeholder={props.placeholder} onChange={(e) => setName(e.target.value)} onKeyDown={(e) => e.key === "Enter" && submit()} />
      </label>
      <Footer onCancel={props.onClose} confirm={props.confirm} onConfirm={submit} />
    </Modal>
  );
}

export function SaveTemplateDialog({ onSave, onClose }: { onSave: (name: string) => void; onClose: () => void }) {
  const { t } = useTranslation("sidebar");
  return <NameDialog id="save-template-title" title={t("saveTemplate")} initial="" confirm={t("common:save")} placeholder={t("enterTemplateName")} requireName={false} onName={onSave} onClose={onClose} />;
}

export function RenameTemplateDialog({ current, onRename, onClose }: { current: string; onRename: (name: string) => void; onClose: () => void }) {
  const { t } = useTranslation("sidebar");
  return <NameDialog id="rename-template-title" title={t("renameTemplate")} initial={current} confirm={t("rename")} requireName onName={onRename} onClose={onClose} />;
}

export function DeleteTemplateDialog({ name, onDelete, onClose }: { name: string; onDelete: () => void; onClose: () => void }) {
  const { t } = useTranslation();
  return (
    <Modal labelledBy="delete-template-title" width={340} onBackdrop={onClose} onEscape={onClose}>
      <h2 id="delete-template-title" className="px-5 pt-4 text-base font-semibold">{t("common:delete")}</h2>
      <p className="px-5 py-3 text-sm">{`${t("sidebar:deleteTemplateConfirm")} ${name}`}</p>
      <Footer
        onCancel={onClose}
        confirm={t("common:delete")}
        danger
        onConfirm={() => {
          onDelete();
          onClose();
        }}
      />
    </Modal>
  );
}
