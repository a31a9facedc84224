import { ToastItem } from "./ToastItem";
import type { Toast } from "./toastStore";

export interface ToastContainerProps {
  toasts: Toast[];
  onDismiss: (id: string) => void;
}

/** The stack in the bottom-right corner, newest at the bottom. */
export function ToastContainer({ toasts, onDismiss }: ToastContainerProps) {
  if (toasts.length === 0) return null;
  return (
    <div className="pointer-events-none fixed bottom-4 right-4 z-[200] flex w-full max-w-sm flex-col gap-2">
      {toasts.map((t) => (
        <ToastItem key={t.id} toast={t} onDismiss={onDismiss} />
      ))}
    </div>
  );
}
