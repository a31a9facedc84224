import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useUIStore, type PanelAnchor } from "../../stores/uiStore";
import { classNames } from "../classNames";
import { CloseIcon, MinusIcon, PinIcon, PlusIcon } from "../icons";
import { clampToViewport, parseTranslation } from "./geometry";
import {
  readPanelMinimized,
  readPanelPinned,
  readPanelPosition,
  writePanelMinimized,
  writePanelPinned,
  writePanelPosition,
  type PanelPoint,
} from "./panelStorage";
import { useDraggable } from "./useDraggable";

export interface FloatingPanelProps {
  isOpen: boolean;
  onClose: () => void;
  position: PanelAnchor;
  title: string;
  icon?: ReactNode;
  children?: ReactNode;
  className?: string;
  panelId?: string;
  minimizable?: boolean;
  defaultPosition?: PanelPoint;
}

export const AUTO_HIDE_WARNING_MS = 3000;
export const AUTO_HIDE_CLOSE_MS = 5000;
export const RESIZE_SETTLE_MS = 120;

const ANCHOR_CLASSES: Record<PanelAnchor, string> = {
  "bottom-right": "bottom-24 right-4",
  "bottom-left": "bottom-24 left-20",
  right: "top-16 right-4 bottom-4",
  left: "top-16 left-20 bottom-4",
};

const clampPoint = (p: PanelPoint, el: HTMLElement) => clampToViewport(p.x, p.y, el);
// clampToViewport subtracts and re-adds the base, so an unmoved point can differ by rounding.
const samePoint = (a: PanelPoint, b: PanelPoint) => Math.abs(a.x - b.x) < 0.01 && Math.abs(a.y - b.y) < 0.01;

const headerButton =
  "flex h-6 w-6 items-center justify-center rounded-md text-gray-500 transition-colors hover:bg-black/5 hover:text-gray-800 dark:text-gray-400 dark:hover:bg-white/10 dark:hover:text-gray-100";

