// Finishes a full-screen capture in "ask" mode: a small map and a list of the
// monitors; one monitor or all of them is captured.
import { useCallback, useEffect, useRef, useState } from "react";
import {
  acknowledgeCapture,
  cancelCapture,
  isCleanupPendingError,
  listMonitors,
  sleep,
  transitionCapture,
  type CaptureContinuation,
  type MonitorRecord,
} from "../../capture";
import { useTranslation } from "../../i18n";
import type { MonitorPickerMode } from "../../stores/uiStore";
import { logError } from "../capture/log";
import { acknowledgeFailure } from "../capture/sessionEnd";
import { ModalFrame } from "./ModalFrame";
import { withTimeout } from "./withTimeout";

const LIST_TIMEOUT_MS = 10_000;
const CLOSE_BEFORE_CAPTURE_MS = 100;

export type MonitorTarget = number | "all";

export interface MonitorPickerModalProps {
  isOpen: boolean;
  continuation: CaptureContinuation | null;
  mode: MonitorPickerMode;
  onClose: () => void;
  onFullscreenCapture: (target: MonitorTarget, continuation: CaptureContinuation) => Promise<void>;
}

export interface MonitorMap {
  scale: number;
  width: number;
  height: number;
  boxes: Array<{ monitor: MonitorRecord; left: number; top: number; width: number; height: number }>;
}

/** Places the monitors on a small map of the virtual desktop. */
export function monitorMap(monitors: MonitorRecord[]): MonitorMap {
  const bounds =
    monitors.length === 0
      ? { minX: 0, minY: 0, maxX: 1920, maxY: 1080 }
      : {
          minX: Math.min(...monitors.map((m) => m.x)),
          minY: Math.min(...monitors.map((m) => m.y)),
          maxX: Math.max(...monitors.map((m) => m.x + m.width)),
          maxY: Math.max(...monitors.map((m) => m.y + m.height)),
        };
  const desktopW = bounds.maxX - bounds.minX;
  const desktopH = bounds.maxY - bounds.minY;
  const scale = Math.min(400 / desktopW, 200 / desktopH, 0.15);
  return {
    scale,
    width: desktopW * scale,
    height: desktopH * scale,
    boxes: monitors.map((m) => ({
      monitor: m,
      left: (m.x - bounds.minX) * scale,
      top: (m.y - bounds.minY) * scale,
      width: m.width * scale,
      height: m.height * scale,
    })),
  };
}

