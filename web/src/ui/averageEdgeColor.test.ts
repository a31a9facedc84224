import { averageEdgeColor, averageEdgePixels, sampleSide } from "./averageEdgeColor";

/** An n×n RGBA buffer: the edge band in one colour, the inside in another. */
function framed(n: number, band: number, edge: number[], inside: number[]) {
  const data = new Uint8ClampedArray(n * n * 4);
  for (let y = 0; y < n; y++)
    for (let x = 0; x < n; x++) {
      const onEdge = y < band || y >= n - band || x < band || x >= n - band;
      data.set([...(onEdge ? edge : inside), 255], (y * n + x) * 4);
    }
  return data;
}

describe("averageEdgeColor", () => {
  it("averages only the outer band of 10 %", () => {
    expect(averageEdgePixels(framed(50, 5, [10, 20, 30], [255, 255, 255]), 50)).toBe("#0a141e");
    // A band of one pixel on a small square; a wider band would pull white in.
    expect(averageEdgePixels(framed(9, 1, [0, 0, 0], [255, 255, 255]), 9)).toBe("#000000");
  });

  it("samples a 50x400 image on a 50x50 square", () => {
    expect(sampleSide(50, 400)).toBe(50);
    expect(sampleSide(4000, 3000)).toBe(100);
  });

  describe("loading", () => {
    let behaviour: "load" | "error";
    beforeEach(() => {
      class FakeImage {
        crossOrigin = "";
        width = 40;
        height = 40;
        naturalWidth = 40;
        naturalHeight = 40;
        onload: (() => void) | null = null;
        onerror: (() => void) | null = null;
        set src(_: string) {
          queueMicrotask(() => (behaviour === "load" ? this.onload?.() : this.onerror?.()));
        }
      }
      vi.stubGlobal("Image", FakeImage);
    });
    afterEach(() => vi.unstubAllGlobals());

    it("rejects only when the image cannot be loaded", async () => {
      behaviour = "error";
      await expect(averageEdgeColor("x.png")).rejects.toThrow("Failed to load image");
    });

    it("answers grey when no drawing context can be made", async () => {
      behaviour = "load";
      vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
      await expect(averageEdgeColor("x.png")).resolves.toBe("#808080");
    });

    it("answers grey when the pixels cannot be read", async () => {
      behaviour = "load";
      const ctx = {
        drawImage: () => {},
        getImageData: () => {
          throw new DOMException("tainted", "SecurityError");
        },
      };
      vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(ctx as never);
      await expect(averageEdgeColor("x.png")).resolves.toBe("#808080");
    });
  });
});
