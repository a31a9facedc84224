import { beforeEach, describe, expect, it } from "vitest";
import { installMockBridge, type MockBridge } from "../../test/mockBridge";
import { useToastStore } from "../../ui";
import { setSaveBackend } from "../export/save";
import { fakeObjectUrls } from "../test/resetStores";
import { batchOutputPath, runStamp } from "./batchNames";
import { cancelBatchExport, startBatchExport, type BatchRunDeps } from "./batchRun";
import { isDroppableImage, pickInputFiles, typeByExtension } from "./batchFiles";
import { useBatchExportStore } from "./batchStore";

const STAMP_DATE = new Date(2026, 1, 26, 10, 30, 45);
const file = (name: string) => new File([new Uint8Array([1])], name, { type: "image/png" });
const toasts = () => useToastStore.getState().toasts.map((t) => [t.type, t.title, t.message]);
const store = () => useBatchExportStore.getState();

/** A folder that numbers taken names as the core's no-replace write does. */
function fakeFolder(existing: string[] = []) {
  const files = new Set(existing);
  const write = async (path: string, noReplace?: boolean) => {
    expect(noReplace).toBe(true);
    const dot = path.lastIndexOf(".");
    for (let n = 1; ; n++) {
      const candidate = n === 1 ? path : `${path.slice(0, dot)}_${n}${path.slice(dot)}`;
      if (!files.has(candidate)) {
        files.add(candidate);
        return candidate;
      }
    }
  };
  setSaveBackend({
    getDesktopDir: async () => "/d",
    getPicturesDir: async () => "/p",
    saveFile: (path, _data, noReplace) => write(path, noReplace),
    saveImageData: (path, _image, noReplace) => write(path, noReplace),
  });
  return files;
}

// jsdom's Blob cannot be read back; the run only asks for the bytes.
const encoded = () => ({ arrayBuffer: async () => new ArrayBuffer(3) }) as unknown as Blob;
const fakeBitmap = () => ({ width: 4, height: 3, close: () => undefined }) as unknown as ImageBitmap;
function deps(overrides: Partial<BatchRunDeps> = {}): Partial<BatchRunDeps> {
  return {
    decode: async () => fakeBitmap(),
    render: async () => encoded(),
    measureInsets: async () => null,
    now: () => STAMP_DATE,
    ...overrides,
  };
}

beforeEach(() => {
  fakeObjectUrls();
  useToastStore.setState({ toasts: [] });
  useBatchExportStore.setState({ items: [], outputDir: "/out", isExporting: false, completedCount: 0, errorCount: 0, cancelRequested: false, isOpen: true });
});

describe("batch output names", () => {
  it.each([
    ["/out", "a.webp", "webp", "/out/a_beautified_20260226_103045.webp"],
    ["/out/", ".png", "png", "/out/image_beautified_20260226_103045.png"],
    ["/out", "clip.gif", "gif", "/out/clip_beautified_20260226_103045.png"],
    ["/out", "my shot.v2.jpg", "jpeg", "/out/my_shot.v2_beautified_20260226_103045.jpeg"],
    ["C:\\out\\", "a.webp", "webp", "C:\\out\\a_beautified_20260226_103045.webp"],
  ] as const)("%s + %s as %s", (folder, name, format, expected) => {
    expect(batchOutputPath(folder, name, runStamp(STAMP_DATE), format)).toBe(expected);
  });

  it("two inputs of one name, and a second run at once, never overwrite", async () => {
    const folder = fakeFolder();
    store().addFiles([file("shot.png"), file("shot.png")]);
    await startBatchExport(deps());
    await startBatchExport(deps());
    expect([...folder]).toEqual([
      "/out/shot_beautified_20260226_103045.png",
      "/out/shot_beautified_20260226_103045_2.png",
      "/out/shot_beautified_20260226_103045_3.png",
      "/out/shot_beautified_20260226_103045_4.png",
    ]);
  });
});

