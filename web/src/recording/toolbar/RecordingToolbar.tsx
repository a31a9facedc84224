// The GIF recording's toolbar: elapsed time, Stop and Cancel. Like the
// scrolling toolbar it only tells the main page, and after Stop it shows
// the encoding state until the main page closes it.
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "../../i18n";
import { recordSupportTrace } from "../../lib/supportTrace";
import { emit, getCurrentWindow, listen } from "../../native";
import { dragWindow, StopCancelButtons, StoppedView } from "./ToolbarButtons";
import { formatElapsed, toolbarSurface } from "./toolbarTime";

export function RecordingToolbar() {
  const { t } = useTranslation("toolbar");
  const [elapsed, setElapsed] = useState(0);
  const [stopping, setStopping] = useState(false);
  const [frozen, setFrozen] = useState("0:00");
  const stopped = useRef(false);

  useEffect(() => {
    const pending = listen<{ elapsed_ms?: number }>("recording-tick", (e) => setElapsed(e.payload?.elapsed_ms ?? 0));
    return () => void pending.then((unlisten) => unlisten());
  }, []);

  const stop = () => {
    if (stopped.current) return;
    stopped.current = true;
    recordSupportTrace("gif.toolbar.stop_clicked", `elapsed_ms=${elapsed}`);
    setFrozen(formatElapsed(elapsed));
    setStopping(true);
    void emit("recording-toolbar-stop-request", {}).then(() => recordSupportTrace("gif.toolbar.stop_emitted"));
  };
  const cancel = () => {
    if (stopped.current) return;
    void emit("recording-toolbar-cancel-request", {});
  };
  const drag = (e: React.MouseEvent) => dragWindow(e, () => void getCurrentWindow().startDragging());

  return (
    <div className="flex h-screen w-screen items-center justify-center" onMouseDown={drag} style={{ cursor: "grab" }}>
      <div
        className={`${toolbarSurface(navigator.userAgent)} flex w-full items-center justify-center text-white`}
        style={{ height: 44, padding: "0 12px", gap: 8 }}
      >
        {stopping ? (
          <StoppedView label={t("recordingToolbarEncoding")} time={frozen} />
        ) : (
          <>
            <span className="recording-dot" />
            <span className="font-mono text-sm tabular-nums">{formatElapsed(elapsed)}</span>
            <StopCancelButtons onStop={stop} onCancel={cancel} />
          </>
        )}
      </div>
    </div>
  );
}
