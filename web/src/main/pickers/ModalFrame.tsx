import { useEffect, type ReactNode } from "react";

interface ModalFrameProps {
  onCancel: () => void;
  labelledBy: string;
  testId: string;
  children: ReactNode;
}

/** A centred dialog over a dimmed backdrop; Escape and a click beside the dialog cancel. */
export function ModalFrame({ onCancel, labelledBy, testId, children }: ModalFrameProps) {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") {
        e.preventDefault();
        onCancel();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onCancel]);

  return (
    <div
      className="fixed inset-0 z-[1000] flex items-center justify-center bg-black/40 backdrop-blur-sm"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onCancel();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={labelledBy}
        data-testid={testId}
        className="glass-heavy w-[min(36rem,92vw)] overflow-hidden rounded-2xl text-gray-900 shadow-2xl dark:text-gray-100"
      >
        {children}
      </div>
    </div>
  );
}
