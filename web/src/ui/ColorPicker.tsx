import { useEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from "react";
import { hexToHsv, hexToRgb, hslToRgb, hsvToHex, isHexColor, rgbToHex, rgbToHsl, type Hsv } from "./color";
import { EyedropperIcon, SwitchIcon } from "./icons";

export interface ColorPickerProps {
  color: string;
  onChange: (color: string) => void;
}

type InputMode = "hex" | "rgb" | "hsl";
const NEXT_MODE: Record<InputMode, InputMode> = { hex: "rgb", rgb: "hsl", hsl: "hex" };

const HUE_STOPS: [number, string][] = [
  [0, "#ff0000"], [0.17, "#ffff00"], [0.33, "#00ff00"], [0.5, "#00ffff"],
  [0.67, "#0000ff"], [0.83, "#ff00ff"], [1, "#ff0000"],
];

interface EyeDropperLike {
  open(): Promise<{ sRGBHex: string }>;
}
type EyeDropperCtor = new () => EyeDropperLike;

function eyeDropperCtor(): EyeDropperCtor | undefined {
  return (window as unknown as { EyeDropper?: EyeDropperCtor }).EyeDropper;
}

/** Accepts a HEX edit only when it is "#" and exactly six hex digits ("#" added when missing). */
export function normalizeHexInput(text: string): string | null {
  const candidate = text.startsWith("#") ? text : `#${text}`;
  return isHexColor(candidate) ? candidate : null;
}

/** Reads a channel box: a whole number limited to 0..max, 0 when not a number. */
export function readChannel(text: string, max: number): number {
  const n = parseInt(text, 10);
  return Number.isNaN(n) ? 0 : Math.min(max, Math.max(0, n));
}

function fraction(e: { clientX: number; clientY: number }, el: HTMLElement) {
  const rect = el.getBoundingClientRect();
  const fx = rect.width > 0 ? (e.clientX - rect.left) / rect.width : 0;
  const fy = rect.height > 0 ? (e.clientY - rect.top) / rect.height : 0;
  return { x: Math.min(1, Math.max(0, fx)), y: Math.min(1, Math.max(0, fy)) };
}

const boxClass =
  "glass-flat h-7 w-full min-w-0 rounded-md px-1.5 text-center text-xs text-gray-800 outline-none focus:ring-2 focus:ring-purple-500/50 dark:text-gray-100";

/** Three whole-number boxes, each limited to 0..its maximum. */
function ChannelBoxes({
  channels,
  onChannel,
}: {
  channels: [name: string, value: number, max: number][];
  onChannel: (index: number, value: number) => void;
}) {
  return (
    <>
      {channels.map(([name, value, max], i) => (
        <input
          key={name}
          type="number"
          title={name}
          aria-label={name}
          min={0}
          max={max}
          value={value}
          onChange={(e) => onChannel(i, readChannel(e.target.value, max))}
          className={boxClass}
        />
      ))}
    </>
  );
}

export function ColorPicker({ color, onChange }: ColorPickerProps) {
  const [hsv, setHsv] = useState<Hsv>(() => hexToHsv(isHexColor(color) ? color : "#ff0000"));
  const [dragField, setDragField] = useState(false);
  const [dragHue, setDragHue] = useState(false);
  const [mode, setMode] = useState<InputMode>("hex");
  const fieldRef = useRef<HTMLCanvasElement>(null);
  const hueRef = useRef<HTMLCanvasElement>(null);
  const hsvRef = useRef(hsv);
  hsvRef.current = hsv;

  // Take outside changes only when they differ noticeably, so a hue picked on a grey stays.
  useEffect(() => {
    if (!isHexColor(color)) return;
    const next = hexToHsv(color);
    const cur = hsvRef.current;
    if (Math.abs(next.h - cur.h) > 1 || Math.abs(next.s - cur.s) > 1 || Math.abs(next.v - cur.v) > 1) {
      setHsv(next);
    }
  }, [color]);

  useEffect(() => {
    const ctx = fieldRef.current?.getContext("2d");
    if (!ctx) return;
    const { width, height } = ctx.canvas;
    const across = ctx.createLinearGradient(0, 0, width, 0);
    across.addColorStop(0, "#ffffff");
    across.addColorStop(1, hsvToHex(hsv.h, 100, 100));
    ctx.fillStyle = across;
    ctx.fillRect(0, 0, width, height);
    const down = ctx.createLinearGradient(0, 0, 0, height);
    down.addColorStop(0, "rgba(0,0,0,0)");
    down.addColorStop(1, "#000000");
    ctx.fillStyle = down;
    ctx.fillRect(0, 0, width, height);
  }, [hsv.h]);

  useEffect(() => {
    const ctx = hueRef.current?.getContext("2d");
    if (!ctx) return;
    const gradient = ctx.createLinearGradient(0, 0, ctx.canvas.width, 0);
    for (const [at, stop] of HUE_STOPS) gradient.addColorStop(at, stop);
    ctx.fillStyle = gradient;
    ctx.fillRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  }, []);

  const apply = (next: Hsv) => {
    setHsv(next);
    onChange(hsvToHex(next.h, next.s, next.v));
  };
  const pickField = (e: { clientX: number; clientY: number }) => {
    if (!fieldRef.current) return;
    const { x, y } = fraction(e, fieldRef.current);
    apply({ ...hsvRef.current, s: 100 * x, v: 100 * (1 - y) });
  };
  const pickHue = (e: { clientX: number; clientY: number }) => {
    if (!hueRef.current) return;
    const { x } = fraction(e, hueRef.current);
    apply({ ...hsvRef.current, h: 360 * x });
  };
  const pickRef = useRef({ pickField, pickHue });
  pickRef.current = { pickField, pickHue };

  useEffect(() => {
    if (!dragField && !dragHue) return;
    const onMove = (e: MouseEvent) => {
      if (dragField) pickRef.current.pickField(e);
      if (dragHue) pickRef.current.pickHue(e);
    };
    const onUp = () => {
      setDragField(false);
      setDragHue(false);
    };
    document.addEventListener("mousemove", onMove);
    document.addEventListener("mouseup", onUp);
    return () => {
      document.removeEventListener("mousemove", onMove);
      document.removeEventListener("mouseup", onUp);
    };
  }, [dragField, dragHue]);

  const startField = (e: ReactMouseEvent) => {
    e.preventDefault();
    setDragField(true);
    pickField(e);
  };
  const startHue = (e: ReactMouseEvent) => {
    e.preventDefault();
    setDragHue(true);
    pickHue(e);
  };

  const EyeDropper = eyeDropperCtor();
  const pickFromScreen = async () => {
    if (!EyeDropper) return;
    try {
      const result = await new EyeDropper().open();
      if (result?.sRGBHex) onChange(result.sRGBHex);
    } catch {
      // cancelled or refused: nothing to do
    }
  };

  const shown = isHexColor(color) ? color : hsvToHex(hsv.h, hsv.s, hsv.v);
  const rgb = hexToRgb(shown);
  const hsl = rgbToHsl(rgb.r, rgb.g, rgb.b);
  const current = hsvToHex(hsv.h, hsv.s, hsv.v);

  return (
    <div className="flex flex-col gap-3" data-testid="color-picker">
      <div className="relative h-[120px] w-full">
        <canvas
          ref={fieldRef}
          width={200}
          height={120}
          onMouseDown={startField}
          className="block h-[120px] w-full cursor-crosshair rounded-lg"
          data-testid="color-field"
        />
        <div
          data-testid="color-field-marker"
          className="pointer-events-none absolute h-4 w-4 -translate-x-1/2 -translate-y-1/2 rounded-full border-2 border-white shadow-[0_0_0_1px_rgba(0,0,0,0.3),0_1px_3px_rgba(0,0,0,0.4)]"
          style={{ left: `${hsv.s}%`, top: `${100 - hsv.v}%`, backgroundColor: current }}
        />
      </div>
      <div className="relative h-4 w-full">
        <canvas
          ref={hueRef}
          width={200}
          height={16}
          onMouseDown={startHue}
          className="block h-4 w-full cursor-pointer rounded-md"
          data-testid="hue-strip"
        />
        <div
          data-testid="hue-marker"
          className="pointer-events-none absolute top-0 h-4 w-2 -translate-x-1/2 rounded-sm border-2 border-white shadow-[0_0_0_1px_rgba(0,0,0,0.25)]"
          style={{ left: `${(hsv.h / 360) * 100}%` }}
        />
      </div>
      <div className="flex items-center gap-2">
        {EyeDropper && (
          <button
            type="button"
            title="Pick color from screen"
            aria-label="Pick color from screen"
            onClick={pickFromScreen}
            className="glass-btn flex h-8 w-8 shrink-0 items-center justify-center text-gray-600 dark:text-gray-300"
          >
            <EyedropperIcon size={14} />
          </button>
        )}
        <div
          className="h-8 w-8 shrink-0 rounded-lg border border-black/10 dark:border-white/15"
          style={{ backgroundColor: shown }}
          data-testid="color-swatch"
        />
        <div className="flex min-w-0 flex-1 gap-1">
          {mode === "hex" && (
            <input
              type="text"
              title="HEX"
              aria-label="HEX"
              placeholder="#000000"
              value={color}
              onChange={(e) => {
                const hex = normalizeHexInput(e.target.value.trim());
                if (hex) onChange(hex);
              }}
              className={boxClass + " font-mono"}
            />
          )}
          {mode === "rgb" && (
            <ChannelBoxes
              channels={[["R", rgb.r, 255], ["G", rgb.g, 255], ["B", rgb.b, 255]]}
              onChannel={(i, v) => {
                const next = [rgb.r, rgb.g, rgb.b];
                next[i] = v;
                onChange(rgbToHex(next[0], next[1], next[2]));
              }}
            />
          )}
          {mode === "hsl" && (
            <ChannelBoxes
              channels={[["H", hsl.h, 360], ["S", hsl.s, 100], ["L", hsl.l, 100]]}
              onChannel={(i, v) => {
                const next = [hsl.h, hsl.s, hsl.l];
                next[i] = v;
                const out = hslToRgb(next[0], next[1], next[2]);
                onChange(rgbToHex(out.r, out.g, out.b));
              }}
            />
          )}
        </div>
        <button
          type="button"
          title={`Switch to ${NEXT_MODE[mode].toUpperCase()}`}
          aria-label={`Switch to ${NEXT_MODE[mode].toUpperCase()}`}
          onClick={() => setMode(NEXT_MODE[mode])}
          className="glass-btn flex h-8 w-8 shrink-0 items-center justify-center text-gray-600 dark:text-gray-300"
        >
          <SwitchIcon size={14} />
        </button>
      </div>
    </div>
  );
}
