// The box over an existing text or callout while it is edited.
import { useEffect, useRef } from "react";
import type { Viewport } from "../../editor/canvas/canvasSlots";
import { useAnnotationDocument, useAnnotationDocumentStore } from "../../editor/document/AnnotationDocumentProvider";
import { fontStyleOf } from "../shapes/TextShape";
import { BLUR_COMMIT_MS, cssFont, FOCUS_DELAY_MS, isStyleControl, measureText, requestFont } from "./textBox";

export function TextEditOverlay({ viewport }: { viewport: Viewport }) {
  if (!viewport) throw new Error("TextEditOverlay requires an explicit viewport");
  const store = useAnnotationDocumentStore();
  const editingId = useAnnotationDocument((d) => d.editingTextId);
  const a = useAnnotationDocument((d) => (d.editingTextId ? d.annotations.find((x) => x.id === d.editingTextId) ?? null : null));
  const draft = useAnnotationDocument((d) => d.editingTextDraft);
  const ref = useRef<HTMLTextAreaElement>(null);
  const pending = useRef<ReturnType<typeof setTimeout>>();
  const disabled = viewport.interactionDisabled;

  // Crop, the eyedropper or text selection end the edit: kept when changed.
  useEffect(() => {
    if (!disabled) return;
    const d = store.getState();
    if (!d.editingTextId) return;
    const target = d.annotations.find((x) => x.id === d.editingTextId);
    if (target && d.editingTextDraft !== null && d.editingTextDraft.trim() !== (target.text ?? "").trim()) d.commitTextDraft();
    else d.setEditingTextId(null);
  }, [disabled, store]);

  useEffect(() => {
    if (!editingId) return;
    const t = setTimeout(() => {
      ref.current?.focus();
      ref.current?.select();
    }, FOCUS_DELAY_MS);
    return () => {
      clearTimeout(t);
      clearTimeout(pending.current);
    };
  }, [editingId]);

  const scale = viewport.stageScale;
  const fontPx = (a?.fontSize ?? 16) * scale;
  const font = a ? cssFont({ fontStyle: a.fontStyle, fontWeight: fontStyleOf(a).includes("bold") ? "bold" : "normal", fontSize: fontPx, fontFamily: a.fontFamily }) : "";
  useEffect(() => {
    if (font) requestFont(font);
  }, [font]);

  if (!a || disabled) return null;
  const callout = a.type === "callout";
  const value = draft ?? a.text ?? "";
  const ox = callout ? (a.bubbleX ?? a.x) + 10 : a.x;
  const oy = callout ? (a.bubbleY ?? a.y) + 10 : a.y;
  const left = (ox + viewport.imageOffset.x) * scale + viewport.stagePosition.x - 2;
  const top = (oy + viewport.imageOffset.y) * scale + viewport.stagePosition.y - 1;
  const measured = measureText(value || " ", font, fontPx * 1.2);
  const width = callout
    ? Math.max(60, Math.round(((a.bubbleWidth ?? 200) - 20) * scale))
    : a.width !== undefined && a.width >= 1
      ? Math.round(a.width * scale)
      : Math.max(100, measured.width + 16);
  const height = callout ? Math.max(32, Math.round(((a.bubbleHeight ?? 60) - 20) * scale)) : Math.max(Math.ceil(1.5 * fontPx), measured.height + 8);

  const commit = () => {
    store.getState().setEditingTextDraft(ref.current?.value ?? value);
    store.getState().commitTextDraft();
  };

  return (
    <textarea
      ref={ref}
      data-text-edit-overlay=""
      value={value}
      onChange={(e) => store.getState().setEditingTextDraft(e.target.value)}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === "Escape" && !e.nativeEvent.isComposing) {
          e.preventDefault();
          store.getState().updateTextContent(a.id, ref.current?.value ?? value);
        }
      }}
      onFocus={() => clearTimeout(pending.current)}
      onBlur={(e) => {
        if (isStyleControl(e.relatedTarget as Element | null)) {
          ref.current?.focus();
          return;
        }
        pending.current = setTimeout(() => {
          if (isStyleControl(document.activeElement)) ref.current?.focus();
          else commit();
        }, BLUR_COMMIT_MS);
      }}
      spellCheck={false}
      style={{
        position: "absolute",
        left,
        top,
        width,
        height,
        font,
        lineHeight: 1.2,
        textAlign: (a.textAlign as "left" | "center" | "right") ?? "left",
        textDecoration: a.textDecoration && a.textDecoration !== "none" ? a.textDecoration : undefined,
        color: a.fill,
        caretColor: a.fill,
        background: "transparent",
        border: "1px dashed rgba(59,130,246,0.8)",
        outline: "none",
        padding: callout ? 0 : "2px 4px",
        margin: 0,
        resize: "none",
        overflow: "hidden",
        wordBreak: callout ? "break-word" : undefined,
        whiteSpace: callout ? "pre-wrap" : "pre",
        zIndex: 30,
      }}
    />
  );
}
