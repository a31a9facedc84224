import type { PanelPoint } from "./panelStorage";

export interface DragMetrics {
  width: number;
  height: number;
  /** Viewport left/top of the element without its current translation. */
  initialLeft: number;
  initialTop: number;
}

function boundAxis(value: number, initial: number, size: number, viewport: number, padding: number, snap: number) {
  const min = padding - initial;
  const max = viewport - initial - size - padding;
  if (max < min) return -initial;
  let v = Math.min(max, Math.max(min, value));
  if (snap > 0) {
    if (Math.abs(v - min) < snap) v = min;
    else if (Math.abs(v - max) < snap) v = max;
  }
  return v;
}

/** Keeps a translation inside the viewport (less padding) and snaps it to an edge within the threshold. */
export function boundPosition(
  p: PanelPoint,
  m: DragMetrics,
  viewport: { width: number; height: number },
  padding: number,
  snap: number,
): PanelPoint {
  return {
    x: boundAxis(p.x, m.initialLeft, m.width, viewport.width, padding, snap),
    y: boundAxis(p.y, m.initialTop, m.height, viewport.height, padding, snap),
  };
}

/** Moves a translation so that the element's current rectangle lies inside the viewport. */
export function clampToViewport(x: number, y: number, element: HTMLElement): PanelPoint {
  const rect = element.getBoundingClientRect();
  const baseLeft = rect.left - x;
  const baseTop = rect.top - y;
  const left = Math.min(Math.max(0, window.innerWidth - rect.width), Math.max(0, rect.left));
  const top = Math.min(Math.max(0, window.innerHeight - rect.height), Math.max(0, rect.top));
  return { x: left - baseLeft, y: top - baseTop };
}

/** Reads the translation from a CSS transform; null for a form it does not understand. */
export function parseTranslation(transform: string): PanelPoint | null {
  const t = transform.trim();
  if (t === "" || t === "none") return { x: 0, y: 0 };
  const nums = (body: string) => body.split(",").map((s) => parseFloat(s));
  let m = /^translate3d\(([^)]*)\)$/.exec(t);
  if (m) {
    const [x, y] = nums(m[1]);
    return Number.isFinite(x) && Number.isFinite(y) ? { x, y } : null;
  }
  m = /^matrix\(([^)]*)\)$/.exec(t);
  if (m) {
    const v = nums(m[1]);
    return v.length === 6 && Number.isFinite(v[4]) && Number.isFinite(v[5]) ? { x: v[4], y: v[5] } : null;
  }
  m = /^matrix3d\(([^)]*)\)$/.exec(t);
  if (m) {
    const v = nums(m[1]);
    return v.length === 16 && Number.isFinite(v[12]) && Number.isFinite(v[13]) ? { x: v[12], y: v[13] } : null;
  }
  return null;
}

export function translate3d(p: PanelPoint): string {
  return `translate3d(${p.x}px, ${p.y}px, 0)`;
}
