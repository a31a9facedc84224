import { useEffect, useRef, useState } from "react";
import { classNames } from "../classNames";
import { CheckCircleIcon, CloseIcon, ErrorCircleIcon, InfoIcon, SpinnerIcon, UploadIcon } from "../icons";
import { openUrl, revealItemInDir } from "./opener";
import type { Toast } from "./toastStore";

export const DEFAULT_TOAST_MS = 5000;
export const TOAST_LEAVE_MS = 300;

export interface ToastItemProps {
  toast: Toast;
  onDismiss: (id: string) => void;
}

const ICONS: Record<Toast["type"], JSX.Element> = {
  success: <CheckCircleIcon size={20} className="text-green-500" />,
  error: <ErrorCircleIcon size={20} className="text-red-500" />,
  info: <InfoIcon size={20} className="text-blue-500" />,
  loading: <SpinnerIcon size={20} className="animate-spin text-blue-500" />,
  progress: <UploadIcon size={20} className="animate-pulse text-purple-500" />,
};

const linkButton =
  "text-xs font-medium text-purple-600 underline underline-offset-2 hover:no-underline dark:text-purple-400";

export function ToastItem({ toast, onDismiss }: ToastItemProps) {
  const [leaving, setLeaving] = useState(false);
  const leaveTimer = useRef<ReturnType<typeof setTimeout>>();
  const onDismissRef = useRef(onDismiss);
  onDismissRef.current = onDismiss;
  const { id, duration } = toast;

  const leave = () => {
    setLeaving(true);
    clearTimeout(leaveTimer.current);
    leaveTimer.current = setTimeout(() => onDismissRef.current(id), TOAST_LEAVE_MS);
  };

  // Restarts whenever the id or the duration changes (a progress toast that reaches 100 %).
  useEffect(() => {
    if (duration === 0 || duration === null) return;
    const stay = setTimeout(() => {
      setLeaving(true);
      leaveTimer.current = setTimeout(() => onDismissRef.current(id), TOAST_LEAVE_MS);
    }, duration ?? DEFAULT_TOAST_MS);
    return () => clearTimeout(stay);
  }, [id, duration]);

  useEffect(() => () => clearTimeout(leaveTimer.current), []);

  const showInFolder = () => {
    revealItemInDir(toast.filePath!).catch((err) => console.error("Failed to show in folder:", err));
  };
  const openLink = () => {
    openUrl(toast.linkUrl!).catch((err) => console.error("Failed to open link:", err));
  };

  const bar = toast.progress === undefined ? null : Math.min(100, Math.max(0, toast.progress));

  return (
    <div
      role={toast.type === "error" ? "alert" : "status"}
      data-toast-id={id}
      data-toast-type={toast.type}
      className={classNames(
        "glass floating-panel pointer-events-auto flex w-full items-start gap-3 p-4 transition-all duration-300 ease-out",
        leaving ? "translate-x-4 opacity-0" : "translate-x-0 opacity-100",
      )}
    >
      <div className="shrink-0 pt-0.5">{ICONS[toast.type]}</div>
      <div className="min-w-0 flex-1">
        <p className="text-sm font-medium leading-5 text-gray-900 dark:text-gray-100">{toast.title}</p>
        {toast.message && (
          <p className="mt-0.5 truncate text-xs leading-4 text-gray-600 dark:text-gray-400">{toast.message}</p>
        )}
        {bar !== null && (
          <div className="mt-2 h-1.5 w-full overflow-hidden rounded-full bg-black/10 dark:bg-white/10">
            <div
              data-testid="toast-progress"
              className="h-full rounded-full bg-purple-500 transition-[width] duration-300"
              style={{ width: `${bar}%` }}
            />
          </div>
        )}
        {(toast.filePath || toast.linkUrl) && (
          <div className="mt-2 flex gap-3">
            {toast.filePath && (
              <button type="button" className={linkButton} onClick={showInFolder}>
                Show in Folder
              </button>
            )}
            {toast.linkUrl && (
              <button type="button" className={linkButton} onClick={openLink}>
                {toast.linkLabel || "Open"}
              </button>
            )}
          </div>
        )}
      </div>
      <button
        type="button"
        aria-label="Close"
        onClick={leave}
        className="shrink-0 rounded-md p-0.5 text-gray-400 transition-colors hover:bg-black/5 hover:text-gray-600 dark:hover:bg-white/10 dark:hover:text-gray-200"
      >
        <CloseIcon size={14} />
      </button>
    </div>
  );
}
