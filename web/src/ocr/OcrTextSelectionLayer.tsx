// The word overlay of text-select mode: hover, click, Shift and Ctrl/Cmd
// clicks and rectangle drags select recognised words on the image.
import type Konva from "konva";
import { useMemo, useRef, useState } from "react";
import { Layer, Rect } from "react-konva";
import { spanRect, toImagePoint } from "./pointerMath";
import { useTextSelectionStore } from "./textSelectionStore";
import { OcrWordIndex } from "./wordIndex";

type PointerEvent = Konva.KonvaEventObject<MouseEvent>;

const SELECTED_FILL = "rgba(59, 130, 246, 0.3)";
const HOVER_FILL = "rgba(59, 130, 246, 0.15)";
const DRAG_FILL = "rgba(59, 130, 246, 0.1)";
const DRAG_STROKE = "rgba(59, 130, 246, 0.5)";

export function OcrTextSelectionLayer({ width, height, offsetX, offsetY }: { width: number; height: number; offsetX: number; offsetY: number }) {
  const words = useTextSelectionStore((s) => s.words);
  const selected = useTextSelectionStore((s) => s.selectedWordIds);
  const hovered = useTextSelectionStore((s) => s.hoveredWordId);
  const dragging = useTextSelectionStore((s) => s.isDragging);
  const dragStart = useTextSelectionStore((s) => s.dragStart);
  const [dragPoint, setDragPoint] = useState<{ x: number; y: number } | null>(null);
  const ignoreClick = useRef(false);
  // Rebuilt when the words or the image size change.
  const index = useMemo(() => new OcrWordIndex(words), [words, width, height]);

  if (words.length === 0) return null;

  const imagePoint = (e: PointerEvent) => {
    const stage = e.target.getStage();
    const pointer = stage?.getPointerPosition();
    if (!stage || !pointer) return null;
    return toImagePoint(pointer, { x: stage.x(), y: stage.y(), scale: stage.scaleX() }, { x: offsetX, y: offsetY });
  };
  const endDrag = () => {
    const s = useTextSelectionStore.getState();
    s.setDragging(false);
    s.setDragStart(null);
    setDragPoint(null);
  };

  const onMouseMove = (e: PointerEvent) => {
    const p = imagePoint(e);
    if (!p) return;
    const s = useTextSelectionStore.getState();
    if (s.isDragging && s.dragStart) {
      setDragPoint(p);
      s.selectWordRange(index.wordsIn(spanRect(s.dragStart, p)).map((w) => w.id));
      return;
    }
    const id = index.wordAt(p.x, p.y)?.id ?? null;
    if (id !== s.hoveredWordId) s.setHoveredWord(id);
  };
  const onMouseDown = (e: PointerEvent) => {
    ignoreClick.current = false;
    if (e.evt.button !== 0) return;
    const p = imagePoint(e);
    if (!p || index.wordAt(p.x, p.y)) return;
    const s = useTextSelectionStore.getState();
    if (!e.evt.shiftKey && !e.evt.ctrlKey && !e.evt.metaKey) s.clearSelection();
    s.setDragStart(p);
    s.setDragging(true);
    setDragPoint(p);
  };
  const onMouseUp = () => {
    if (!useTextSelectionStore.getState().isDragging) return;
    endDrag();
    ignoreClick.current = true;
  };
  const onClick = (e: PointerEvent) => {
    if (ignoreClick.current) {
      ignoreClick.current = false;
      return;
    }
    const p = imagePoint(e);
    if (!p) return;
    const s = useTextSelectionStore.getState();
    const word = index.wordAt(p.x, p.y);
    const { shiftKey, ctrlKey, metaKey } = e.evt;
    if (word) {
      if (shiftKey && s.anchorWordId) s.selectRange(s.anchorWordId, word.id);
      else if (ctrlKey || metaKey) s.addToSelection(word.id);
      else s.selectWord(word.id);
    } else if (!shiftKey && !ctrlKey && !metaKey) {
      s.clearSelection();
    }
  };
  const onMouseLeave = () => {
    const s = useTextSelectionStore.getState();
    s.setHoveredWord(null);
    if (s.isDragging) endDrag();
  };

  const drag = dragging && dragStart && dragPoint ? spanRect(dragStart, dragPoint) : null;
  return (
    <Layer name="ocr-text-selection-layer" x={offsetX} y={offsetY}>
      <Rect
        x={0}
        y={0}
        width={width}
        height={height}
        fill="rgba(0,0,0,0.001)"
        onMouseMove={onMouseMove}
        onMouseDown={onMouseDown}
        onMouseUp={onMouseUp}
        onClick={onClick}
        onMouseLeave={onMouseLeave}
      />
      {words.map((w) =>
        selected.has(w.id) ? (
          <Rect key={w.id} {...w.bbox} fill={SELECTED_FILL} listening={false} />
        ) : w.id === hovered ? (
          <Rect key={w.id} {...w.bbox} fill={HOVER_FILL} listening={false} />
        ) : null,
      )}
      {drag && <Rect {...drag} fill={DRAG_FILL} stroke={DRAG_STROKE} strokeWidth={1} strokeScaleEnabled={false} listening={false} />}
    </Layer>
  );
}