describe("batch run", () => {
  const five = () => store().addFiles(["1.png", "2.png", "3.png", "4.png", "5.png"].map(file));

  it("all done: every item complete and the success toast", async () => {
    fakeFolder();
    five();
    await startBatchExport(deps());
    expect(store().items.map((i) => [i.status, i.progress])).toEqual(Array(5).fill(["complete", 100]));
    expect(store().isExporting).toBe(false);
    expect(toasts()).toEqual([["success", "Batch Export", "Exported 5 images"]]);
  });

  it("one failure in five: its own row, the run goes on", async () => {
    fakeFolder();
    five();
    let n = 0;
    await startBatchExport(deps({ decode: async () => (++n === 2 ? Promise.reject(new Error("broken picture")) : fakeBitmap()) }));
    expect(store().items.map((i) => i.status)).toEqual(["complete", "error", "complete", "complete", "complete"]);
    expect(store().items[1].error).toBe("broken picture");
    expect([store().completedCount, store().errorCount]).toEqual([4, 1]);
    expect(toasts()).toEqual([["info", "Batch Export", "Finished with 1 error (4/5 complete)"]]);
  });

  it("cancel during the third of five lets it finish and cancels the rest", async () => {
    fakeFolder();
    five();
    let n = 0;
    await startBatchExport(
      deps({
        render: async () => {
          if (++n === 3) cancelBatchExport();
          return encoded();
        },
      }),
    );
    expect(store().items.map((i) => i.status)).toEqual(["complete", "complete", "complete", "cancelled", "cancelled"]);
    expect(toasts()).toEqual([["info", "Batch Export", "Cancelled (3/5 complete)"]]);
    expect(store().cancelRequested).toBe(false);
  });

  it("a folder dropped meanwhile fails the item with its text", async () => {
    fakeFolder();
    store().addFiles([file("a.png")]);
    await startBatchExport(deps({ render: async () => (useBatchExportStore.setState({ outputDir: null }), encoded()) }));
    expect(store().items[0]).toMatchObject({ status: "error", error: "Output directory is not selected." });
  });

  it("nothing happens without a folder, with an empty queue or while running", async () => {
    const folder = fakeFolder();
    await startBatchExport(deps());
    useBatchExportStore.setState({ outputDir: null });
    store().addFiles([file("a.png")]);
    await startBatchExport(deps());
    useBatchExportStore.setState({ outputDir: "/out", isExporting: true });
    await startBatchExport(deps());
    expect(folder.size).toBe(0);
    expect(toasts()).toEqual([]);
  });
});

describe("batch queue", () => {
  let bridge: MockBridge;
  beforeEach(() => {
    bridge = installMockBridge();
  });

  it("60 browsed files add 50 with the limit toast", async () => {
    const paths = Array.from({ length: 60 }, (_, i) => `/pics/${i}.PNG`);
    bridge.on("plugin:dialog|open", (args) => {
      expect(args).toMatchObject({ multiple: true, title: "Select images", filters: [{ name: "Images", extensions: ["png", "jpg", "jpeg", "webp", "bmp", "gif", "tiff", "tif"] }] });
      return paths;
    });
    const fetched: string[] = [];
    globalThis.fetch = (async (url: string) => {
      fetched.push(url);
      return new Response(new Blob([new Uint8Array([1])], { type: "image/png" }));
    }) as typeof fetch;
    expect(await pickInputFiles()).toBe(50);
    expect(store().items).toHaveLength(50);
    expect(store().items[0]).toMatchObject({ fileName: "0.PNG", status: "pending" });
    expect(["a.TIF", "b.jpeg", "c.txt", "d"].map(typeByExtension)).toEqual(["image/tiff", "image/jpeg", "application/octet-stream", "application/octet-stream"]);
    expect(fetched[0]).toBe("app://localhost/asset/%2Fpics%2F0.PNG");
    expect(toasts()).toEqual([["info", "Batch Export", "Queue limit reached (max 50 images)"]]);
  });

  it("60 dropped files add 50 silently; only pictures are taken", () => {
    expect(store().addFiles(Array.from({ length: 60 }, (_, i) => file(`${i}.png`)))).toBe(50);
    expect(toasts()).toEqual([]);
    expect([{ name: "a.TIF", type: "" }, { name: "b", type: "image/bmp" }, { name: "c.txt", type: "text/plain" }].map(isDroppableImage)).toEqual([true, true, false]);
  });

  it("closing drops the previews but keeps the queue; nothing is removed while running", () => {
    store().addFiles([file("a.png"), file("b.png")]);
    store().close();
    expect(store().items.map((i) => [i.fileName, i.previewUrl])).toEqual([["a.png", undefined], ["b.png", undefined]]);
    useBatchExportStore.setState({ isExporting: true });
    store().removeItem(store().items[0].id);
    store().clearItems();
    expect(store().addFiles([file("c.png")])).toBe(0);
    expect(store().items).toHaveLength(2);
  });
});