export function MonitorPickerModal({ isOpen, continuation, mode, onClose, onFullscreenCapture }: MonitorPickerModalProps) {
  const { t } = useTranslation("modals");
  const [monitors, setMonitors] = useState<MonitorRecord[]>([]);
  const [loading, setLoading] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [selected, setSelected] = useState<MonitorTarget | null>(null);
  const generation = useRef(0);
  const latch = useRef(false);
  const closeButton = useRef<HTMLButtonElement>(null);
  const shown = isOpen && !!continuation && (mode !== "fullscreen" || continuation.action === "screen");

  const load = useCallback(async () => {
    const gen = ++generation.current;
    setLoading(true);
    setLoadError(null);
    try {
      const listed = await withTimeout(listMonitors(), LIST_TIMEOUT_MS, "Loading monitor list");
      if (gen !== generation.current) return;
      setMonitors(listed);
    } catch (e) {
      if (gen !== generation.current) return;
      logError("MonitorPickerModal:fetchMonitors", e);
      setMonitors([]);
      setLoadError(String(e));
    } finally {
      if (gen === generation.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    if (!shown) {
      generation.current++;
      return;
    }
    latch.current = false;
    setSelected(null);
    void load();
    closeButton.current?.focus();
    return () => {
      generation.current++;
    };
  }, [shown, continuation?.requestId, load]);

  const choose = async (target: MonitorTarget) => {
    if (!continuation || latch.current) return;
    latch.current = true;
    setSelected(target);
    onClose();
    await sleep(CLOSE_BEFORE_CAPTURE_MS);
    const context = target === "all" ? "MonitorPickerModal:selectAllMonitors" : "MonitorPickerModal:selectMonitor";
    try {
      await transitionCapture(continuation.requestId, "capturing");
    } catch (e) {
      // Still "selecting": no outcome is accepted there, so end it by cancel.
      logError(context, e);
      if (!isCleanupPendingError(e)) await cancelCapture(continuation.requestId).catch((err) => logError(context, err));
      return;
    }
    try {
      await onFullscreenCapture(target, continuation);
      await acknowledgeCapture(continuation, "delivered");
    } catch (e) {
      logError(context, e);
      if (!isCleanupPendingError(e)) await acknowledgeFailure(continuation, "deliveryFailed").catch((err) => logError(context, err));
    }
  };

  const cancel = () => {
    if (!continuation) return;
    onClose();
    cancelCapture(continuation.requestId).catch((e) => logError("MonitorPickerModal:cancel", e));
  };

  if (!shown) return null;
  const map = monitorMap(monitors);
  const numberOf = (m: MonitorRecord) => monitors.indexOf(m) + 1;

  return (
    <ModalFrame onCancel={cancel} labelledBy="monitor-picker-title" testId="monitor-picker">
      <div className="flex items-center justify-between gap-3 border-b border-black/10 px-5 py-4 dark:border-white/10">
        <div>
          <h2 id="monitor-picker-title" className="text-base font-semibold">
            {t("monitorPicker.fullscreenTitle")}
          </h2>
          <p className="text-xs text-gray-500">{t("monitorPicker.fullscreenHint")}</p>
        </div>
        <button
          ref={closeButton}
          type="button"
          className="rounded-lg px-2 py-1 text-lg leading-none hover:bg-black/5 dark:hover:bg-white/10"
          aria-label="Close (Escape)"
          onClick={cancel}
        >
          ×
        </button>
      </div>
      <div className="p-4">
        {loading ? (
          <p className="py-10 text-center text-sm text-gray-500">{t("monitorPicker.loading")}</p>
        ) : loadError !== null ? (
          <div className="py-6 text-center" role="alert">
            <p className="text-sm font-medium">{t("monitorPicker.loadFailedTitle")}</p>
            <p className="mt-1 text-xs text-gray-500">{t("monitorPicker.loadFailedMessage")}</p>
            <button type="button" className="mt-3 rounded-lg bg-purple-600 px-3 py-1.5 text-sm text-white" onClick={() => void load()}>
              {t("monitorPicker.retry")}
            </button>
          </div>
        ) : monitors.length === 0 ? (
          <p className="py-10 text-center text-sm text-gray-500">{t("monitorPicker.noMonitorsFound")}</p>
        ) : (
          <>
            <div className="relative mx-auto mb-4" style={{ width: map.width, height: map.height }}>
              {map.boxes.map(({ monitor, left, top, width, height }) => (
                <button
                  key={monitor.id}
                  type="button"
                  className={`absolute flex flex-col items-center justify-center rounded-md border text-xs font-semibold ${
                    selected === monitor.id ? "border-purple-500 bg-purple-500/30" : "border-gray-400 bg-black/5 hover:bg-purple-500/15 dark:bg-white/5"
                  }`}
                  style={{ left, top, width, height }}
                  onClick={() => void choose(monitor.id)}
                >
                  <span>{numberOf(monitor)}</span>
                  {monitor.is_primary && <span className="text-[10px] font-normal">{t("monitorPicker.primary")}</span>}
                </button>
              ))}
            </div>
            <ul className="flex flex-col gap-1">
              {monitors.length > 1 && (
                <li>
                  <button
                    type="button"
                    data-monitor-target="all"
                    className="flex w-full items-center gap-3 rounded-xl p-2 text-left hover:bg-black/5 dark:hover:bg-white/5"
                    onClick={() => void choose("all")}
                  >
                    <span className="flex h-8 w-8 items-center justify-center rounded-lg bg-purple-500/15 text-xs font-semibold">
                      {t("monitorPicker.allMonitorsShort")}
                    </span>
                    <span>
                      <span className="block text-sm font-medium">{t("monitorPicker.allMonitors")}</span>
                      <span className="block text-xs text-gray-500">{t("monitorPicker.allMonitorsDescription")}</span>
                    </span>
                  </button>
                </li>
              )}
              {monitors.map((m) => (
                <li key={m.id}>
                  <button
                    type="button"
                    data-monitor-target={m.id}
                    className="flex w-full items-center gap-3 rounded-xl p-2 text-left hover:bg-black/5 dark:hover:bg-white/5"
                    onClick={() => void choose(m.id)}
                  >
                    <span className="flex h-8 w-8 items-center justify-center rounded-lg bg-black/5 text-xs font-semibold dark:bg-white/10">
                      {numberOf(m)}
                    </span>
                    <span>
                      <span className="block text-sm font-medium">
                        {m.name || `Monitor ${numberOf(m)}`}
                        {m.is_primary && ` (${t("monitorPicker.primary")})`}
                      </span>
                      <span className="block text-xs text-gray-500">
                        {m.width}×{m.height} • Position: ({m.x}, {m.y})
                      </span>
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          </>
        )}
      </div>
      <div className="flex justify-end border-t border-black/10 px-5 py-3 dark:border-white/10">
        <button type="button" className="rounded-lg px-3 py-1.5 text-sm hover:bg-black/5 dark:hover:bg-white/10" onClick={cancel}>
          {t("monitorPicker.cancel")}
        </button>
      </div>
    </ModalFrame>
  );
}
