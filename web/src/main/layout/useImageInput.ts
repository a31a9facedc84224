// Pasted images and dropped image files. Answers whether a file drag is over the window.
import { useEffect, useRef, useState } from "react";
import { isAcceptedImageFile } from "./imageFiles";

export function useImageInput(load: (file: File) => void): boolean {
  const [isDraggingFile, setDraggingFile] = useState(false);
  const depth = useRef(0);
  const loadRef = useRef(load);
  loadRef.current = load;

  useEffect(() => {
    const onPaste = (e: ClipboardEvent) => {
      const items = e.clipboardData?.items;
      if (!items) return;
      for (const item of Array.from(items)) {
        if (!item.type.startsWith("image/")) continue;
        e.preventDefault();
        const file = item.getAsFile();
        if (file) loadRef.current(file);
        return;
      }
    };
    const swallow = (e: DragEvent) => {
      e.preventDefault();
      e.stopPropagation();
    };
    const onEnter = (e: DragEvent) => {
      swallow(e);
      depth.current += 1;
      if (Array.from(e.dataTransfer?.types ?? []).includes("Files")) setDraggingFile(true);
    };
    const onLeave = (e: DragEvent) => {
      swallow(e);
      depth.current -= 1;
      if (depth.current <= 0) {
        depth.current = 0;
        setDraggingFile(false);
      }
    };
    const onDrop = (e: DragEvent) => {
      // A drop target inside the page (the background image well) that took
      // the file keeps it: it must not also replace the screenshot.
      const claimed = e.defaultPrevented;
      swallow(e);
      depth.current = 0;
      setDraggingFile(false);
      if (claimed) return;
      const file = e.dataTransfer?.files?.[0];
      if (file && isAcceptedImageFile(file)) loadRef.current(file);
    };
    window.addEventListener("paste", onPaste);
    document.addEventListener("dragenter", onEnter);
    document.addEventListener("dragover", swallow);
    document.addEventListener("dragleave", onLeave);
    document.addEventListener("drop", onDrop);
    return () => {
      window.removeEventListener("paste", onPaste);
      document.removeEventListener("dragenter", onEnter);
      document.removeEventListener("dragover", swallow);
      document.removeEventListener("dragleave", onLeave);
      document.removeEventListener("drop", onDrop);
    };
  }, []);

  return isDraggingFile;
}
