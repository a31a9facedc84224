// The one selection frame, attached to the selected annotation's node.
import { useEffect, useRef } from "react";
import type Konva from "konva";
import { Transformer } from "react-konva";
import type { Annotation } from "../../editor/document/annotationTypes";
import { ANNOTATION_CONSTANTS } from "../model/tools";
import { UNROTATED_KINDS } from "../model/transformEnd";

const ANCHORS = ["top-left", "top-center", "top-right", "middle-right", "bottom-right", "bottom-center", "bottom-left", "middle-left"];

function targetNode(layer: Konva.Container, a: Annotation): Konva.Node | null {
  const nodes = layer.find((n: Konva.Node) => n.id() === a.id);
  if (a.type === "callout") return nodes.find((n) => n.name().includes("callout-bubble")) ?? null;
  return nodes[0] ?? null;
}

export function SelectionFrame({ selected, hidden }: { selected: Annotation | null; hidden: boolean }) {
  const ref = useRef<Konva.Transformer>(null);
  useEffect(() => {
    const tr = ref.current;
    // the stage, not the parent: during a drag the frame sits on a layer of its own
    const root = tr?.getStage() ?? tr?.getParent();
    if (!tr || !root) return;
    const node = selected && !hidden ? targetNode(root, selected) : null;
    const attached = tr.nodes();
    // Runs after every render of the layer: a frame already on its node draws nothing again.
    if (attached.length === (node ? 1 : 0) && (!node || attached[0] === node)) return;
    tr.nodes(node ? [node] : []);
    tr.getLayer()?.batchDraw();
  });
  const min = ANNOTATION_CONSTANTS.TRANSFORMER.MIN_SIZE;
  return (
    <Transformer
      ref={ref}
      name="visual-only annotation-transformer"
      enabledAnchors={ANCHORS}
      anchorSize={10}
      anchorCornerRadius={3}
      keepRatio={selected?.type === "number"}
      rotateEnabled={!!selected && !UNROTATED_KINDS.has(selected.type)}
      boundBoxFunc={(oldBox, newBox) => (Math.abs(newBox.width) < min || Math.abs(newBox.height) < min ? oldBox : newBox)}
    />
  );
}
