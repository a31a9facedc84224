// The bar under the canvas: the style of the current tool or of the
// selected annotation, and the dialogs of the tools with more settings.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toolEntry } from "../../annotation-kit/model/tools";
import { ColorPicker, SliderField } from "../../ui";
import { isHexColor } from "../../ui/color";
import { useAnnotationStore } from "../document/annotationStore";
import { useCropStore } from "../crop/cropStore";
import { ChoiceRow, ChromeDialog } from "./ChromeDialog";
import { TextSettingsPanel } from "./TextSettingsPanel";

export const COLOR_SWATCHES = ["#ff0000", "#ff6600", "#ffcc00", "#00cc00", "#0066ff", "#000000", "#ffffff"];

type Dialog = "color" | "fill" | "arrow" | "blur" | "focusBlur" | "highlighter" | null;

const SECTION = "flex items-center gap-2 border-r border-black/10 pr-3 last:border-r-0 dark:border-white/10";
const PILL = "rounded-md border border-black/10 px-2 py-1 text-xs hover:bg-black/5 dark:border-white/10 dark:hover:bg-white/10";

/** Which sections the bar shows for a kind (the selection's type, else the tool). */
export function settingsSections(tool: string, selectedType: string | null) {
  const kind = selectedType ?? tool;
  const has = (...k: string[]) => k.includes(tool) || (selectedType !== null && k.includes(selectedType));
  const font = has("text", "callout");
  const arrow = has("arrow") && !font;
  const blur = has("blur");
  const focusBlur = has("focusBlur");
  const highlighter = has("highlighter");
  return {
    kind,
    color: tool !== "highlighter" && tool !== "spotlight",
    size: tool !== "text" && selectedType !== "text" && tool !== "highlighter" && tool !== "spotlight",
    fill: has("rectangle", "ellipse"),
    lineStyle: ["rectangle", "ellipse", "line", "arrow"].includes(kind),
    font,
    arrow,
    blur,
    focusBlur,
    highlighter,
    reset: tool === "number",
    setDefault: selectedType !== null || tool !== "select",
    status: !font && !arrow && !blur && !focusBlur && !highlighter,
  };
}

function pickerStart(fill: string, stroke: string): string {
  if (isHexColor(fill) && fill.length === 7) return fill;
  if (isHexColor(stroke) && stroke.length === 7) return stroke;
  return COLOR_SWATCHES[0];
}

