// The box a new text or callout is typed into.
import { useEffect, useRef, useState } from "react";
import { useAnnotationDocument } from "../../editor/document/AnnotationDocumentProvider";
import { BLUR_COMMIT_MS, cssFont, FOCUS_DELAY_MS, isFinalizer, isStyleControl, measureText, requestFont } from "./textBox";

export interface TextInputOverlayProps {
  position: { screenX: number; screenY: number };
  scale: number;
  onSubmit: (text: string) => void;
  onCancel: () => void;
}

export function TextInputOverlay({ position, onSubmit, onCancel }: TextInputOverlayProps) {
  const style = useAnnotationDocument((d) => d.toolSettings);
  const [value, setValue] = useState("");
  const ref = useRef<HTMLTextAreaElement>(null);
  const focused = useRef(false);
  const pending = useRef<ReturnType<typeof setTimeout>>();
  const valueRef = useRef(value);
  valueRef.current = value;
  const font = cssFont(style);

  useEffect(() => requestFont(font), [font]);
  useEffect(() => {
    const t = setTimeout(() => {
      ref.current?.focus();
      focused.current = true;
    }, FOCUS_DELAY_MS);
    return () => {
      clearTimeout(t);
      clearTimeout(pending.current);
    };
  }, []);

  const finish = (text: string) => (text.trim() ? onSubmit(text) : onCancel());

  const size = measureText(value || " ", font, style.fontSize * 1.2);
  const decoration = style.textDecoration === "none" ? undefined : style.textDecoration;
  return (
    <textarea
      ref={ref}
      data-text-input-overlay=""
      value={value}
      onChange={(e) => setValue(e.target.value)}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === "Escape" && !e.nativeEvent.isComposing) {
          e.preventDefault();
          finish(valueRef.current);
        }
      }}
      onFocus={() => clearTimeout(pending.current)}
      onBlur={(e) => {
        const next = e.relatedTarget as Element | null;
        if (isFinalizer(next)) {
          finish(valueRef.current);
          return;
        }
        if (!focused.current) return;
        if (isStyleControl(next)) {
          ref.current?.focus();
          return;
        }
        pending.current = setTimeout(() => {
          if (isStyleControl(document.activeElement)) ref.current?.focus();
          else finish(valueRef.current);
        }, BLUR_COMMIT_MS);
      }}
      spellCheck={false}
      rows={1}
      style={{
        position: "absolute",
        left: position.screenX - 2,
        top: position.screenY - 1,
        width: Math.max(100, size.width + 8),
        height: Math.max(Math.ceil(1.5 * style.fontSize), size.height + 4),
        font,
        lineHeight: 1.2,
        textDecoration: decoration,
        color: style.strokeColor,
        caretColor: style.strokeColor,
        background: "transparent",
        border: "1px dashed rgba(59,130,246,0.8)",
        outline: "none",
        padding: 0,
        margin: 0,
        resize: "none",
        overflow: "hidden",
        whiteSpace: "pre",
        zIndex: 30,
      }}
    />
  );
}
