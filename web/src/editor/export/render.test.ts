import { describe, expect, it, vi } from "vitest";
import Konva from "konva";
import { useRecordingKonva } from "../../test/recordingKonva";
import { renderStageToDataUrl } from "./render";

// Konva's build for the browser: its Node build wants the native canvas package.
vi.mock("konva", async () => ({ default: (await vi.importActual<{ default: typeof Konva }>("konva/lib/index.js")).default }));

const { used, settle, pendingFrames } = useRecordingKonva();

describe("an export of the stage", () => {
  it("leaves the layers on screen as they were: no redraw, not even one a transformer asks for", () => {
    vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockReturnValue("data:image/png;base64,iVBO");
    const stage = new Konva.Stage({ container: document.createElement("div"), width: 400, height: 300, x: 40, y: 30, scaleX: 0.5, scaleY: 0.5 });
    const layer = new Konva.Layer();
    const box = new Konva.Rect({ x: 10, y: 10, width: 100, height: 80, fill: "red", name: "visual-only" });
    const handles = new Konva.Transformer({ nodes: [box] });
    layer.add(box, handles);
    stage.add(layer);
    settle();
    const drawn = used(layer.getCanvas()).length;
    const anchors = handles.findOne(".top-left")!.absolutePosition();

    expect(renderStageToDataUrl(stage, { format: "png", cropRect: { x: 0, y: 0, width: 200, height: 100 } })).toBe("data:image/png;base64,iVBO");

    expect(pendingFrames()).toBe(0);
    expect(used(layer.getCanvas()).length).toBe(drawn);
    expect([stage.position(), stage.scale(), box.visible()]).toEqual([{ x: 40, y: 30 }, { x: 0.5, y: 0.5 }, true]);
    expect(handles.findOne(".top-left")!.absolutePosition()).toEqual(anchors);
    // Afterwards the layer redraws as before.
    box.x(20);
    expect(pendingFrames()).toBe(1);
  });
});
