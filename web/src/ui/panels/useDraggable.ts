import { useCallback, useLayoutEffect, useRef, type PointerEvent as ReactPointerEvent } from "react";
import { boundPosition, translate3d, type DragMetrics } from "./geometry";
import type { PanelPoint } from "./panelStorage";

export interface UseDraggableOptions {
  initialPosition?: PanelPoint;
  boundaryPadding?: number;
  snapThreshold?: number;
  onPositionChange?: (position: PanelPoint) => void;
  constrainPosition?: (position: PanelPoint, element: HTMLElement) => PanelPoint;
}

const ORIGIN: PanelPoint = { x: 0, y: 0 };

function measure(el: HTMLElement, current: PanelPoint): DragMetrics {
  const rect = el.getBoundingClientRect();
  return { width: rect.width, height: rect.height, initialLeft: rect.left - current.x, initialTop: rect.top - current.y };
}

const viewport = () => ({ width: window.innerWidth, height: window.innerHeight });

/** Moves an element by its transform while a `data-drag-handle` inside it is dragged. */
export function useDraggable<T extends HTMLElement = HTMLDivElement>({
  initialPosition = ORIGIN,
  boundaryPadding = 20,
  snapThreshold = 20,
  onPositionChange,
  constrainPosition,
}: UseDraggableOptions = {}) {
  const elementRef = useRef<T>(null);
  const position = useRef<PanelPoint>({ ...initialPosition });
  const dragging = useRef(false);
  const offset = useRef<PanelPoint>(ORIGIN);
  const metrics = useRef<DragMetrics | null>(null);
  const frame = useRef<number | null>(null);
  const latest = useRef({ boundaryPadding, snapThreshold, onPositionChange, constrainPosition });
  latest.current = { boundaryPadding, snapThreshold, onPositionChange, constrainPosition };

  const apply = useCallback((p: PanelPoint) => {
    position.current = p;
    if (elementRef.current) elementRef.current.style.transform = translate3d(p);
  }, []);

  // The constraint measures the element where it stands, so it is placed at p
  // first; a correction computed from another place would be applied twice.
  const place = useCallback(
    (p: PanelPoint) => {
      apply(p);
      const el = elementRef.current;
      const fn = latest.current.constrainPosition;
      if (!el || !fn) return p;
      const c = fn(p, el);
      if (c.x !== p.x || c.y !== p.y) apply(c);
      return c;
    },
    [apply],
  );

  // On mount and whenever the initial position changes, before the first paint.
  const { x: ix, y: iy } = initialPosition;
  useLayoutEffect(() => {
    const el = elementRef.current;
    const start = { x: ix, y: iy };
    if (!el) {
      position.current = start;
      return;
    }
    apply(position.current); // the element stands where the metrics assume
    const m = measure(el, position.current);
    const { boundaryPadding: pad, snapThreshold: snap } = latest.current;
    const result = place(boundPosition(start, m, viewport(), pad, snap));
    if (result.x !== ix || result.y !== iy) latest.current.onPositionChange?.(result);
  }, [ix, iy, apply, place]);

  useLayoutEffect(
    () => () => {
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    },
    [],
  );

  const onPointerDown = useCallback((e: ReactPointerEvent) => {
    const el = elementRef.current;
    const target = e.target as Element | null;
    if (!el || !target?.closest?.("[data-drag-handle]") || target.closest("button")) return;
    offset.current = { x: e.clientX - position.current.x, y: e.clientY - position.current.y };
    metrics.current = measure(el, position.current);
    el.getAnimations?.().forEach((a) => a.cancel());
    el.classList.remove("animate-slide-up");
    el.classList.add("dragging");
    dragging.current = true;
    try {
      el.setPointerCapture?.(e.pointerId);
    } catch {
      // the pointer may already be gone
    }
    e.preventDefault();
  }, []);

  const onPointerMove = useCallback(
    (e: ReactPointerEvent) => {
      if (!dragging.current) return;
      const { clientX, clientY } = e;
      if (frame.current !== null) cancelAnimationFrame(frame.current);
      frame.current = requestAnimationFrame(() => {
        frame.current = null;
        const m = metrics.current;
        if (!m || !dragging.current) return;
        const raw = { x: clientX - offset.current.x, y: clientY - offset.current.y };
        const { boundaryPadding: pad, snapThreshold: snap } = latest.current;
        place(boundPosition(raw, m, viewport(), pad, snap));
      });
    },
    [place],
  );

  const endDrag = useCallback((e: ReactPointerEvent) => {
    if (!dragging.current) return;
    dragging.current = false;
    metrics.current = null;
    const el = elementRef.current;
    el?.classList.remove("dragging");
    try {
      el?.releasePointerCapture?.(e.pointerId);
    } catch {
      // not captured
    }
    if (frame.current !== null) {
      cancelAnimationFrame(frame.current);
      frame.current = null;
    }
    latest.current.onPositionChange?.(position.current);
  }, []);

  /** Places the element at p (constrained) and answers where it ended up. */
  const setPosition = useCallback((p: PanelPoint) => place(p), [place]);
  const resetPosition = useCallback(() => apply({ x: ix, y: iy }), [apply, ix, iy]);

  return {
    elementRef,
    dragHandlers: { onPointerDown, onPointerMove, onPointerUp: endDrag, onPointerCancel: endDrag },
    resetPosition,
    setPosition,
  };
}