/** A draggable side panel that can be pinned, minimised and hides itself after inactivity. */
export function FloatingPanel({
  isOpen,
  onClose,
  position,
  title,
  icon,
  children,
  className,
  panelId = "default",
  minimizable = false,
  defaultPosition,
}: FloatingPanelProps) {
  const dx = defaultPosition?.x ?? 0;
  const dy = defaultPosition?.y ?? 0;
  const autoHidePanels = useUIStore((s) => s.autoHidePanels);
  const isMinimalMode = useUIStore((s) => s.isMinimalMode);
  const isDrawingActive = useUIStore((s) => s.isDrawingActive);

  const [pinned, setPinned] = useState(() => readPanelPinned(panelId));
  const [minimized, setMinimized] = useState(() => readPanelMinimized(panelId));
  const [hovered, setHovered] = useState(false);
  const [interacting, setInteracting] = useState(false);
  const [fading, setFading] = useState(false);
  const [countdown, setCountdown] = useState(0);

  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;
  const pinnedRef = useRef(pinned);
  pinnedRef.current = pinned;

  useEffect(() => {
    setPinned(readPanelPinned(panelId));
    setMinimized(readPanelMinimized(panelId));
  }, [panelId]);

  const startPosition = useMemo(() => readPanelPosition(panelId) ?? { x: dx, y: dy }, [panelId, dx, dy]);
  const storePosition = useCallback((p: PanelPoint) => writePanelPosition(panelId, p), [panelId]);
  const { elementRef, dragHandlers, setPosition } = useDraggable<HTMLDivElement>({
    initialPosition: startPosition,
    boundaryPadding: 0,
    snapThreshold: 8,
    constrainPosition: clampPoint,
    onPositionChange: storePosition,
  });

  // On opening: the stored place if it still fits the viewport, else the default, which is then stored.
  useEffect(() => {
    if (!isOpen) return;
    const frame = requestAnimationFrame(() => {
      if (!elementRef.current) return;
      // setPosition places the frame and answers the place inside the viewport.
      const stored = readPanelPosition(panelId);
      let p = stored ? setPosition(stored) : null;
      if (!stored || !p || !samePoint(p, stored)) p = setPosition({ x: dx, y: dy });
      if (!stored || !samePoint(p, stored)) writePanelPosition(panelId, p);
    });
    return () => cancelAnimationFrame(frame);
  }, [isOpen, panelId, dx, dy, elementRef, setPosition]);

  // After the window stops resizing, pull a panel that sticks out back inside.
  useEffect(() => {
    if (!isOpen) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const settle = () => {
      const el = elementRef.current;
      if (!el) return;
      const current = parseTranslation(el.style.transform || getComputedStyle(el).transform || "");
      if (!current) return;
      const fitted = clampToViewport(current.x, current.y, el);
      if (samePoint(fitted, current)) return;
      writePanelPosition(panelId, setPosition(fitted));
    };
    const onResize = () => {
      clearTimeout(timer);
      timer = setTimeout(settle, RESIZE_SETTLE_MS);
    };
    window.addEventListener("resize", onResize);
    return () => {
      window.removeEventListener("resize", onResize);
      clearTimeout(timer);
    };
  }, [isOpen, panelId, elementRef, setPosition]);

  // Auto-hide: warn at 3 s, close at 5 s, unless pinned, hovered, focused or in minimal mode.
  useEffect(() => {
    setFading(false);
    if (!isOpen || pinned || !autoHidePanels || hovered || interacting || isMinimalMode) return;
    const warn = setTimeout(() => {
      if (!pinnedRef.current) setFading(true);
    }, AUTO_HIDE_WARNING_MS);
    const hide = setTimeout(() => {
      if (!pinnedRef.current) onCloseRef.current();
    }, AUTO_HIDE_CLOSE_MS);
    return () => {
      clearTimeout(warn);
      clearTimeout(hide);
    };
  }, [isOpen, pinned, autoHidePanels, hovered, interacting, isMinimalMode, countdown]);

  // Drawing on the canvas puts an auto-hiding panel away at once.
  useEffect(() => {
    if (isOpen && isDrawingActive && autoHidePanels && !pinnedRef.current) onCloseRef.current();
  }, [isOpen, isDrawingActive, autoHidePanels]);

  // Outside clicks close an unpinned panel; Escape closes it even when pinned.
  useEffect(() => {
    if (!isOpen) return;
    const onMouseDown = (e: MouseEvent) => {
      if (pinnedRef.current) return;
      const target = e.target as Element | null;
      if (target && elementRef.current?.contains(target)) return;
      if (target?.closest?.("[data-panel-toggle], [data-panel-portal]")) return;
      onCloseRef.current();
    };
    const onKeyDown = (e: KeyboardEvent) => {
      if (e.key === "Escape") onCloseRef.current();
    };
    document.addEventListener("mousedown", onMouseDown);
    document.addEventListener("keydown", onKeyDown);
    return () => {
      document.removeEventListener("mousedown", onMouseDown);
      document.removeEventListener("keydown", onKeyDown);
    };
  }, [isOpen, elementRef]);

  const togglePinned = () => {
    const next = !pinned;
    setPinned(next);
    writePanelPinned(panelId, next);
  };
  const toggleMinimized = () => {
    const next = !minimized;
    setMinimized(next);
    writePanelMinimized(panelId, next);
  };
  const backToDefault = () => {
    setPosition({ x: dx, y: dy });
    requestAnimationFrame(() => {
      if (elementRef.current) writePanelPosition(panelId, setPosition({ x: dx, y: dy }));
    });
  };

  return (
    <div
      ref={elementRef}
      data-panel-id={panelId}
      data-state={isOpen ? "open" : "closed"}
      className={classNames(
        "fixed z-50 w-72 select-none overflow-hidden rounded-2xl",
        ANCHOR_CLASSES[position],
        "floating-panel draggable-panel liquid-glass",
        isOpen ? "animate-slide-up pointer-events-auto" : "pointer-events-none opacity-0",
        isOpen && fading && "opacity-70",
        position === "right" || position === "left" ? "flex flex-col" : "",
        className,
      )}
      style={isOpen ? undefined : { translate: "0 16px", animation: "slideDown 200ms var(--ease-smooth) forwards" }}
      aria-hidden={!isOpen}
      onPointerDown={dragHandlers.onPointerDown}
      onPointerMove={dragHandlers.onPointerMove}
      onPointerUp={dragHandlers.onPointerUp}
      onPointerCancel={dragHandlers.onPointerCancel}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
      onFocus={() => setInteracting(true)}
      onBlur={(e) => {
        if (!e.currentTarget.contains(e.relatedTarget as Node | null)) setInteracting(false);
      }}
    >
      {isOpen && fading && (
        <div className="absolute inset-x-0 top-0 h-0.5 bg-purple-500/15" data-testid="auto-hide-warning">
          <div className="animate-shrink-width h-full bg-purple-500" />
        </div>
      )}
      <div
        data-drag-handle
        onDoubleClick={backToDefault}
        className="flex shrink-0 items-center gap-2 border-b border-black/5 px-3 py-2 dark:border-white/10"
      >
        {icon && <span className="flex shrink-0 text-purple-500">{icon}</span>}
        <h3 className="min-w-0 flex-1 truncate text-sm font-semibold text-gray-800 dark:text-gray-100">{title}</h3>
        <button
          type="button"
          onClick={togglePinned}
          aria-label={pinned ? "Unpin panel" : "Pin panel"}
          title={pinned ? "Unpin panel (allow auto-hide)" : "Pin panel (prevent auto-hide)"}
          aria-pressed={pinned}
          className={headerButton}
        >
          <PinIcon
            size={14}
            className={classNames("transition-transform", pinned ? "text-purple-500" : "rotate-45 text-gray-400")}
          />
        </button>
        {minimizable && (
          <button
            type="button"
            onClick={toggleMinimized}
            aria-label={minimized ? "Expand panel" : "Minimize panel"}
            title={minimized ? "Expand panel" : "Minimize panel"}
            className={headerButton}
          >
            {minimized ? <PlusIcon size={14} /> : <MinusIcon size={14} />}
          </button>
        )}
        <button type="button" onClick={onClose} aria-label="Close panel" title="Close panel" className={headerButton}>
          <CloseIcon size={14} />
        </button>
      </div>
      {!minimized && (
        <div
          className="scrollbar-hide min-h-0 overflow-y-auto overflow-x-hidden p-3"
          style={{ maxHeight: "calc(100vh - 200px)" }}
          onScroll={() => setCountdown((n) => n + 1)}
        >
          {children}
        </div>
      )}
    </div>
  );
}
