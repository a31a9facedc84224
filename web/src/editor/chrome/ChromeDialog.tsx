import type { ReactNode } from "react";
import { createPortal } from "react-dom";

/** A centred modal window with a title and an OK button. */
export function ChromeDialog({ title, onClose, children }: { title: string; onClose: () => void; children: ReactNode }) {
  return createPortal(
    <div data-panel-portal="" className="fixed inset-0 z-50 flex items-center justify-center bg-black/30" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div role="dialog" aria-label={title} data-toolbar="" className="w-72 rounded-xl bg-white p-4 text-sm shadow-xl dark:bg-gray-800 dark:text-gray-100">
        <h2 className="mb-3 font-semibold">{title}</h2>
        <div className="flex flex-col gap-3">{children}</div>
        <div className="mt-4 flex justify-end">
          <button type="button" className="rounded-md bg-sky-600 px-4 py-1.5 text-white hover:bg-sky-700" onClick={onClose}>
            OK
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}

export function ChoiceRow<T extends string>({ options, value, onChange, label }: { options: { id: T; label: string }[]; value: T; onChange: (v: T) => void; label?: string }) {
  return (
    <div className="flex flex-col gap-1">
      {label && <span className="text-xs text-gray-500">{label}</span>}
      <div className="flex gap-1">
        {options.map((o) => (
          <button
            key={o.id}
            type="button"
            aria-pressed={value === o.id}
            className={`flex-1 rounded-md border px-2 py-1 text-xs ${value === o.id ? "border-sky-500 bg-sky-500/15" : "border-black/10 dark:border-white/10"}`}
            onClick={() => onChange(o.id)}
          >
            {o.label}
          </button>
        ))}
      </div>
    </div>
  );
}
