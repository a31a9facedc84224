// Drawing with the pointer: what a press, move and release with each tool
// does to the document, and the text box for texts and callouts.
import { useCallback, useEffect, useRef } from "react";
import { useStore } from "zustand";
import type { DrawingHandlers, StagePointerEvent, Viewport } from "../../editor/canvas/canvasSlots";
import { useAnnotationDocumentStore } from "../../editor/document/AnnotationDocumentProvider";
import type { AnnotationDocumentStore } from "../../editor/document/annotationDocument";
import { useUIStore } from "../../stores/uiStore";
import { annotationFromDrag, annotationFromStroke, annotationFromText, constrainedPoint, numberAnnotation, type TextInputContext } from "../model/creation";
import { boxOf, resolveCalloutBubble, type Point } from "../model/geometry";
import { drawingStateOf, IDLE_DRAWING, type DrawingPreviewState, type TextInputPosition } from "./drawingState";
import { imageToScreen, pointerInImage } from "./pointer";

export interface DrawingInteraction extends DrawingHandlers {
  isDrawing: boolean;
  preview: DrawingPreviewState | null;
  textInputPos: TextInputPosition | null;
  handleStageClick: (e: StagePointerEvent) => void;
  submitText: (text: string) => void;
  cancelTextInput: () => void;
}

const STROKE_TOOLS = new Set(["freehand", "highlighter"]);

function isPrimary(e: StagePointerEvent): boolean {
  const evt = e.evt as MouseEvent;
  return !("button" in evt) || evt.button === 0;
}

const shiftOf = (e: StagePointerEvent) => !!(e.evt as MouseEvent).shiftKey;

