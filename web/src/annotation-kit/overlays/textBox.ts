// Shared rules of the two text boxes: measuring, font loading and where focus may go.

let measureCanvas: HTMLCanvasElement | null = null;

/** Size of a multi-line text in a CSS font, one line per line break. */
export function measureText(text: string, font: string, lineHeight: number): { width: number; height: number } {
  measureCanvas ??= document.createElement("canvas");
  const ctx = measureCanvas.getContext("2d");
  const lines = text.split("\n");
  let width = 0;
  if (ctx) {
    ctx.font = font;
    for (const l of lines) width = Math.max(width, ctx.measureText(l).width);
  }
  return { width, height: lines.length * lineHeight };
}

export function cssFont(style: { fontStyle?: string; fontWeight?: string; fontSize: number; fontFamily?: string }): string {
  const family = style.fontFamily ?? "Inter";
  const quoted = /[\s]/.test(family) && !/^["']/.test(family) ? `"${family}"` : family;
  return `${style.fontStyle === "italic" ? "italic " : ""}${style.fontWeight ?? "normal"} ${style.fontSize}px ${quoted}`;
}

/** Asks the document's font loader for a font; failures leave the fallback font. */
export function requestFont(font: string): void {
  try {
    void document.fonts?.load(font).catch(() => undefined);
  } catch {
    // no font loader: the fallback font is used
  }
}

const KEEP_FOCUS = "[data-toolbar], [data-text-settings]";

/** Focus went to the settings bar or the text panel, which edit the box's style. */
export function isStyleControl(el: Element | null): boolean {
  return !!el?.closest?.(KEEP_FOCUS);
}

export function isFinalizer(el: Element | null): boolean {
  return !!el?.closest?.("[data-finalize-text-input]");
}

export const FOCUS_DELAY_MS = 50;
export const BLUR_COMMIT_MS = 150;
