// Counts down before a delayed capture; at zero tells the main page to
// capture, on Escape that the user cancelled, and then closes its window.
import { useEffect, useRef, useState, type CSSProperties } from "react";
import { emit, getCurrentWindow, invoke } from "../native";
import type { CaptureContinuation } from "../capture/continuation";
import { continuationFrom, countFrom } from "./countdownParams";

const TICK_MS = 1000;
const PULSE_MS = 220;
const COMPLETE_DELAY_MS = 250;

/** Sends once more when the first send fails. */
async function send(event: string, payload: unknown) {
  try {
    await emit(event, payload);
  } catch {
    await emit(event, payload).catch(() => undefined);
  }
}

async function closeWindow(continuation: CaptureContinuation | null) {
  if (continuation) {
    try {
      await invoke<boolean>("close_countdown_window", { continuation });
      return;
    } catch {
      // The core no longer knows this capture: take the window down ourselves.
    }
  }
  await getCurrentWindow()
    .destroy()
    .catch(() => undefined);
}

export function CountdownPage({ search = window.location.search }: { search?: string }) {
  const params = new URLSearchParams(search);
  const start = countFrom(params.get("seconds"));
  const continuation = useRef(continuationFrom(params)).current;

  const [left, setLeft] = useState(start);
  const [done, setDone] = useState(false);
  const [pulse, setPulse] = useState(true);
  const finished = useRef(false);

  // Pulse: off, on again at the next frame, off after a moment.
  const pulseTimer = useRef<ReturnType<typeof setTimeout>>();
  const doPulse = () => {
    setPulse(false);
    requestAnimationFrame(() => {
      setPulse(true);
      clearTimeout(pulseTimer.current);
      pulseTimer.current = setTimeout(() => setPulse(false), PULSE_MS);
    });
  };

  useEffect(() => {
    pulseTimer.current = setTimeout(() => setPulse(false), PULSE_MS);
    const timer = setInterval(() => {
      setLeft((s) => {
        if (s <= 1) {
          clearInterval(timer);
          return 0;
        }
        return s - 1;
      });
      doPulse();
    }, TICK_MS);
    return () => {
      clearInterval(timer);
      clearTimeout(pulseTimer.current);
    };
  }, []);

  useEffect(() => {
    if (left !== 0 || finished.current) return;
    finished.current = true;
    setDone(true);
    const timer = setTimeout(() => {
      if (continuation) void send("countdown-complete", { continuation });
      void closeWindow(continuation);
    }, COMPLETE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [left, continuation]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" && e.code !== "Escape") return;
      e.preventDefault();
      e.stopPropagation();
      if (finished.current) return;
      finished.current = true;
      if (continuation) void send("countdown-cancel", { reason: "escape", continuation });
      void closeWindow(continuation);
    };
    window.addEventListener("keydown", onKey, true);
    document.addEventListener("keydown", onKey, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      document.removeEventListener("keydown", onKey, true);
    };
  }, [continuation]);

  return (
    <div style={container}>
      <div style={{ ...box, transform: pulse ? "scale(1.05)" : "scale(1)" }}>
        <div style={column}>
          {done ? (
            <span style={{ fontSize: 68 }}>📸</span>
          ) : (
            <span data-testid="countdown-seconds" style={{ fontSize: "clamp(60px, 40vw, 100px)" }}>
              {left}
            </span>
          )}
          {!done && <span style={hint}>Press Esc to cancel</span>}
        </div>
      </div>
    </div>
  );
}

const container: CSSProperties = {
  position: "fixed",
  inset: 0,
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  background: "transparent",
  userSelect: "none",
};
const box: CSSProperties = {
  width: 188,
  height: 188,
  maxWidth: "100%",
  maxHeight: "100%",
  borderRadius: "1.5rem",
  background: "rgba(0, 0, 0, 0.35)",
  color: "#fff",
  fontWeight: 700,
  lineHeight: 1,
  boxShadow: "0 25px 25px rgba(0, 0, 0, 0.15)",
  transition: "transform 200ms cubic-bezier(.4,0,.2,1)",
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
};
const column: CSSProperties = { display: "flex", flexDirection: "column", alignItems: "center", gap: "0.25rem" };
const hint: CSSProperties = { fontSize: 11, fontWeight: 500, color: "rgba(255, 255, 255, 0.85)", letterSpacing: "0.025em" };
