// A pinned screenshot: the image over the whole window, a hover bar to move
// it, fade it and close it, and thin edges to resize the frameless window.
import { useCallback, useEffect, useRef, useState } from "react";
import { getCurrentWindow, invoke, invokePlugin } from "../native";

export const CLOSE_AFTER_ERROR_MS = 1200;

interface PinData {
  image_base64?: string;
  width?: number;
  height?: number;
}

type View = { kind: "loading" } | { kind: "error"; message: string | null } | { kind: "image"; base64: string };

const EDGES: Array<{ direction: string; style: React.CSSProperties; cursor: string }> = [
  { direction: "North", style: { top: 0, left: 8, right: 8, height: 4 }, cursor: "ns-resize" },
  { direction: "South", style: { bottom: 0, left: 8, right: 8, height: 4 }, cursor: "ns-resize" },
  { direction: "West", style: { left: 0, top: 8, bottom: 8, width: 4 }, cursor: "ew-resize" },
  { direction: "East", style: { right: 0, top: 8, bottom: 8, width: 4 }, cursor: "ew-resize" },
  { direction: "NorthWest", style: { top: 0, left: 0, width: 8, height: 8 }, cursor: "nwse-resize" },
  { direction: "NorthEast", style: { top: 0, right: 0, width: 8, height: 8 }, cursor: "nesw-resize" },
  { direction: "SouthWest", style: { bottom: 0, left: 0, width: 8, height: 8 }, cursor: "nesw-resize" },
  { direction: "SouthEast", style: { bottom: 0, right: 0, width: 8, height: 8 }, cursor: "nwse-resize" },
];

function closeSelf(): void {
  void getCurrentWindow().close().catch(() => undefined);
}

export function PinPage({ label, opaque = false }: { label: string | null; opaque?: boolean }) {
  const [view, setView] = useState<View>({ kind: "loading" });
  const [opacity, setOpacity] = useState(100);
  const [hovered, setHovered] = useState(false);
  const closing = useRef<ReturnType<typeof setTimeout> | null>(null);

  const failAndClose = useCallback((message: string) => {
    setView({ kind: "error", message });
    closing.current = setTimeout(closeSelf, CLOSE_AFTER_ERROR_MS);
  }, []);

  const load = useCallback(async () => {
    if (!label) return failAndClose("Missing pin label");
    setView({ kind: "loading" });
    try {
      const data = await invoke<PinData | null>("get_pin_data", { label });
      if (!data?.image_base64) return failAndClose("Pin data not found");
      setView({ kind: "image", base64: data.image_base64 });
    } catch (e) {
      setView({ kind: "error", message: e instanceof Error ? e.message : "Failed to load pin data" });
    }
  }, [label, failAndClose]);

  useEffect(() => {
    void load();
    return () => {
      if (closing.current) clearTimeout(closing.current);
    };
  }, [load]);

  const close = () => {
    if (label) void invoke("close_pin_window", { label }).catch(() => closeSelf());
    else closeSelf();
  };
  const resize = (direction: string) => (e: React.MouseEvent) => {
    if (e.button !== 0) return;
    e.preventDefault();
    void invokePlugin("window", "start_resize_dragging", { direction }).catch(() => undefined);
  };

  if (view.kind === "loading")
    return <div data-testid="pin-loading" className="h-full w-full" style={{ background: opaque ? "#333" : "rgba(0,0,0,0.2)" }} />;

  if (view.kind === "error")
    return (
      <div
        data-testid="pin-error"
        className="flex h-full w-full flex-col items-center justify-center gap-2 text-xs text-white"
        style={{ background: opaque ? "#000" : "rgba(0,0,0,0.8)" }}
      >
        <p className="px-3 text-center">{view.message ?? "Unable to display pin"}</p>
        <div className="flex gap-2">
          {label && (
            <button type="button" className="rounded bg-white/20 px-2 py-1 hover:bg-white/30" onClick={() => void load()}>
              Retry
            </button>
          )}
          <button type="button" className="rounded bg-white/20 px-2 py-1 hover:bg-white/30" onClick={closeSelf}>
            Close
          </button>
        </div>
      </div>
    );

  return (
    <div className="relative h-full w-full select-none" onMouseEnter={() => setHovered(true)} onMouseLeave={() => setHovered(false)}>
      <img
        data-testid="pin-image"
        src={`data:image/png;base64,${view.base64}`}
        alt="Pinned screenshot"
        draggable={false}
        className="pointer-events-none absolute inset-0 h-full w-full select-none"
        style={{ opacity: opacity / 100 }}
      />
      {EDGES.map((edge) => (
        <div key={edge.direction} data-edge={edge.direction} className="absolute z-20" style={{ ...edge.style, cursor: edge.cursor }} onMouseDown={resize(edge.direction)} />
      ))}
      <div
        data-testid="pin-bar"
        className="absolute bottom-2 left-1/2 z-10 flex -translate-x-1/2 items-center gap-2 rounded-full px-3 py-1.5 transition-opacity duration-200"
        style={{
          background: "rgba(0,0,0,0.7)",
          backdropFilter: "blur(8px)",
          opacity: hovered ? 1 : 0,
          pointerEvents: hovered ? "auto" : "none",
        }}
      >
        <button
          type="button"
          aria-label="Drag pin window"
          title="Drag to move"
          className="cursor-move text-white/80 hover:text-white"
          onMouseDown={(e) => {
            if (e.button === 0) void getCurrentWindow().startDragging().catch(() => undefined);
          }}
        >
          <svg width="12" height="16" viewBox="0 0 12 16" fill="currentColor" aria-hidden>
            {[2, 8, 14].flatMap((y) => [3, 9].map((x) => <circle key={`${x}-${y}`} cx={x} cy={y} r="1.5" />))}
          </svg>
        </button>
        <input
          type="range"
          min={20}
          max={100}
          value={opacity}
          aria-label="Pin image opacity"
          title={`Opacity: ${Math.round(opacity)}%`}
          className="w-20"
          onChange={(e) => setOpacity(Number(e.target.value))}
        />
        <button type="button" aria-label="Close pin window" title="Close" className="text-white/80 hover:text-white" onClick={close}>
          <svg width="12" height="12" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2.5" aria-hidden>
            <path d="M18 6 6 18M6 6l12 12" />
          </svg>
        </button>
      </div>
    </div>
  );
}
