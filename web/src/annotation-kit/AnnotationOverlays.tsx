// The HTML boxes over the stage: the new-text box and the edit box.
import { useStore } from "zustand";
import type { Viewport } from "../editor/canvas/canvasSlots";
import { useAnnotationDocumentStore } from "../editor/document/AnnotationDocumentProvider";
import { drawingStateOf } from "./interaction/drawingState";
import { cancelTextEntry, submitTextEntry } from "./interaction/useDrawingInteraction";
import { TextEditOverlay } from "./overlays/TextEditOverlay";
import { TextInputOverlay } from "./overlays/TextInputOverlay";

export function AnnotationOverlays({ viewport }: { viewport: Viewport }) {
  const store = useAnnotationDocumentStore();
  const input = useStore(drawingStateOf(store), (d) => d.textInputPos);
  return (
    <>
      {input && (
        <TextInputOverlay
          key={`${input.x},${input.y}`}
          position={input}
          scale={viewport.stageScale}
          onSubmit={(text) => submitTextEntry(store, text, viewport)}
          onCancel={() => cancelTextEntry(store)}
        />
      )}
      <TextEditOverlay viewport={viewport} />
    </>
  );
}
