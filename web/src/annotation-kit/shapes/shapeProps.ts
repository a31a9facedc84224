// What every annotation component shares: selecting, dragging, the cursor
// and folding a resize into the record.
import type Konva from "konva";
import type { AnnotationDocumentStore } from "../../editor/document/annotationDocument";
import type { Annotation } from "../../editor/document/annotationTypes";
import { transformEndPatch } from "../model/transformEnd";

export interface ShapeProps {
  a: Annotation;
  store: AnnotationDocumentStore;
  selected: boolean;
  /** The select tool is active: shapes drag and select themselves. */
  selectMode: boolean;
  editing: boolean;
  stageScale: number;
}

type KEvent = Konva.KonvaEventObject<Event>;

/**
 * Konva measures a shape drawn by a function as empty. This ref gives it the
 * box it draws in (its own coordinates), so its client rect covers it: a
 * lifted annotation's canvas is sized by that rect.
 */
export const drawsWithin =
  (box: { x: number; y: number; width: number; height: number }) =>
  (node: Konva.Shape | null): void => {
    if (node) node.getSelfRect = () => box;
  };

export function setCursor(e: KEvent, cursor: string): void {
  const container = e.target.getStage()?.container();
  if (container) container.style.cursor = cursor;
}

/** Pointer and drag handlers of a shape's top node. */
export function interactive({ a, store, selectMode }: Pick<ShapeProps, "a" | "store" | "selectMode">) {
  const select = () => {
    if (selectMode) store.getState().setSelectedId(a.id);
  };
  // Texts and callouts open their edit box with any tool.
  const editText = () => {
    if (a.type === "text" || a.type === "callout") store.getState().setEditingTextId(a.id);
  };
  return {
    id: a.id,
    draggable: selectMode && a.draggable,
    onMouseEnter: (e: KEvent) => selectMode && setCursor(e, "pointer"),
    onMouseLeave: (e: KEvent) => setCursor(e, "default"),
    onClick: select,
    onTap: select,
    onDblClick: editText,
    onDblTap: editText,
    onDragEnd: (e: KEvent) => {
      if (e.target.id() !== a.id) return;
      store.getState().updateAnnotation(a.id, { x: e.target.x(), y: e.target.y() });
    },
    onTransformEnd: (e: KEvent) => foldTransform(e.target, a, store),
  };
}

export function foldTransform(node: Konva.Node, a: Annotation, store: AnnotationDocumentStore): void {
  const patch = transformEndPatch(a, {
    x: node.x(),
    y: node.y(),
    rotation: node.rotation(),
    scaleX: node.scaleX(),
    scaleY: node.scaleY(),
    width: node.width(),
  });
  node.scale({ x: 1, y: 1 });
  store.getState().updateAnnotation(a.id, patch);
}

export const sameShapeProps = (p: ShapeProps, q: ShapeProps) =>
  p.a === q.a && p.selected === q.selected && p.selectMode === q.selectMode && p.editing === q.editing && p.stageScale === q.stageScale && p.store === q.store;
