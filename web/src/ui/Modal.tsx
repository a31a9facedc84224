// A modal dialog over a dimmed backdrop. The caller decides what Escape and a
// click on the backdrop do; focus can be kept inside while it is open.
import { forwardRef, useEffect, useRef, type ReactNode, type RefObject } from "react";

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export interface ModalProps {
  labelledBy: string;
  width: number;
  onBackdrop?: () => void;
  onEscape?: () => void;
  /** Gets the focus when the dialog opens. */
  initialFocus?: RefObject<HTMLElement>;
  /** Tab and Shift+Tab cycle inside the dialog. */
  trapFocus?: boolean;
  className?: string;
  children: ReactNode;
}

export function Modal({ labelledBy, width, onBackdrop, onEscape, initialFocus, trapFocus, className, children }: ModalProps) {
  const panel = useRef<HTMLDivElement>(null);
  const handlers = useRef({ onEscape, trapFocus });
  handlers.current = { onEscape, trapFocus };

  useEffect(() => {
    initialFocus?.current?.focus();
  }, [initialFocus]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape" && handlers.current.onEscape) {
        e.preventDefault();
        handlers.current.onEscape();
        return;
      }
      if (e.key !== "Tab" || !handlers.current.trapFocus || !panel.current) return;
      const items = Array.from(panel.current.querySelectorAll<HTMLElement>(FOCUSABLE));
      if (items.length === 0) return;
      const first = items[0];
      const last = items[items.length - 1];
      const active = document.activeElement;
      const inside = active instanceof Node && panel.current.contains(active);
      if (e.shiftKey && (active === first || !inside)) {
        e.preventDefault();
        last.focus();
      } else if (!e.shiftKey && (active === last || !inside)) {
        e.preventDefault();
        first.focus();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  return (
    <div
      className="animate-backdrop-in fixed inset-0 z-[1000] flex items-center justify-center bg-black/40"
      data-testid="modal-backdrop"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onBackdrop?.();
      }}
    >
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-labelledby={labelledBy}
        className={`glass-heavy floating-panel animate-scale-in flex max-h-[80vh] flex-col overflow-hidden bg-[var(--glass-bg-heavy)] ${className ?? ""}`}
        style={{ width, maxWidth: "calc(100vw - 32px)" }}
      >
        {children}
      </div>
    </div>
  );
}

/** A dialog's title row with its "×" button (left out when onClose is absent). */
export const ModalHeader = forwardRef<HTMLButtonElement, { id: string; title: string; closeLabel: string; onClose?: () => void }>(
  function ModalHeader({ id, title, closeLabel, onClose }, closeRef) {
    return (
      <div className="flex items-center justify-between border-b border-black/5 px-5 py-3 dark:border-white/5">
        <h2 id={id} className="text-base font-semibold">
          {title}
        </h2>
        {onClose && (
          <button ref={closeRef} type="button" className="glass-btn h-7 w-7 text-lg leading-none" aria-label={closeLabel} onClick={onClose}>
            ×
          </button>
        )}
      </div>
    );
  },
);

export function PrimaryButton({ onClick, children }: { onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      className="rounded-lg bg-purple-500 px-4 py-1.5 text-sm font-medium text-white hover:bg-purple-600"
      onClick={onClick}
    >
      {children}
    </button>
  );
}
