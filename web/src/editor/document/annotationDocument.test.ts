import { beforeEach, describe, expect, it } from "vitest";
import { createAnnotationDocumentOwner } from "./annotationDocument";
import { useAnnotationStore } from "./annotationStore";
import { useImageStore } from "../image/imageStore";
import { useCropStore } from "../crop/cropStore";
import { fakeObjectUrls, resetEditorStores } from "../test/resetStores";

beforeEach(() => {
  resetEditorStores();
  fakeObjectUrls();
});

describe("annotation document", () => {
  it("mirrors the stores while connected and stops on disconnect", () => {
    const owner = createAnnotationDocumentOwner();
    const doc = () => owner.store.getState();
    expect(doc().source).toMatchObject({ objectUrl: "", width: 0, height: 0 });
    expect(doc().source.bytes).toHaveLength(0);
    owner.connect();

    useImageStore.getState().setImageFromBytes(new Uint8Array([1, 2]), 30, 20);
    expect(doc().source).toMatchObject({ width: 30, height: 20 });
    expect(doc().cropRect).toEqual({ x: 0, y: 0, width: 30, height: 20 });

    doc().addAnnotation({ type: "rectangle", x: 1, y: 2, rotation: 0, draggable: true });
    expect(doc().annotations).toHaveLength(1);
    expect(doc().canUndo).toBe(true);

    doc().setCropRect({ x: 1, y: 1, width: -5, height: 4 });
    expect(doc().cropRect).toEqual({ x: 1, y: 1, width: 0, height: 4 });
    expect(useCropStore.getState().cropRect).toEqual({ x: 1, y: 1, width: -5, height: 4 });

    owner.disconnect();
    useAnnotationStore.getState().clearAnnotations();
    expect(doc().annotations).toHaveLength(1);
  });

  it("commits text drafts with the three outcomes", () => {
    const owner = createAnnotationDocumentOwner();
    owner.connect();
    const doc = () => owner.store.getState();
    expect(doc().commitTextDraft()).toBe("none");
    const id = doc().addAnnotation({ type: "text", x: 0, y: 0, rotation: 0, draggable: true, text: "a" });
    doc().setEditingTextId(id);
    doc().setEditingTextDraft(" b ");
    expect(doc().commitTextDraft()).toBe("committed");
    expect(doc().annotations[0].text).toBe("b");
    doc().setEditingTextId(id);
    doc().setEditingTextDraft("  ");
    expect(doc().commitTextDraft()).toBe("discarded");
    expect(doc().annotations).toHaveLength(0);
  });

  it("refuses every operation once disposed and publishes nothing more", () => {
    const owner = createAnnotationDocumentOwner();
    owner.connect();
    owner.dispose();
    expect(() => owner.store.getState().undo()).toThrow("AnnotationDocumentOwner has been disposed");
    useAnnotationStore.getState().setDragLivePosition({ id: "x", x: 0, y: 0, width: 1, height: 1 });
    expect(owner.store.getState().dragLivePosition).toBeNull();
  });
});
