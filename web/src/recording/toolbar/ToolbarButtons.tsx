// The Stop and Cancel buttons both recording toolbars share, and the view
// they show once Stop was pressed.
import { useTranslation } from "../../i18n";

export function StopCancelButtons({ onStop, onCancel }: { onStop: () => void; onCancel: () => void }) {
  const { t } = useTranslation("toolbar");
  return (
    <>
      <span className="h-5 w-px bg-white/20" />
      <button type="button" className="toolbar-btn toolbar-btn-stop" title={t("recordingToolbarStopTitle")} onClick={onStop}>
        <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
          <rect width="10" height="10" rx="1.5" fill="currentColor" />
        </svg>
        {t("recordingToolbarStop")}
      </button>
      <button type="button" className="toolbar-btn toolbar-btn-cancel" title={t("recordingToolbarCancelTitle")} onClick={onCancel}>
        <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
          <path d="M1 1l8 8M9 1l-8 8" stroke="currentColor" strokeWidth="1.6" strokeLinecap="round" />
        </svg>
        {t("recordingToolbarCancel")}
      </button>
    </>
  );
}

export function StoppedView({ label, time, spinnerSeconds }: { label: string; time: string; spinnerSeconds?: number }) {
  return (
    <>
      <span className="encoding-spinner" style={spinnerSeconds ? { animationDuration: `${spinnerSeconds}s` } : undefined} />
      <span className="text-sm">{label}</span>
      <span className="font-mono text-sm tabular-nums">{time}</span>
    </>
  );
}

/** Lets the user move the toolbar by dragging anywhere but a button. */
export function dragWindow(e: React.MouseEvent, start: () => void): void {
  if (e.button === 0 && !(e.target as HTMLElement).closest("button")) start();
}
