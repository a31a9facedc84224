// The scrolling capture's toolbar: elapsed time, kept-frame count, Stop and
// Cancel. It asks the main page to act, by events; it never stops anything
// itself, and once Stop is pressed it only shows the stitching state.
import { useEffect, useState } from "react";
import { useTranslation } from "../../i18n";
import { emit, getCurrentWindow, listen } from "../../native";
import { dragWindow, StopCancelButtons, StoppedView } from "./ToolbarButtons";
import { formatElapsed, toolbarSurface } from "./toolbarTime";

interface Tick {
  elapsed_ms?: number;
  frame_count?: number;
}

export function ScrollingToolbar() {
  const { t } = useTranslation("toolbar");
  const [elapsed, setElapsed] = useState(0);
  const [frames, setFrames] = useState(0);
  const [stopping, setStopping] = useState(false);
  const [frozen, setFrozen] = useState("0:00");

  useEffect(() => {
    const pending = listen<Tick>("scroll-capture-tick", (e) => {
      setElapsed(e.payload?.elapsed_ms ?? 0);
      setFrames(e.payload?.frame_count ?? 0);
    });
    return () => void pending.then((unlisten) => unlisten());
  }, []);

  const stop = () => {
    if (stopping) return;
    setFrozen(formatElapsed(elapsed));
    setStopping(true);
    void emit("scrolling-toolbar-stop-request", {});
  };
  const cancel = () => {
    if (stopping) return;
    void emit("scrolling-toolbar-cancel-request", {});
  };
  const drag = (e: React.MouseEvent) => dragWindow(e, () => void getCurrentWindow().startDragging());

  return (
    <div className="flex h-screen w-screen items-center justify-center" onMouseDown={drag} style={{ cursor: "grab" }}>
      <div
        className={`${toolbarSurface(navigator.userAgent)} flex w-full items-center justify-center text-white`}
        style={{ height: 44, padding: "0 16px", gap: 10 }}
        data-testid="scrolling-toolbar"
      >
        {stopping ? (
          <StoppedView label={t("recordingToolbarStitching")} time={frozen} spinnerSeconds={0.8} />
        ) : (
          <>
            <span className="recording-dot" />
            <span className="font-mono text-sm tabular-nums" data-testid="scroll-time">
              {formatElapsed(elapsed)}
            </span>
            <span className="rounded-full bg-white/10 px-2 py-0.5 text-xs" data-testid="scroll-frames">
              {t("scrollFrameCount", { count: frames })}
            </span>
            <StopCancelButtons onStop={stop} onCancel={cancel} />
          </>
        )}
      </div>
    </div>
  );
}
