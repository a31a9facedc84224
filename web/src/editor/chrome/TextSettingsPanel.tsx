// The floating text panel: effects, font, size, alignment and format.
import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";
import { ColorPicker, SliderField } from "../../ui";
import { useAnnotationStore } from "../document/annotationStore";
import { useImageStore } from "../image/imageStore";
import { FontOptionItems } from "./FontOptionItems";
import { FONT_OPTIONS, fontOptionFor, TEXT_EFFECT_PRESETS } from "./textOptions";

export const TEXT_SETTINGS_POSITION_KEY = "textSettingsPosition";
const W = 280;
const H = 420;
const MARGIN = 12;

const clampPanel = (p: { x: number; y: number }) => ({
  x: Math.max(MARGIN, Math.min(p.x, window.innerWidth - W - MARGIN)),
  y: Math.max(MARGIN, Math.min(p.y, window.innerHeight - H - MARGIN)),
});

/** The stored place, the window's centre without one, (24, 24) for an unreadable one. */
export function readTextPanelPosition(raw: string | null): { x: number; y: number } {
  if (raw === null) return { x: Math.max(MARGIN, (window.innerWidth - W) / 2), y: Math.max(MARGIN, (window.innerHeight - H) / 2) };
  try {
    const v = JSON.parse(raw) as { x?: unknown; y?: unknown };
    if (v && typeof v.x === "number" && typeof v.y === "number" && Number.isFinite(v.x) && Number.isFinite(v.y)) return { x: v.x, y: v.y };
  } catch {
    // falls through
  }
  return { x: 24, y: 24 };
}

function readStored(): string | null {
  try {
    return localStorage.getItem(TEXT_SETTINGS_POSITION_KEY);
  } catch {
    return null;
  }
}

