// Reading order of recognised words: rows top to bottom, left to right in a
// row. A pairwise "tops within 10 px" rule is not transitive (three words 9 px
// apart would form a cycle), so rows are formed by one sweep over the words
// sorted by top: a word joins the current row while its top is within 10 px
// of that row's first word.
import type { OcrWord } from "./types";

export const ROW_TOLERANCE_PX = 10;

export function sortByReadingOrder(words: readonly OcrWord[]): OcrWord[] {
  const byTop = [...words].sort((a, b) => a.bbox.y - b.bbox.y || a.bbox.x - b.bbox.x);
  const out: OcrWord[] = [];
  let row: OcrWord[] = [];
  const flush = () => out.push(...row.sort((a, b) => a.bbox.x - b.bbox.x));
  for (const word of byTop) {
    if (row.length > 0 && Math.abs(word.bbox.y - row[0].bbox.y) >= ROW_TOLERANCE_PX) {
      flush();
      row = [];
    }
    row.push(word);
  }
  flush();
  return out;
}
