import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { createPortal } from "react-dom";
import { classNames } from "./classNames";
import { CheckIcon, ChevronDownIcon } from "./icons";
import { placeSelectList } from "./selectPlacement";

export interface SelectOption {
  value: string;
  label: string;
}

export interface CustomSelectProps {
  options: SelectOption[];
  value: string;
  onChange: (value: string) => void;
  ariaLabel?: string;
  className?: string;
}

interface ListPlace {
  top: number;
  left: number;
  width: number;
}

function scrollableAncestor(el: HTMLElement | null): HTMLElement | null {
  for (let node = el?.parentElement ?? null; node; node = node.parentElement) {
    const overflowY = getComputedStyle(node).overflowY;
    if (overflowY === "auto" || overflowY === "scroll") return node;
  }
  return null;
}

/** A list-box select whose list floats in a portal above everything else. */
export function CustomSelect({ options, value, onChange, ariaLabel, className = "" }: CustomSelectProps) {
  const uid = useId().replace(/:/g, "");
  const listId = `custom-select-${uid}-listbox`;
  const optionId = (i: number) => `custom-select-${uid}-option-${i}`;
  const [open, setOpen] = useState(false);
  const [activeIndex, setActiveIndex] = useState(-1);
  const [place, setPlace] = useState<ListPlace | null>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const listRef = useRef<HTMLUListElement>(null);
  const selectedIndex = options.findIndex((o) => o.value === value);
  const selected = selectedIndex >= 0 ? options[selectedIndex] : undefined;

  const updatePlace = useCallback(() => {
    const button = buttonRef.current;
    if (!button) return;
    const rect = button.getBoundingClientRect();
    const measured = listRef.current?.offsetHeight || 0;
    const top = placeSelectList(rect, measured || null, window.innerHeight);
    setPlace({ top, left: rect.left, width: rect.width });
  }, []);

  const openList = () => {
    setActiveIndex(selectedIndex >= 0 ? selectedIndex : 0);
    setOpen(true);
  };
  const close = () => setOpen(false);
  const choose = (index: number) => {
    const option = options[index];
    if (!option) return;
    onChange(option.value);
    setOpen(false);
  };

  // Placement: at once, again next frame (real height known), on resize.
  useLayoutEffect(() => {
    if (!open) return;
    updatePlace();
    const frame = requestAnimationFrame(updatePlace);
    return () => cancelAnimationFrame(frame);
  }, [open, updatePlace]);

  useEffect(() => {
    if (!open) return;
    const onMouseDown = (e: MouseEvent) => {
      const target = e.target as Node | null;
      if (target && (buttonRef.current?.contains(target) || listRef.current?.contains(target))) return;
      setOpen(false);
    };
    const onScroll = () => setOpen(false);
    const scroller = scrollableAncestor(buttonRef.current);
    document.addEventListener("mousedown", onMouseDown);
    window.addEventListener("resize", updatePlace);
    scroller?.addEventListener("scroll", onScroll);
    return () => {
      document.removeEventListener("mousedown", onMouseDown);
      window.removeEventListener("resize", updatePlace);
      scroller?.removeEventListener("scroll", onScroll);
    };
  }, [open, updatePlace]);

  useEffect(() => {
    if (!open || activeIndex < 0) return;
    const el = listRef.current?.children[activeIndex] as HTMLElement | undefined;
    el?.scrollIntoView?.({ block: "nearest" });
  }, [open, activeIndex]);

  const onKeyDown = (e: KeyboardEvent<HTMLButtonElement>) => {
    switch (e.key) {
      case "ArrowDown":
        e.preventDefault();
        if (open) setActiveIndex((i) => Math.min(i + 1, options.length - 1));
        else openList();
        break;
      case "ArrowUp":
        e.preventDefault();
        if (open) setActiveIndex((i) => Math.max(i - 1, 0));
        else openList();
        break;
      case "Enter":
      case " ":
        e.preventDefault();
        if (open) {
          if (activeIndex >= 0 && activeIndex < options.length) choose(activeIndex);
        } else openList();
        break;
      case "Escape":
        e.preventDefault();
        close();
        break;
      case "Tab":
        close();
        break;
    }
  };

  return (
    <div className={classNames("relative", className)}>
      <button
        ref={buttonRef}
        type="button"
        role="combobox"
        aria-expanded={open}
        aria-haspopup="listbox"
        aria-controls={listId}
        aria-label={ariaLabel}
        aria-activedescendant={open && activeIndex >= 0 ? optionId(activeIndex) : undefined}
        onClick={() => (open ? close() : openList())}
        onKeyDown={onKeyDown}
        className="glass-flat flex w-full items-center justify-between gap-2 rounded-lg px-3 py-1.5 text-left text-sm text-gray-800 outline-none focus-visible:ring-2 focus-visible:ring-purple-500/60 dark:text-gray-100"
      >
        <span className="truncate">{selected?.label ?? ""}</span>
        <ChevronDownIcon
          size={14}
          className={classNames("shrink-0 text-gray-500 transition-transform duration-200 dark:text-gray-400", open && "rotate-180")}
        />
      </button>
      {open &&
        createPortal(
          <ul
            ref={listRef}
            id={listId}
            role="listbox"
            aria-label={ariaLabel}
            style={{
              position: "fixed",
              zIndex: 9999,
              top: place?.top ?? 0,
              left: place?.left ?? 0,
              width: place?.width,
              visibility: place ? "visible" : "hidden",
            }}
            className="glass-heavy max-h-48 overflow-y-auto rounded-lg py-1 text-sm shadow-lg"
          >
            {options.map((option, i) => {
              const isSelected = i === selectedIndex;
              return (
                <li
                  key={option.value}
                  id={optionId(i)}
                  role="option"
                  aria-selected={isSelected}
                  onMouseEnter={() => setActiveIndex(i)}
                  onMouseDown={(e) => e.preventDefault()}
                  onClick={() => choose(i)}
                  className={classNames(
                    "flex cursor-pointer items-center justify-between gap-2 px-3 py-1.5",
                    i === activeIndex ? "bg-blue-500/10 dark:bg-blue-400/15" : "hover:bg-blue-500/10",
                    isSelected ? "font-medium text-purple-600 dark:text-purple-400" : "text-gray-800 dark:text-gray-100",
                  )}
                >
                  <span className="truncate">{option.label}</span>
                  {isSelected && <CheckIcon size={14} className="shrink-0" />}
                </li>
              );
            })}
          </ul>,
          document.body,
        )}
    </div>
  );
}
