import { beforeEach, describe, expect, it, vi } from "vitest";
import { createAnnotationDocumentOwner, HISTORY_LIMIT, type QuickMarkupSessionView } from "./documentOwner";
import { TOOL_PRESETS } from "../model/tools";

const session = (over: Partial<QuickMarkupSessionView> = {}): QuickMarkupSessionView => ({
  sessionId: "s",
  png: [137, 80, 78, 71],
  sourceBounds: { width: 400, height: 300 },
  crop: { x: 10, y: 20, width: 100, height: 50 },
  activeWindowLabel: "region-overlay-0",
  ...over,
});

const rect = { type: "rectangle" as const, x: 1, y: 2, width: 30, height: 20, rotation: 0, draggable: true };

beforeEach(() => {
  URL.createObjectURL = vi.fn(() => "blob:quick-markup");
  URL.revokeObjectURL = vi.fn();
});

describe("starting from a session", () => {
  it.each([
    ["zero bounds", { sourceBounds: { width: 0, height: 5 } }, "Quick Markup source bounds must be positive"],
    ["no PNG", { png: undefined as unknown as number[] }, "Quick Markup source PNG is required"],
    ["a text as PNG", { png: "abc" as unknown as number[] }, "Quick Markup source PNG is invalid"],
    ["an array with a text", { png: [137, "P"] as unknown as number[] }, "Quick Markup source PNG is invalid"],
  ])("%s is refused", (_name, over, text) => {
    expect(() => createAnnotationDocumentOwner(session(over))).toThrow(text);
  });

  it("copies the bytes, owns a blob URL and takes the whole image without a crop", () => {
    const png = new Uint8Array([1, 2, 3]);
    const owner = createAnnotationDocumentOwner(session({ png, crop: null }));
    const doc = owner.store.getState();
    png[0] = 9;
    expect(Array.from(doc.source.bytes)).toEqual([1, 2, 3]);
    expect(doc.source.objectUrl).toBe("blob:quick-markup");
    expect(doc.cropRect).toEqual({ x: 0, y: 0, width: 400, height: 300 });
    expect(doc.currentTool).toBe("select");
  });

  it("copies the reply's plain array of numbers", () => {
    const png = [137, 80, 78, 71, 0, 255];
    const owner = createAnnotationDocumentOwner(session({ png }));
    png[0] = 1;
    expect(Array.from(owner.store.getState().source.bytes)).toEqual([137, 80, 78, 71, 0, 255]);
  });

  // The overlay's frozen image is drawn as it is when it is the source's size
  // and decoded; otherwise the editor decodes its own copy of the bytes.
  const picture = (width: number, height: number, complete = true) => {
    const img = new Image();
    Object.defineProperties(img, {
      naturalWidth: { value: width },
      naturalHeight: { value: height },
      complete: { value: complete },
    });
    img.setAttribute("src", "data:image/png;base64,AAAA");
    return img;
  };
  it.each([
    ["the decoded source", picture(400, 300), true],
    ["another size", picture(400, 301), false],
    ["one still loading", picture(400, 300, false), false],
    ["none", null, false],
  ])("a picture given: %s", (_name, img, used) => {
    const owner = createAnnotationDocumentOwner(session(), img);
    const element = owner.store.getState().source.imageElement;
    expect(element === img).toBe(used);
    if (!used) expect(element?.getAttribute("src")).toBe("blob:quick-markup");
    owner.dispose();
    // A borrowed picture stays the overlay's; an own element lets its image go.
    if (img) expect(img.getAttribute("src")).toBe("data:image/png;base64,AAAA");
  });
});

describe("a crop known only after the document was made", () => {
  it("is taken while nothing was done, normalised and without history", () => {
    const owner = createAnnotationDocumentOwner(session({ crop: null }));
    expect(owner.startAtCrop({ x: 390, y: 20, width: 50, height: 10 })).toBe(true);
    expect(owner.store.getState().cropRect).toEqual({ x: 390, y: 20, width: 10, height: 10 });
    expect(owner.store.getState().canUndo).toBe(false);
  });

  it.each<[string, (o: ReturnType<typeof createAnnotationDocumentOwner>) => void]>([
    ["after a drawing", (o) => o.store.getState().addAnnotation(rect)],
    ["after the crop was moved", (o) => o.store.getState().setCropRect({ x: 0, y: 0, width: 50, height: 50 })],
    ["after an undone change", (o) => (o.store.getState().addAnnotation(rect), o.store.getState().undo())],
    ["once disposed", (o) => o.dispose()],
  ])("is refused %s", (_name, act) => {
    const owner = createAnnotationDocumentOwner(session());
    act(owner);
    const before = owner.store.getState().cropRect;
    expect(owner.startAtCrop({ x: 1, y: 1, width: 5, height: 5 })).toBe(false);
    expect(owner.store.getState().cropRect).toEqual(before);
  });
});

