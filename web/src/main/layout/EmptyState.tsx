// The prompt shown while no image is loaded: capture buttons and the main shortcuts.
import type { ReactNode } from "react";
import { useTranslation } from "../../i18n";
import { formatHotkey } from "../../shortcuts";
import { useSettings } from "../neighbours/settings";
import { ImageIcon, MonitorIcon, RecordIcon, RegionIcon, WindowIcon } from "./icons";

export interface EmptyStateProps {
  onCaptureScreen: () => void;
  onCaptureWindow: () => void;
  onCaptureRegion: () => void;
  onRecordGif: () => void;
}

function Key({ children }: { children: ReactNode }) {
  return (
    <kbd className="rounded-md border border-black/10 bg-black/5 px-1.5 py-0.5 font-mono text-[11px] dark:border-white/15 dark:bg-white/10">
      {children}
    </kbd>
  );
}

export function EmptyState({ onCaptureScreen, onCaptureWindow, onCaptureRegion, onRecordGif }: EmptyStateProps) {
  const { t } = useTranslation("canvas");
  const hotkeys = useSettings((s) => s.hotkeys);
  const fmt = (accelerator: string | undefined) => formatHotkey(accelerator, { useSymbols: false, separator: "+" });

  const buttons = [
    { label: t("screen"), tip: t("captureScreenShortcut", { shortcut: fmt(hotkeys.capture) }), icon: <MonitorIcon size={18} />, onClick: onCaptureScreen },
    { label: t("window"), tip: t("captureWindowShortcut", { shortcut: fmt(hotkeys.captureWindow) }), icon: <WindowIcon size={18} />, onClick: onCaptureWindow },
    { label: t("region"), tip: t("captureRegionShortcut", { shortcut: fmt(hotkeys.captureRegion) }), icon: <RegionIcon size={18} />, onClick: onCaptureRegion },
    { label: t("recordGif"), tip: t("recordGifShortcut", { shortcut: fmt(hotkeys.captureGif) }), icon: <RecordIcon size={18} />, onClick: onRecordGif },
  ];
  const rows: Array<[string, string]> = [
    [fmt(hotkeys.capture), t("captureScreen")],
    [fmt(hotkeys.captureBeautify), t("captureAndBeautify")],
    [fmt(hotkeys.copy), t("copyToClipboard")],
    [fmt(hotkeys.captureGif), t("recordGif")],
    ["?", t("allShortcuts")],
  ];

  return (
    <div className="absolute inset-0 flex items-center justify-center p-4" data-testid="empty-state">
      <div className="w-[80%] max-w-[36rem] rounded-3xl border-2 border-dashed border-gray-300 bg-white/40 p-12 text-center backdrop-blur-sm transition-all duration-300 hover:border-purple-400 hover:bg-purple-500/5 dark:border-gray-600 dark:bg-black/30 dark:hover:border-purple-500">
        <ImageIcon size={64} className="mx-auto text-gray-400" />
        <h2 className="mt-4 text-xl font-semibold text-gray-800 dark:text-gray-100">{t("dropOrPasteScreenshot")}</h2>
        <p className="mt-1 text-sm text-gray-500 dark:text-gray-400">{t("orUseShortcutsToCapture")}</p>
        <div className="mt-6 flex flex-wrap justify-center gap-2">
          {buttons.map((b) => (
            <button
              key={b.label}
              type="button"
              title={b.tip}
              onClick={b.onClick}
              className="glass-btn flex items-center gap-2 rounded-xl px-4 py-2 text-sm font-medium text-gray-700 transition-transform active:scale-95 dark:text-gray-200"
            >
              {b.icon}
              {b.label}
            </button>
          ))}
        </div>
        <div className="mt-8 flex items-center justify-center gap-3">
          <span className="h-px w-10 bg-gray-300 dark:bg-gray-600" />
          <span className="text-[11px] font-medium uppercase tracking-wider text-gray-400">{t("keyboardShortcuts")}</span>
          <span className="h-px w-10 bg-gray-300 dark:bg-gray-600" />
        </div>
        <dl className="mx-auto mt-3 grid max-w-xs grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-left text-sm">
          {rows.map(([keys, label]) => (
            <div key={label} className="contents">
              <dt className="font-mono text-xs leading-5 text-gray-500">{keys}</dt>
              <dd className="text-gray-700 dark:text-gray-300">{label}</dd>
            </div>
          ))}
        </dl>
        <p className="mt-6 text-xs text-gray-500 dark:text-gray-400">
          <Key>{fmt("CommandOrControl+V")}</Key> {t("toPaste")} • {t("dragImageFile")}
        </p>
        <p className="mt-2 text-xs text-gray-500 dark:text-gray-400">
          <Key>{fmt(hotkeys.capture)}</Key> {t("screen").toLowerCase()} • <Key>{fmt(hotkeys.captureRegion)}</Key>{" "}
          {t("region").toLowerCase()} • <Key>{fmt(hotkeys.captureWindow)}</Key> {t("window").toLowerCase()}
        </p>
      </div>
    </div>
  );
}
