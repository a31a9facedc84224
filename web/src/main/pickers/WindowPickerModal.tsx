// Finishes a window capture: lists the capturable windows with thumbnails and
// captures the chosen one.
import { useCallback, useEffect, useRef, useState } from "react";
import {
  acknowledgeCapture,
  cancelCapture,
  captureWindowBytes,
  getWindowThumbnail,
  isCleanupPendingError,
  isWaylandSession,
  listWindows,
  type CaptureContinuation,
  type WindowRecord,
} from "../../capture";
import { useTranslation } from "../../i18n";
import { emit, errorText } from "../../native";
import { toast } from "../../ui";
import { getImageSize } from "../capture/images";
import { logError } from "../capture/log";
import { getSettings } from "../neighbours/settings";
import { ModalFrame } from "./ModalFrame";
import { withTimeout } from "./withTimeout";

const LIST_TIMEOUT_MS = 10_000;
const THUMBNAIL_TIMEOUT_MS = 5_000;
const THUMBNAIL_SIZE = 80;
const THUMBNAIL_BATCH = 5;

interface PickerWindow extends WindowRecord {
  thumbnail?: string;
  thumbnailLoading: boolean;
  thumbnailError: boolean;
}

export interface WindowPickerModalProps {
  isOpen: boolean;
  continuation: CaptureContinuation | null;
  onClose: () => void;
  onCapture: (bytes: Uint8Array, width: number, height: number) => void;
}

/** Windows worth offering, by application name. */
export function capturableWindows(windows: WindowRecord[]): WindowRecord[] {
  return windows
    .filter((w) => w.title.trim() !== "" && w.width > 0 && w.height > 0)
    .sort((a, b) => a.app_name.localeCompare(b.app_name));
}

