// Canvas gradients of the background: catalogue records and "gradient:" CSS texts.

export type ColorStops = (number | string)[];

export type CanvasGradient =
  | { kind: "linear"; start: { x: number; y: number }; end: { x: number; y: number }; stops: ColorStops }
  | { kind: "radial"; center: { x: number; y: number }; radius: number; stops: ColorStops };

/** A line through the centre at `angle` degrees: 0 runs left to right, 90 top to bottom. */
export function linearPoints(W: number, H: number, angle: number) {
  const a = (angle * Math.PI) / 180;
  const dx = (Math.cos(a) * W) / 2;
  const dy = (Math.sin(a) * H) / 2;
  return { start: { x: W / 2 - dx, y: H / 2 - dy }, end: { x: W / 2 + dx, y: H / 2 + dy } };
}

export function evenStops(colors: readonly string[]): ColorStops {
  const n = colors.length;
  return colors.flatMap((c, i) => [n > 1 ? i / (n - 1) : 0, c]);
}

export function catalogueGradient(g: { colors: string[]; direction?: string; angle?: number }, W: number, H: number): CanvasGradient {
  const stops = evenStops(g.colors);
  if (g.direction === "radial") return { kind: "radial", center: { x: W / 2, y: H / 2 }, radius: Math.max(W, H) / 2, stops };
  return { kind: "linear", ...linearPoints(W, H, g.angle ?? 0), stops };
}

/** Splits at commas that are not inside parentheses. */
function splitTopLevel(text: string): string[] {
  const parts: string[] = [];
  let depth = 0;
  let current = "";
  for (const ch of text) {
    if (ch === "(") depth++;
    if (ch === ")") depth--;
    if (ch === "," && depth === 0) {
      parts.push(current.trim());
      current = "";
    } else current += ch;
  }
  if (current.trim()) parts.push(current.trim());
  return parts;
}

/**
 * A CSS gradient text on the canvas. CSS angles start at "up" and turn
 * clockwise, so the canvas angle is the CSS angle − 90; a text without an
 * angle means 180deg, top to bottom.
 */
export function parseCssGradient(text: string, W: number, H: number): CanvasGradient | null {
  const t = text.trim();
  const match = /^(linear|radial)-gradient\((.*)\)$/s.exec(t);
  if (!match) return null;
  const args = splitTopLevel(match[2]);
  let cssAngle = 180;
  if (match[1] === "linear" && args.length && /deg\s*$/.test(args[0])) {
    cssAngle = parseFloat(args.shift()!);
  } else if (match[1] === "radial" && args.length && /^(circle|ellipse|closest|farthest|at\s)/.test(args[0])) {
    args.shift();
  } else if (match[1] === "linear" && args.length && /^to\s/.test(args[0])) {
    args.shift();
  }
  if (args.length === 0) return null;
  const stops: ColorStops = [];
  args.forEach((arg, i) => {
    const m = /^(.*?)(?:\s+(-?[\d.]+)%)?$/s.exec(arg)!;
    const offset = m[2] !== undefined ? Math.min(1, Math.max(0, parseFloat(m[2]) / 100)) : args.length > 1 ? i / (args.length - 1) : 0;
    stops.push(offset, m[1].trim());
  });
  if (match[1] === "radial") return { kind: "radial", center: { x: W / 2, y: H / 2 }, radius: Math.max(W, H) / 2, stops };
  return { kind: "linear", ...linearPoints(W, H, cssAngle - 90), stops };
}

/** The Konva fill attributes of a gradient. */
export function konvaFill(g: CanvasGradient): Record<string, unknown> {
  if (g.kind === "radial") {
    return {
      fillRadialGradientStartPoint: g.center,
      fillRadialGradientEndPoint: g.center,
      fillRadialGradientStartRadius: 0,
      fillRadialGradientEndRadius: g.radius,
      fillRadialGradientColorStops: g.stops,
    };
  }
  return { fillLinearGradientStartPoint: g.start, fillLinearGradientEndPoint: g.end, fillLinearGradientColorStops: g.stops };
}
