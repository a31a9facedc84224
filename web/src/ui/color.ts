// Colour conversions used by the colour picker and the background panel.
// HSV and HSL carry hue in degrees (0..360) and the other two in percent.

export interface Rgb { r: number; g: number; b: number }
export interface Hsv { h: number; s: number; v: number }
export interface Hsl { h: number; s: number; l: number }

const HEX_COLOR = /^#[0-9a-fA-F]{6}$/;

export function isHexColor(text: string): boolean {
  return HEX_COLOR.test(text);
}

/** Reads the three two-digit fields after "#"; does not validate. */
export function hexToRgb(hex: string): Rgb {
  return {
    r: parseInt(hex.slice(1, 3), 16),
    g: parseInt(hex.slice(3, 5), 16),
    b: parseInt(hex.slice(5, 7), 16),
  };
}

function channelHex(value: number): string {
  const c = Math.min(255, Math.max(0, Math.round(value)));
  return (Number.isFinite(c) ? c : 0).toString(16).padStart(2, "0");
}

export function rgbToHex(r: number, g: number, b: number): string {
  return `#${channelHex(r)}${channelHex(g)}${channelHex(b)}`;
}

export function hexToHsv(hex: string): Hsv {
  const { r: r8, g: g8, b: b8 } = hexToRgb(hex);
  const r = r8 / 255, g = g8 / 255, b = b8 / 255;
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const d = max - min;
  const s = max === 0 ? 0 : d / max;
  let h = 0;
  if (d !== 0) {
    if (max === r) h = ((g - b) / d + (g < b ? 6 : 0)) / 6;
    else if (max === g) h = ((b - r) / d + 2) / 6;
    else h = ((r - g) / d + 4) / 6;
  }
  return { h: h * 360, s: s * 100, v: max * 100 };
}

export function hsvToHex(h: number, s: number, v: number): string {
  const sf = s / 100, vf = v / 100;
  const i = Math.floor((h / 360) * 6);
  const f = (h / 360) * 6 - i;
  const p = vf * (1 - sf);
  const q = vf * (1 - f * sf);
  const t = vf * (1 - (1 - f) * sf);
  const sectors: [number, number, number][] = [
    [vf, t, p], [q, vf, p], [p, vf, t], [p, q, vf], [t, p, vf], [vf, p, q],
  ];
  const [r, g, b] = sectors[((i % 6) + 6) % 6];
  return rgbToHex(r * 255, g * 255, b * 255);
}

export function rgbToHsl(r8: number, g8: number, b8: number): Hsl {
  const r = r8 / 255, g = g8 / 255, b = b8 / 255;
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const l = (max + min) / 2;
  let h = 0;
  let s = 0;
  if (max !== min) {
    const d = max - min;
    s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
    if (max === r) h = ((g - b) / d + (g < b ? 6 : 0)) / 6;
    else if (max === g) h = ((b - r) / d + 2) / 6;
    else h = ((r - g) / d + 4) / 6;
  }
  return { h: Math.round(h * 360), s: Math.round(s * 100), l: Math.round(l * 100) };
}

function hueToChannel(p: number, q: number, t: number): number {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1 / 6) return p + (q - p) * 6 * t;
  if (t < 1 / 2) return q;
  if (t < 2 / 3) return p + (q - p) * (2 / 3 - t) * 6;
  return p;
}

export function hslToRgb(h: number, s: number, l: number): Rgb {
  const hf = h / 360, sf = s / 100, lf = l / 100;
  if (sf === 0) {
    const c = Math.round(lf * 255);
    return { r: c, g: c, b: c };
  }
  const q = lf < 0.5 ? lf * (1 + sf) : lf + sf - lf * sf;
  const p = 2 * lf - q;
  return {
    r: Math.round(hueToChannel(p, q, hf + 1 / 3) * 255),
    g: Math.round(hueToChannel(p, q, hf) * 255),
    b: Math.round(hueToChannel(p, q, hf - 1 / 3) * 255),
  };
}