export function TextSettingsPanel({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation("toolbar");
  const s = useAnnotationStore();
  const scale = useImageStore((i) => i.scale);
  const [pos, setPos] = useState(() => clampPanel(readTextPanelPosition(readStored())));
  const drag = useRef<{ dx: number; dy: number } | null>(null);
  const [bgOpen, setBgOpen] = useState(false);
  const selected = s.annotations.find((a) => a.id === s.selectedId && (a.type === "text" || a.type === "callout")) ?? null;

  useEffect(() => {
    const onMove = (e: PointerEvent) => drag.current && setPos(clampPanel({ x: e.clientX - drag.current.dx, y: e.clientY - drag.current.dy }));
    const onUp = () => {
      if (!drag.current) return;
      drag.current = null;
      setPos((p) => {
        try {
          localStorage.setItem(TEXT_SETTINGS_POSITION_KEY, JSON.stringify(p));
        } catch {
          // not kept
        }
        return p;
      });
    };
    window.addEventListener("pointermove", onMove);
    window.addEventListener("pointerup", onUp);
    return () => {
      window.removeEventListener("pointermove", onMove);
      window.removeEventListener("pointerup", onUp);
    };
  }, []);

  const shownSize = selected ? Math.round((selected.fontSize ?? s.fontSize) * scale) : s.fontSize;
  const setSize = (v: number) => {
    if (selected) {
      s.saveToHistoryDebounced();
      s.updateAnnotationSilent(selected.id, { fontSize: Math.round(v / (scale || 1)) });
    }
    s.setFontSize(v);
  };
  const current = fontOptionFor(s.fontFamily);
  const toggle = "rounded-md border border-black/10 px-2 py-1 text-xs dark:border-white/10";
  const on = "bg-sky-500/15 border-sky-500";

  return createPortal(
    <div
      data-text-settings=""
      data-panel-portal=""
      className="fixed z-40 flex max-h-[420px] w-[280px] flex-col gap-3 overflow-y-auto rounded-xl bg-white p-3 text-sm shadow-xl dark:bg-gray-800 dark:text-gray-100"
      style={{ left: pos.x, top: pos.y }}
    >
      <div
        className="flex cursor-move items-center justify-between"
        onPointerDown={(e) => {
          if (e.button !== 0 || (e.target as HTMLElement).closest("button")) return;
          drag.current = { dx: e.clientX - pos.x, dy: e.clientY - pos.y };
        }}
      >
        <div>
          <div className="font-semibold">{t("textSettings")}</div>
          <div className="text-xs text-gray-500">{t("dragToMove")}</div>
        </div>
        <button type="button" aria-label="Close panel" className="px-2" onClick={onClose}>
          ×
        </button>
      </div>
      <button type="button" className={toggle} onClick={() => s.saveCurrentStyleAsDefault()}>
        {t("setAsDefault")}
      </button>
      <div>
        <div className="mb-1 text-xs text-gray-500">{t("effects")}</div>
        <div className="flex flex-wrap gap-1">
          {TEXT_EFFECT_PRESETS.map((p) => (
            <button
              key={p.id}
              type="button"
              title={p.description}
              aria-pressed={s.textEffect === p.effect}
              className={`${toggle} ${s.textEffect === p.effect ? on : ""}`}
              onClick={() => s.applyTextEffectPreset({ effect: p.effect, strokeColor: p.strokeColor, strokeWidth: p.strokeWidth })}
            >
              {p.nameVi}
            </button>
          ))}
        </div>
        {s.textEffect === "background" && (
          <div className="mt-2 flex flex-col gap-2">
            <div className="flex items-center gap-2">
              <span className="text-xs">{t("bgColor")}</span>
              <button type="button" className="h-5 w-5 rounded border" style={{ background: s.textBgColor }} onClick={() => setBgOpen((o) => !o)} />
            </div>
            {bgOpen && <ColorPicker color={s.textBgColor} onChange={(c) => s.setTextBgColor(c)} />}
            <SliderField label={t("bgOpacity")} value={Math.round(s.textBgOpacity * 100)} min={0} max={100} unit="%" onChange={(v) => s.setTextBgOpacity(v / 100)} />
          </div>
        )}
      </div>
      <label className="flex flex-col gap-1">
        <span className="text-xs text-gray-500">Font</span>
        <select
          className="rounded-md border border-black/10 bg-transparent px-2 py-1 dark:border-white/10"
          value={current.id}
          onChange={(e) => {
            const next = FONT_OPTIONS.find((f) => f.id === e.target.value) ?? FONT_OPTIONS[0];
            void Promise.resolve(document.fonts?.load(`16px "${next.value}"`))
              .catch(() => undefined)
              .then(() => useAnnotationStore.getState().setFontFamily(next.value));
          }}
        >
          <FontOptionItems />
        </select>
      </label>
      <SliderField label="Size" value={shownSize} min={8} max={72} unit="px" onChange={setSize} />
      <div>
        <div className="mb-1 text-xs text-gray-500">{t("align")}</div>
        <div className="flex gap-1">
          {(["left", "center", "right"] as const).map((al) => (
            <button key={al} type="button" aria-pressed={s.textAlign === al} className={`${toggle} flex-1 ${s.textAlign === al ? on : ""}`} onClick={() => s.setTextAlign(al)}>
              {t(al)}
            </button>
          ))}
        </div>
      </div>
      <div>
        <div className="mb-1 text-xs text-gray-500">{t("format")}</div>
        <div className="flex gap-1">
          <button type="button" title={t("boldShortcut")} aria-pressed={s.fontWeight === "bold"} className={`${toggle} font-bold ${s.fontWeight === "bold" ? on : ""}`} onClick={() => s.setFontWeight(s.fontWeight === "bold" ? "normal" : "bold")}>B</button>
          <button type="button" title={t("italicShortcut")} aria-pressed={s.fontStyle === "italic"} className={`${toggle} italic ${s.fontStyle === "italic" ? on : ""}`} onClick={() => s.setFontStyle(s.fontStyle === "italic" ? "normal" : "italic")}>I</button>
          <button type="button" title={t("underlineShortcut")} aria-pressed={s.textDecoration === "underline"} className={`${toggle} underline ${s.textDecoration === "underline" ? on : ""}`} onClick={() => s.setTextDecoration(s.textDecoration === "underline" ? "none" : "underline")}>U</button>
          <button type="button" title={t("strikethrough")} aria-pressed={s.textDecoration === "line-through"} className={`${toggle} line-through ${s.textDecoration === "line-through" ? on : ""}`} onClick={() => s.setTextDecoration(s.textDecoration === "line-through" ? "none" : "line-through")}>S</button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
