import { useEffect, useState } from "react";

const SPOKES = 8;
// One step every 125 ms instead of a ring turning every frame: each frame it
// moves makes the web view composite the window again, which took so much CPU
// from decoding a large capture that it showed up seconds later.
const STEP_MS = 125;

/** Covers the canvas area while the screenshot's picture loads: eight spokes, the bright one stepping round. */
export function LoadingSpinner() {
  const [step, setStep] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setStep((s) => (s + 1) % SPOKES), STEP_MS);
    return () => clearInterval(timer);
  }, []);
  return (
    <div className="pointer-events-none absolute inset-0 flex items-center justify-center" data-editor-spinner="">
      <div className="relative h-8 w-8" style={{ transform: `rotate(${(step * 360) / SPOKES}deg)` }}>
        {Array.from({ length: SPOKES }, (_, i) => (
          <span
            key={i}
            className="absolute left-[14px] top-0 h-[10px] w-1 rounded-full bg-white"
            style={{ transform: `rotate(${(i * 360) / SPOKES}deg)`, transformOrigin: "2px 16px", opacity: (i + 1) / SPOKES }}
          />
        ))}
      </div>
    </div>
  );
}
