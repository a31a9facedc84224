// A grid of 50 px cells over the image so that hover and rectangle selection
// test only the words near the pointer.
import type { OcrBox, OcrWord } from "./types";

export const CELL_PX = 50;

const contains = (b: OcrBox, x: number, y: number) => x >= b.x && x <= b.x + b.width && y >= b.y && y <= b.y + b.height;
const meets = (a: OcrBox, b: OcrBox) => a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;

export class OcrWordIndex {
  private readonly cells = new Map<string, OcrWord[]>();

  constructor(words: readonly OcrWord[]) {
    for (const word of words) {
      const { x, y, width, height } = word.bbox;
      for (let cx = Math.floor(x / CELL_PX); cx <= Math.floor((x + width) / CELL_PX); cx++)
        for (let cy = Math.floor(y / CELL_PX); cy <= Math.floor((y + height) / CELL_PX); cy++) {
          const key = `${cx},${cy}`;
          const list = this.cells.get(key);
          if (list) list.push(word);
          else this.cells.set(key, [word]);
        }
    }
  }

  /** The first word entered in the point's cell whose box holds the point, edges included. */
  wordAt(x: number, y: number): OcrWord | null {
    const list = this.cells.get(`${Math.floor(x / CELL_PX)},${Math.floor(y / CELL_PX)}`) ?? [];
    return list.find((w) => contains(w.bbox, x, y)) ?? null;
  }

  /** Every word whose box meets the rectangle (touching counts), once each, in first-seen order. */
  wordsIn(rect: OcrBox): OcrWord[] {
    const seen = new Set<string>();
    const out: OcrWord[] = [];
    for (let cx = Math.floor(rect.x / CELL_PX); cx <= Math.floor((rect.x + rect.width) / CELL_PX); cx++)
      for (let cy = Math.floor(rect.y / CELL_PX); cy <= Math.floor((rect.y + rect.height) / CELL_PX); cy++)
        for (const w of this.cells.get(`${cx},${cy}`) ?? []) {
          if (seen.has(w.id) || !meets(w.bbox, rect)) continue;
          seen.add(w.id);
          out.push(w);
        }
    return out;
  }
}
