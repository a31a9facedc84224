// Copy, zoom out, the zoom figure, zoom in and fit, under the canvas.
import { useState } from "react";
import { useSettingsStore } from "../../stores/settingsStore";
import { editorExportActions } from "../exportActions";
import { useImageStore } from "../image/imageStore";
import { CopyIcon } from "../../annotation-kit/icons";

const BUTTON = "flex h-8 min-w-8 items-center justify-center rounded-lg px-2 text-sm text-gray-700 hover:bg-black/5 disabled:opacity-50 dark:text-gray-200 dark:hover:bg-white/10";

export function ZoomControls() {
  const scale = useImageStore((s) => s.scale);
  const closeAfterCopy = useSettingsStore((s) => s.closeAfterCopy);
  const [copying, setCopying] = useState(false);
  const zoom = (k: number) => useImageStore.getState().setScale(useImageStore.getState().scale * k);
  const copyLabel = closeAfterCopy ? "Copy and close window" : "Copy to Clipboard";
  return (
    <div data-zoom-controls="" className="absolute bottom-3 left-1/2 z-20 flex -translate-x-1/2 items-center gap-1 rounded-xl bg-white/80 p-1 shadow dark:bg-gray-800/80">
      <button
        type="button"
        className={BUTTON}
        title={copyLabel}
        aria-label={copyLabel}
        disabled={copying}
        onClick={() => {
          setCopying(true);
          void editorExportActions()
            .copyToClipboard({ closeAfterCopy })
            .finally(() => setCopying(false));
        }}
      >
        {copying ? <span className="h-4 w-4 animate-spin rounded-full border-2 border-gray-300 border-t-gray-600" /> : <CopyIcon size={16} />}
      </button>
      <button type="button" className={BUTTON} aria-label="Zoom out" title="Zoom out" onClick={() => zoom(1 / 1.1)}>
        −
      </button>
      <span className="w-14 text-center text-sm tabular-nums" data-zoom-percent="">
        {Math.round(scale * 100)}%
      </span>
      <button type="button" className={BUTTON} aria-label="Zoom in" title="Zoom in" onClick={() => zoom(1.1)}>
        +
      </button>
      <button type="button" className={BUTTON} aria-label="Fit" title="Fit" onClick={() => useImageStore.getState().fitToView()}>
        ⤢
      </button>
    </div>
  );
}
