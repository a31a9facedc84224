import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";

export interface ContextMenuAction {
  label: string;
  run: () => void;
}

/** A small menu at the pointer; closes on a press outside, Escape or a choice. */
export function CanvasContextMenu({ x, y, onClose, actions }: { x: number; y: number; onClose: () => void; actions: ContextMenuAction[] }) {
  const ref = useRef<HTMLDivElement>(null);
  const [at, setAt] = useState({ x, y });

  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const { width, height } = el.getBoundingClientRect();
    setAt({ x: x + width > window.innerWidth ? x - width : x, y: y + height > window.innerHeight ? y - height : y });
  }, [x, y]);

  useEffect(() => {
    // Armed one tick later so the opening press does not close it at once.
    const onPress = (e: MouseEvent) => {
      if (!ref.current?.contains(e.target as Node)) onClose();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    const timer = setTimeout(() => {
      window.addEventListener("mousedown", onPress);
      window.addEventListener("keydown", onKey);
    }, 0);
    return () => {
      clearTimeout(timer);
      window.removeEventListener("mousedown", onPress);
      window.removeEventListener("keydown", onKey);
    };
  }, [onClose]);

  return (
    <div
      ref={ref}
      role="menu"
      className="fixed z-50 min-w-[10rem] rounded-lg border border-black/10 bg-white py-1 text-sm shadow-lg dark:border-white/10 dark:bg-gray-800"
      style={{ left: at.x, top: at.y }}
    >
      {actions.map((a) => (
        <button
          key={a.label}
          role="menuitem"
          type="button"
          className="block w-full px-3 py-1.5 text-left hover:bg-black/5 dark:hover:bg-white/10"
          onClick={() => {
            onClose();
            a.run();
          }}
        >
          {a.label}
        </button>
      ))}
    </div>
  );
}

export function useCanvasMenuLabels() {
  const { t } = useTranslation("canvas");
  return { copyImage: t("contextMenu.copyImage"), quickSave: t("contextMenu.quickSave"), saveAs: t("contextMenu.saveAs") };
}