export function ToolSettingsBar() {
  const { t } = useTranslation("toolbar");
  const s = useAnnotationStore();
  const cropping = useCropStore((c) => c.isCropping);
  const [dialog, setDialog] = useState<Dialog>(null);
  const [textPanel, setTextPanel] = useState(false);
  const selected = s.annotations.find((a) => a.id === s.selectedId) ?? null;
  const sections = settingsSections(s.currentTool, selected?.type ?? null);
  const label = (id: string) => {
    const e = toolEntry(id);
    return e ? t(e.labelKey, { defaultValue: e.label }) : id;
  };
  const open = (d: Dialog) => {
    setTextPanel(false);
    setDialog(d);
  };

  if (cropping) {
    return (
      <div data-toolbar="" className="flex h-11 items-center justify-center rounded-2xl bg-white/70 px-3 text-sm text-gray-600 shadow dark:bg-gray-800/70 dark:text-gray-300">
        {t("cropInstruction")}
      </div>
    );
  }

  const custom = !COLOR_SWATCHES.includes(s.strokeColor.toLowerCase());
  return (
    <div data-toolbar="" className="flex h-11 items-center gap-3 overflow-x-auto rounded-2xl bg-white/70 px-3 text-sm shadow dark:bg-gray-800/70 dark:text-gray-200">
      {sections.color && (
        <div className={SECTION} data-section="color">
          {COLOR_SWATCHES.map((c) => (
            <button
              key={c}
              type="button"
              aria-label={t("colorValue", { color: c })}
              aria-pressed={s.strokeColor.toLowerCase() === c}
              className={`h-5 w-5 rounded-full border ${s.strokeColor.toLowerCase() === c ? "ring-2 ring-sky-500" : "border-black/20"}`}
              style={{ background: c }}
              onClick={() => s.setStrokeColor(c)}
            />
          ))}
          <button
            type="button"
            aria-label={t("pickCustomColor")}
            className="h-5 w-5 rounded-full border-2 border-dashed border-gray-400"
            style={custom ? { background: s.strokeColor } : undefined}
            onClick={() => open("color")}
          />
        </div>
      )}
      {sections.size && (
        <div className={`${SECTION} w-44`} data-section="size">
          <SliderField label="Size" value={s.strokeWidth} min={1} max={100} unit="px" compact onChange={(v) => s.setStrokeWidth(v)} />
        </div>
      )}
      {sections.fill && (
        <div className={SECTION} data-section="fill">
          <button type="button" className="h-5 w-5 rounded border border-black/20" aria-label="Fill" style={{ background: s.fillColor }} onClick={() => open("fill")} />
          <div className="w-36">
            <SliderField label={t("fillOpacity")} value={Math.round(s.fillOpacity * 100)} min={0} max={100} unit="%" compact onChange={(v) => s.setFillOpacity(v / 100)} />
          </div>
        </div>
      )}
      {sections.lineStyle && (
        <div className={SECTION} data-section="line-style">
          {(["solid", "dashed", "dotted"] as const).map((st) => (
            <button key={st} type="button" title={t(`lineStyleOptions.${st}`)} aria-pressed={s.lineStyle === st} className={`${PILL} ${s.lineStyle === st ? "bg-sky-500/15" : ""}`} onClick={() => s.setLineStyle(st)}>
              {st === "solid" ? "—" : st === "dashed" ? "- -" : "···"}
            </button>
          ))}
        </div>
      )}
      {sections.font && (
        <button type="button" className={PILL} aria-pressed={textPanel} onClick={() => { setDialog(null); setTextPanel((o) => !o); }}>
          {t("fontSettings")}
        </button>
      )}
      {sections.arrow && <button type="button" className={PILL} onClick={() => open("arrow")}>{t("arrow")}</button>}
      {sections.blur && <button type="button" className={PILL} onClick={() => open("blur")}>{t("blur")}</button>}
      {sections.focusBlur && <button type="button" className={PILL} onClick={() => open("focusBlur")}>{t("focusBlur")}</button>}
      {sections.highlighter && <button type="button" className={PILL} onClick={() => open("highlighter")}>{t("highlighter")}</button>}
      {sections.reset && <button type="button" className={PILL} onClick={() => s.resetNumberCounter()}>{t("resetNumberCounterTo1")}</button>}
      {sections.setDefault && <button type="button" className={PILL} onClick={() => s.saveCurrentStyleAsDefault()}>{t("setAsDefault")}</button>}
      {sections.status && (
        <span className="whitespace-nowrap text-xs text-gray-500" data-status="">
          {selected ? t("annotationSelected", { annotation: label(selected.type) }) : s.currentTool === "select" ? t("selectAnnotationToEdit") : t("toolActive", { tool: label(s.currentTool) })}
        </span>
      )}

      {dialog === "color" && (
        <ChromeDialog title={t("pickColor")} onClose={() => setDialog(null)}>
          <ColorPicker color={s.strokeColor} onChange={(c) => s.setStrokeColor(c)} />
          <div className="flex gap-1">
            {COLOR_SWATCHES.map((c) => (
              <button key={c} type="button" aria-label={c} className="h-5 w-5 rounded-full border border-black/20" style={{ background: c }} onClick={() => s.setStrokeColor(c)} />
            ))}
          </div>
        </ChromeDialog>
      )}
      {dialog === "fill" && (
        <ChromeDialog title="Fill" onClose={() => setDialog(null)}>
          <ColorPicker color={pickerStart(s.fillColor, s.strokeColor)} onChange={(c) => s.setFillColor(c)} />
        </ChromeDialog>
      )}
      {dialog === "arrow" && (
        <ChromeDialog title={t("arrowSettings")} onClose={() => setDialog(null)}>
          <label className="flex items-center gap-2"><input type="checkbox" checked={s.arrowCurved} onChange={(e) => s.setArrowCurved(e.target.checked)} />{t("curvedArrow")}</label>
          <label className="flex items-center gap-2"><input type="checkbox" checked={s.arrowPointerAtStart} onChange={(e) => s.setArrowPointerAtStart(e.target.checked)} />{t("doubleHeaded")}</label>
          <ChoiceRow
            label={t("arrowHeadStyle")}
            value={s.arrowPointerStyle}
            onChange={(v) => s.setArrowPointerStyle(v)}
            options={(["triangle", "rounded", "diamond"] as const).map((id) => ({ id, label: t(`arrowStyle.${id}`) }))}
          />
        </ChromeDialog>
      )}
      {dialog === "blur" && (
        <ChromeDialog title={t("blurRedactSettings")} onClose={() => setDialog(null)}>
          <ChoiceRow label={t("effectType")} value={s.blurEffectType} onChange={(v) => s.setBlurEffectType(v)} options={(["blur", "pixelate"] as const).map((id) => ({ id, label: t(`blurEffect.${id}`) }))} />
          {s.blurEffectType === "blur" ? (
            <SliderField label={t("blurRadius")} value={s.blurIntensity} min={5} max={50} unit="px" onChange={(v) => s.setBlurIntensity(v)} />
          ) : (
            <SliderField label={t("pixelSize")} value={s.blurIntensity} min={4} max={30} unit="px" onChange={(v) => s.setBlurIntensity(v)} />
          )}
        </ChromeDialog>
      )}
      {dialog === "focusBlur" && (
        <ChromeDialog title={t("focusBlur")} onClose={() => setDialog(null)}>
          <SliderField label={t("focusBlurIntensity")} value={s.focusBlurIntensity} min={5} max={50} unit="px" onChange={(v) => s.setFocusBlurIntensity(v)} />
        </ChromeDialog>
      )}
      {dialog === "highlighter" && (
        <ChromeDialog title="Highlighter Settings" onClose={() => setDialog(null)}>
          <ColorPicker color={s.highlighterColor} onChange={(c) => s.setHighlighterColor(c)} />
          <SliderField label={t("width")} value={s.highlighterWidth} min={8} max={40} unit="px" onChange={(v) => s.setHighlighterWidth(v)} />
          <SliderField label="Opacity" value={Math.round(s.highlighterOpacity * 100)} min={10} max={80} step={5} unit="%" onChange={(v) => s.setHighlighterOpacity(v / 100)} />
        </ChromeDialog>
      )}
      {textPanel && sections.font && <TextSettingsPanel onClose={() => setTextPanel(false)} />}
    </div>
  );
}