describe("history", () => {
  it("keeps 50 entries and a new change after an undo ends redo", () => {
    const owner = createAnnotationDocumentOwner(session());
    const doc = () => owner.store.getState();
    for (let i = 0; i < HISTORY_LIMIT + 1; i++) doc().addAnnotation({ ...rect, x: i });
    let undone = 0;
    while (doc().canUndo) {
      doc().undo();
      undone++;
    }
    expect(undone).toBe(50);
    expect(doc().annotations).toHaveLength(1);
    expect(doc().canRedo).toBe(true);
    doc().setCropRect({ x: 0, y: 0, width: 10, height: 10 });
    expect(doc().canRedo).toBe(false);
  });

  it("records a gesture once, and not at all when it changed nothing", () => {
    const owner = createAnnotationDocumentOwner(session());
    const doc = () => owner.store.getState();
    const id = doc().addAnnotation(rect);
    doc().updateAnnotationSilent(id, { x: 50 });
    doc().updateAnnotationSilent(id, { x: 1 });
    doc().commitHistory();
    doc().undo();
    expect(doc().annotations).toHaveLength(0); // only the add was recorded
    doc().redo();
    doc().updateAnnotationSilent(id, { x: 60 });
    doc().updateAnnotationSilent(id, { x: 70 });
    doc().commitHistory();
    doc().undo();
    expect(doc().annotations[0].x).toBe(1);
  });

  it("removes a blank text on commit and brings it back on undo", () => {
    const owner = createAnnotationDocumentOwner(session());
    const doc = () => owner.store.getState();
    const id = doc().addAnnotation({ type: "text", x: 0, y: 0, rotation: 0, draggable: true, text: "hello" });
    doc().setEditingTextId(id);
    doc().setEditingTextDraft("   ");
    expect(doc().commitTextDraft()).toBe("discarded");
    expect(doc().annotations).toHaveLength(0);
    doc().undo();
    expect(doc().annotations[0].text).toBe("hello");
    expect(doc().editingTextId).toBeNull();
  });

  it("ignores changes that change nothing and a type in the changes", () => {
    const owner = createAnnotationDocumentOwner(session());
    const doc = () => owner.store.getState();
    const id = doc().addAnnotation(rect);
    doc().undo();
    doc().redo();
    doc().updateAnnotation(id, { x: 1, type: "arrow" });
    expect(doc().annotations[0].type).toBe("rectangle");
    doc().undo();
    expect(doc().annotations).toHaveLength(0);
    doc().setCropRect({ x: 10, y: 20, width: 100, height: 50 });
    expect(doc().canUndo).toBe(false);
  });
});

describe("tools", () => {
  it("brings the preset back whenever a tool is chosen and refuses others", () => {
    const owner = createAnnotationDocumentOwner(session());
    const doc = () => owner.store.getState();
    doc().setCurrentTool("rectangle");
    owner.store.setState({ toolSettings: { ...doc().toolSettings, strokeColor: "#0000ff", strokeWidth: 9 } });
    doc().setCurrentTool("arrow");
    doc().setCurrentTool("rectangle");
    expect(doc().toolSettings).toMatchObject(TOOL_PRESETS.rectangle);
    expect(doc().toolSettings.strokeColor).toBe("#ff0000");
    expect(() => doc().setCurrentTool("ellipse")).toThrow("Tool ellipse is not available in Quick Markup");
    expect(() => doc().addAnnotation({ ...rect, type: "ellipse" })).toThrow("Tool ellipse is not available in Quick Markup");
  });
  it.each(Object.entries(TOOL_PRESETS))("preset of %s", (tool, preset) => {
    const owner = createAnnotationDocumentOwner(session());
    owner.store.getState().setCurrentTool(tool);
    expect(owner.store.getState().toolSettings).toMatchObject(preset);
  });
});

describe("escape cascade and disposal", () => {
  it("cancels a gesture, then commits a draft, then disposes", () => {
    const owner = createAnnotationDocumentOwner(session());
    const doc = () => owner.store.getState();
    const id = doc().addAnnotation({ type: "text", x: 0, y: 0, rotation: 0, draggable: true, text: "a" });
    doc().updateAnnotationSilent(id, { x: 40 });
    expect(owner.handleEscape()).toBe("gesture-cancelled");
    expect(doc().annotations[0].x).toBe(0);
    doc().setEditingTextId(id);
    doc().setEditingTextDraft("b");
    expect(owner.handleEscape()).toBe("draft-committed");
    expect(doc().annotations[0].text).toBe("b");
    expect(owner.handleEscape()).toBe("session-cancelled");
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:quick-markup");
    expect(doc().annotations).toEqual([]);
    expect(doc().cropRect).toEqual({ x: 0, y: 0, width: 0, height: 0 });
    expect(() => doc().undo()).toThrow("AnnotationDocumentOwner has been disposed");
    expect(() => owner.prepareForFinalize()).toThrow("AnnotationDocumentOwner has been disposed");
    expect(owner.handleEscape()).toBe("session-cancelled");
  });

  it("prepares a document that later edits do not reach", () => {
    const owner = createAnnotationDocumentOwner(session());
    const doc = () => owner.store.getState();
    const id = doc().addAnnotation(rect);
    doc().updateAnnotationSilent(id, { x: 5 });
    const prepared = owner.prepareForFinalize();
    expect(doc().canUndo).toBe(true);
    doc().updateAnnotation(id, { x: 99 });
    expect(prepared.annotations[0].x).toBe(5);
    expect(prepared.cropRect).toEqual({ x: 10, y: 20, width: 100, height: 50 });
  });
});