export function useDrawingInteraction(viewport: Viewport): DrawingInteraction {
  const docStore = useAnnotationDocumentStore();
  const drawing = drawingStateOf(docStore);
  const state = useStore(drawing);
  const strokePoints = useRef<number[]>([]);
  const view = useRef(viewport);
  view.current = viewport;
  const disabled = viewport.interactionDisabled;

  const setActive = (flag: boolean) => {
    if (useUIStore.getState().isDrawingActive !== flag) useUIStore.getState().setDrawingActive(flag);
  };

  const reset = useCallback(() => {
    strokePoints.current = [];
    drawing.setState({ isDrawing: false, startPos: null, preview: null });
    setActive(false);
  }, [drawing]);

  // A disabled interaction drops whatever was under way.
  useEffect(() => {
    if (!disabled) return;
    const s = drawing.getState();
    if (s.isDrawing || s.preview || s.textInputPos) drawing.setState({ ...IDLE_DRAWING });
    strokePoints.current = [];
    setActive(false);
    const doc = docStore.getState();
    if (doc.focusBlurDrawingPreview) doc.setFocusBlurDrawingPreview(null);
  }, [disabled, drawing, docStore]);

  useEffect(() => () => setActive(false), []);

  const openTextInput = (at: Point, context: TextInputContext) => {
    const screen = imageToScreen(at, view.current);
    drawing.setState({ textInputPos: { x: at.x, y: at.y, screenX: screen.x, screenY: screen.y }, textInputContext: context });
  };

  const handleMouseDown = useCallback(
    (e: StagePointerEvent) => {
      const v = view.current;
      if (v.interactionDisabled || !isPrimary(e)) return;
      const doc = docStore.getState();
      const tool = doc.currentTool;
      if (tool === "select" || tool === "crop" || tool === "eyedropper") return;
      const p = pointerInImage(e.target.getStage(), v);
      if (!p) return;
      const open = drawing.getState().textInputPos !== null;
      if (tool === "text") {
        if (!open) openTextInput(p, { kind: "text" });
        return;
      }
      if (tool === "callout" && open) return;
      if (tool === "number") {
        doc.addAnnotation(numberAnnotation(p, doc.getNextNumber(), doc.toolSettings, v.stageScale));
        return;
      }
      const points = STROKE_TOOLS.has(tool) ? [p.x, p.y] : undefined;
      strokePoints.current = points ? [...points] : [];
      drawing.setState({
        isDrawing: true,
        startPos: p,
        preview: { type: tool, startX: p.x, startY: p.y, currentX: p.x, currentY: p.y, points },
      });
      setActive(true);
    },
    [docStore, drawing],
  );

  const handleMouseMove = useCallback(
    (e: StagePointerEvent) => {
      const s = drawing.getState();
      const doc = docStore.getState();
      const tool = doc.currentTool;
      if (!s.isDrawing || !s.startPos || tool === "select") {
        if (doc.focusBlurDrawingPreview) doc.setFocusBlurDrawingPreview(null);
        return;
      }
      const p = pointerInImage(e.target.getStage(), view.current);
      if (!p || !s.preview) return;
      if (STROKE_TOOLS.has(tool)) {
        strokePoints.current.push(p.x, p.y);
        drawing.setState({ preview: { ...s.preview, currentX: p.x, currentY: p.y, points: [...strokePoints.current] } });
        return;
      }
      const q = constrainedPoint(tool, s.startPos, p, shiftOf(e));
      drawing.setState({ preview: { ...s.preview, currentX: q.x, currentY: q.y } });
      if (tool === "focusBlur") doc.setFocusBlurDrawingPreview(boxOf(s.startPos, q));
    },
    [docStore, drawing],
  );

  const handleMouseUp = useCallback(
    (e: StagePointerEvent) => {
      const s = drawing.getState();
      if (!s.isDrawing) return;
      const doc = docStore.getState();
      const tool = doc.currentTool;
      const v = view.current;
      const p = pointerInImage(e.target.getStage(), v);
      const start = s.startPos;
      if (!p || !start) {
        if (doc.focusBlurDrawingPreview) doc.setFocusBlurDrawingPreview(null);
        reset();
        return;
      }
      if (tool === "callout") {
        reset();
        openTextInput(resolveCalloutBubble(start, p, v.stageScale), { kind: "callout", anchorX: start.x, anchorY: start.y });
        return;
      }
      if (STROKE_TOOLS.has(tool)) {
        const created = annotationFromStroke(tool as "freehand" | "highlighter", [...strokePoints.current, p.x, p.y], doc.toolSettings);
        reset();
        if (created) doc.addAnnotation(created);
        return;
      }
      if (doc.focusBlurDrawingPreview) doc.setFocusBlurDrawingPreview(null);
      const end = constrainedPoint(tool, start, p, shiftOf(e));
      const created = annotationFromDrag(tool, start, end, doc.toolSettings);
      reset();
      if (created) doc.addAnnotation(created);
    },
    [docStore, drawing, reset],
  );

  const handleStageClick = useCallback((e: StagePointerEvent) => {
    const doc = docStore.getState();
    if (doc.currentTool === "select" && e.target === e.target.getStage()) doc.setSelectedId(null);
  }, [docStore]);

  const submitText = useCallback((value: string) => submitTextEntry(docStore, value, view.current), [docStore]);
  const cancelTextInput = useCallback(() => cancelTextEntry(docStore), [docStore]);

  return {
    isDrawing: state.isDrawing,
    preview: state.preview,
    textInputPos: state.textInputPos,
    handleMouseDown,
    handleMouseMove,
    handleMouseUp,
    handleStageClick,
    submitText,
    cancelTextInput,
  };
}

/** Adds the typed text or callout (nothing for a blank entry) and closes the box. */
export function submitTextEntry(docStore: AnnotationDocumentStore, value: string, viewport: Viewport): void {
  const drawing = drawingStateOf(docStore);
  const s = drawing.getState();
  if (viewport.interactionDisabled || !s.textInputPos || !s.textInputContext) return;
  const doc = docStore.getState();
  const created = annotationFromText(value, s.textInputPos, s.textInputContext, doc.toolSettings, viewport.stageScale);
  drawing.setState({ textInputPos: null, textInputContext: null });
  if (created) {
    doc.addAnnotation(created);
    doc.setCurrentTool("select");
  }
}

export function cancelTextEntry(docStore: AnnotationDocumentStore): void {
  drawingStateOf(docStore).setState({ textInputPos: null, textInputContext: null });
  docStore.getState().setCurrentTool("select");
}
