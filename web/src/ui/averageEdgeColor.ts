// Average colour of an image's outer band, used as a matching background.

const FALLBACK = "#808080";

function loadImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.crossOrigin = "anonymous";
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error("Failed to load image"));
    img.src = url;
  });
}

/** Averages the pixels of the n×n RGBA buffer that lie in the edge band. */
export function averageEdgePixels(data: ArrayLike<number>, n: number): string | null {
  const band = Math.max(1, Math.floor(0.1 * n));
  let r = 0, g = 0, b = 0, count = 0;
  const add = (x: number, y: number) => {
    const i = (y * n + x) * 4;
    r += data[i];
    g += data[i + 1];
    b += data[i + 2];
    count += 1;
  };
  for (let y = 0; y < n; y++) {
    const edgeRow = y < band || y >= n - band;
    for (let x = 0; x < n; x++) {
      if (edgeRow || x < band || x >= n - band) add(x, y);
    }
  }
  if (count === 0) return null;
  const hex = (v: number) => Math.round(v / count).toString(16).padStart(2, "0");
  return `#${hex(r)}${hex(g)}${hex(b)}`;
}

/** Side of the sampling square: the smaller image side, at most 100. */
export function sampleSide(width: number, height: number): number {
  return Math.min(width, height, 100);
}

/** The edge average of a picture that is already loaded. */
export function averageEdgeColorOf(img: HTMLImageElement): string {
  try {
    const n = sampleSide(img.naturalWidth || img.width, img.naturalHeight || img.height);
    if (n <= 0) return FALLBACK;
    const canvas = document.createElement("canvas");
    canvas.width = n;
    canvas.height = n;
    const ctx = canvas.getContext("2d", { willReadFrequently: true });
    if (!ctx) return FALLBACK;
    ctx.drawImage(img, 0, 0, n, n);
    const { data } = ctx.getImageData(0, 0, n, n);
    return averageEdgePixels(data, n) ?? FALLBACK;
  } catch {
    // e.g. a canvas tainted by another origin
    return FALLBACK;
  }
}

export async function averageEdgeColor(url: string): Promise<string> {
  return averageEdgeColorOf(await loadImage(url));
}
