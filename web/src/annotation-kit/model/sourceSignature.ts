// Identifies the picture a blur was filtered from, so an export can tell a
// ready blur of this picture from a stale one.

export interface SignatureSource {
  generation?: number | string | null;
  objectUrl: string;
  imageElement: HTMLImageElement | null;
}

const pictureNumbers = new WeakMap<HTMLImageElement, number>();
let nextPictureNumber = 1;

export function computeSourceSignature(source: SignatureSource): string {
  const generation = source.generation ?? "";
  const head = `${generation}|${source.objectUrl}`;
  const img = source.imageElement;
  if (!img) return `${head}|no-image`;
  let n = pictureNumbers.get(img);
  if (n === undefined) {
    n = nextPictureNumber++;
    pictureNumbers.set(img, n);
  }
  return `${head}|image:${n}`;
}