export function WindowPickerModal({ isOpen, continuation, onClose, onCapture }: WindowPickerModalProps) {
  const { t } = useTranslation("modals");
  const [windows, setWindows] = useState<PickerWindow[]>([]);
  const [loading, setLoading] = useState(true);
  const [capturing, setCapturing] = useState(false);
  const [selectedId, setSelectedId] = useState<number | null>(null);
  const generation = useRef(0);
  const latch = useRef(false);
  const closeButton = useRef<HTMLButtonElement>(null);
  const shown = isOpen && continuation?.action === "window";

  const load = useCallback(async () => {
    const gen = ++generation.current;
    const current = () => gen === generation.current;
    setLoading(true);
    try {
      await isWaylandSession();
      const listed = capturableWindows(await withTimeout(listWindows(), LIST_TIMEOUT_MS, "Fetching window list"));
      if (!current()) return;
      if (listed.length === 0) toast.info(t("windowPicker.noWindowsTitle"), t("windowPicker.noWindowsMessage"));
      setWindows(listed.map((w) => ({ ...w, thumbnailLoading: true, thumbnailError: false })));
      setLoading(false);
      for (let i = 0; i < listed.length; i += THUMBNAIL_BATCH) {
        await Promise.all(
          listed.slice(i, i + THUMBNAIL_BATCH).map(async (w) => {
            let patch: Partial<PickerWindow>;
            try {
              const png = await withTimeout(getWindowThumbnail(w.id, THUMBNAIL_SIZE), THUMBNAIL_TIMEOUT_MS, "Loading thumbnail");
              patch = { thumbnail: `data:image/png;base64,${png}`, thumbnailLoading: false };
            } catch {
              patch = { thumbnailLoading: false, thumbnailError: true };
            }
            if (current()) setWindows((ws) => ws.map((x) => (x.id === w.id ? { ...x, ...patch } : x)));
          }),
        );
        if (!current()) return;
      }
    } catch (e) {
      if (!current()) return;
      logError("WindowPickerModal:fetchWindows", e);
      const text = errorText(e) || "Unknown error";
      if (text.includes("timed out")) {
        toast.error(t("windowPicker.requestTimedOutTitle"), t("windowPicker.requestTimedOutMessage"));
      } else if (/permission|access/i.test(text)) {
        toast.error(t("windowPicker.permissionRequiredTitle"), t("windowPicker.permissionRequiredMessage"));
      } else {
        toast.error(t("windowPicker.loadFailedTitle"), t("windowPicker.loadFailedMessage", { error: text }));
      }
      setWindows([]);
      setLoading(false);
    }
  }, [t]);

  useEffect(() => {
    if (!shown) {
      generation.current++;
      return;
    }
    latch.current = false;
    setCapturing(false);
    setSelectedId(null);
    setWindows([]);
    void load();
    closeButton.current?.focus();
    return () => {
      generation.current++;
    };
  }, [shown, continuation?.requestId, load]);

  const capture = async (windowId: number | null) => {
    if (windowId === null || !continuation || latch.current) return;
    latch.current = true;
    setCapturing(true);
    try {
      const bytes = await captureWindowBytes(continuation, windowId);
      const { width, height } = await getImageSize(bytes);
      if (getSettings().autoCopyWindow) {
        await emit("window-captured-auto-copy", { bytes: Array.from(bytes), width, height, continuation });
        return;
      }
      onCapture(bytes, width, height);
      await acknowledgeCapture(continuation, "delivered");
      onClose();
    } catch (e) {
      logError("WindowPickerModal:capture", e);
      const text = errorText(e);
      if (text.includes("timed out")) {
        toast.error(t("windowPicker.captureTimedOutTitle"), t("windowPicker.captureTimedOutMessage"));
      } else {
        toast.error(t("windowPicker.captureFailedTitle"), t("windowPicker.captureFailedMessage", { error: text }));
      }
      // With the clean-up pending the core owns the capture; the picker only
      // steps aside instead of staying open with nothing left to do.
      onClose();
      if (!isCleanupPendingError(e)) {
        await acknowledgeCapture(continuation, "deliveryFailed").catch((err) => logError("WindowPickerModal:capture", err));
      }
    }
  };

  const cancel = () => {
    if (latch.current || !continuation) return;
    onClose();
    cancelCapture(continuation.requestId).catch((e) => logError("WindowPickerModal:cancel", e));
  };

  if (!shown) return null;

  return (
    <ModalFrame onCancel={cancel} labelledBy="window-picker-title" testId="window-picker">
      <div className="flex items-center justify-between gap-3 border-b border-black/10 px-5 py-4 dark:border-white/10">
        <h2 id="window-picker-title" className="text-base font-semibold">
          {t("windowPicker.title")}
        </h2>
        <div className="flex items-center gap-2">
          <button
            type="button"
            className="rounded-lg px-2 py-1 text-sm hover:bg-black/5 disabled:opacity-50 dark:hover:bg-white/10"
            aria-label={t("windowPicker.refreshAria")}
            disabled={loading}
            onClick={() => void load()}
          >
            {"↻ "}
            {t("windowPicker.refresh")}
          </button>
          <button
            ref={closeButton}
            type="button"
            className="rounded-lg px-2 py-1 text-lg leading-none hover:bg-black/5 dark:hover:bg-white/10"
            aria-label={t("windowPicker.closeAria")}
            onClick={cancel}
          >
            ×
          </button>
        </div>
      </div>
      <div className="max-h-[60vh] min-h-40 overflow-y-auto p-3">
        {loading ? (
          <p className="py-10 text-center text-sm text-gray-500">{t("windowPicker.loading")}</p>
        ) : windows.length === 0 ? (
          <p className="py-10 text-center text-sm text-gray-500">{t("windowPicker.noWindowsFound")}</p>
        ) : (
          <ul className="flex flex-col gap-1">
            {windows.map((w) => (
              <li key={w.id}>
                <button
                  type="button"
                  data-window-id={w.id}
                  className={`flex w-full items-center gap-3 rounded-xl p-2 text-left transition-colors ${
                    selectedId === w.id ? "bg-purple-500/15 ring-1 ring-purple-500" : "hover:bg-black/5 dark:hover:bg-white/5"
                  }`}
                  onClick={() => setSelectedId(w.id)}
                  onDoubleClick={() => {
                    if (latch.current) return;
                    setSelectedId(w.id);
                    void capture(w.id);
                  }}
                >
                  <span className="flex h-16 w-20 shrink-0 items-center justify-center overflow-hidden rounded-lg bg-black/5 text-sm text-gray-500 dark:bg-white/5">
                    {w.thumbnailLoading ? "..." : w.thumbnailError ? "✕" : w.thumbnail ? <img src={w.thumbnail} alt="" className="max-h-full max-w-full object-contain" /> : "?"}
                  </span>
                  <span className="min-w-0">
                    <span className="block truncate text-sm font-medium">{w.title}</span>
                    <span className="block truncate text-xs text-gray-500">
                      {w.app_name} • {w.width}×{w.height}
                    </span>
                  </span>
                </button>
              </li>
            ))}
          </ul>
        )}
      </div>
      <div className="flex items-center justify-between gap-3 border-t border-black/10 px-5 py-3 dark:border-white/10">
        <span className="text-xs text-gray-500">{t("windowPicker.doubleClickHint")}</span>
        <div className="flex gap-2">
          <button type="button" className="rounded-lg px-3 py-1.5 text-sm hover:bg-black/5 dark:hover:bg-white/10" onClick={cancel}>
            {t("windowPicker.cancel")}
          </button>
          <button
            type="button"
            className="rounded-lg bg-purple-600 px-3 py-1.5 text-sm font-medium text-white hover:bg-purple-500 disabled:opacity-50"
            disabled={selectedId === null || capturing}
            onClick={() => void capture(selectedId)}
          >
            {capturing ? t("windowPicker.capturing") : t("windowPicker.capture")}
          </button>
        </div>
      </div>
    </ModalFrame>
  );
}
