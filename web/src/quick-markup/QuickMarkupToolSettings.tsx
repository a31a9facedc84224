// The settings of the current tool, centred at the top of the window.
import { forwardRef, type CSSProperties } from "react";
import { useTranslation } from "../i18n";
import type { QuickMarkupToolSettings as Settings } from "./model/tools";
import { panelStyle } from "./Toolbar";

export interface QuickMarkupToolSettingsProps {
  tool: string;
  settings: Settings;
  disabled: boolean;
  onChange: (changed: Partial<Settings>) => void;
}

const STROKE_TOOLS = new Set(["arrow", "rectangle", "freehand"]);
const COLOUR_TOOLS = new Set(["arrow", "rectangle", "freehand", "text"]);

const sliderCss = `
.qm-slider { -webkit-appearance: none; appearance: none; height: 6px; border-radius: 9999px; background: #64748b; accent-color: #60a5fa; width: 120px; }
.qm-slider::-webkit-slider-thumb { -webkit-appearance: none; width: 16px; height: 16px; border-radius: 50%; background: #60a5fa; border: 2px solid #020617; box-shadow: 0 2px 6px #00000073; }
`;

function Slider(p: { label: string; value: number; min: number; max: number; disabled: boolean; onChange: (v: number) => void; testId: string }) {
  return (
    <label style={group}>
      <span>{p.label}</span>
      <input
        className="qm-slider"
        type="range"
        aria-label={p.label}
        min={p.min}
        max={p.max}
        value={p.value}
        disabled={p.disabled}
        data-testid={p.testId}
        onChange={(e) => p.onChange(Number(e.target.value))}
      />
      <span style={{ minWidth: 36, textAlign: "right" }}>{p.value}px</span>
    </label>
  );
}

export const QuickMarkupToolSettings = forwardRef<HTMLDivElement, QuickMarkupToolSettingsProps>(function QuickMarkupToolSettings(
  { tool, settings, disabled, onChange },
  ref,
) {
  const { t } = useTranslation("toolbar");
  if (tool === "select") return null;
  return (
    <div
      ref={ref}
      role="toolbar"
      aria-label="Quick Markup tool settings"
      data-toolbar-name="quick-markup-context"
      data-text-settings=""
      style={{
        ...panelStyle,
        top: 12,
        left: "50%",
        transform: "translateX(-50%)",
        maxWidth: "calc(100vw - 24px)",
        flexWrap: "wrap",
        gap: 12,
        padding: "6px 12px",
        fontSize: 12,
      }}
    >
      <style>{sliderCss}</style>
      {COLOUR_TOOLS.has(tool) && (
        <label style={group}>
          <input
            type="color"
            aria-label={t("pickColor")}
            title={t("pickColor")}
            value={settings.strokeColor}
            disabled={disabled}
            onChange={(e) => onChange({ strokeColor: e.target.value })}
            style={{ width: 28, height: 28, border: "none", background: "transparent", padding: 0 }}
          />
        </label>
      )}
      {STROKE_TOOLS.has(tool) && (
        <Slider
          label={t("width")}
          value={settings.strokeWidth}
          min={1}
          max={24}
          disabled={disabled}
          testId="quick-markup-stroke-width"
          onChange={(v) => onChange({ strokeWidth: v })}
        />
      )}
      {tool === "blur" && (
        <>
          <div role="group" aria-label={t("effectType")} style={group}>
            {(["blur", "pixelate"] as const).map((kind) => (
              <button
                key={kind}
                type="button"
                aria-pressed={settings.blurEffectType === kind}
                disabled={disabled}
                onClick={() => onChange({ blurEffectType: kind })}
                style={{
                  padding: "4px 10px",
                  borderRadius: 6,
                  border: "1px solid #334155",
                  color: "#e2e8f0",
                  background: settings.blurEffectType === kind ? "#1e3a8a" : "transparent",
                }}
              >
                {t(`blurEffect.${kind}`)}
              </button>
            ))}
          </div>
          <Slider
            label={t(settings.blurEffectType === "pixelate" ? "pixelSize" : "blurRadius")}
            value={settings.blurIntensity}
            min={1}
            max={40}
            disabled={disabled}
            testId="quick-markup-blur-intensity"
            onChange={(v) => onChange({ blurIntensity: v })}
          />
        </>
      )}
    </div>
  );
});

const group: CSSProperties = { display: "inline-flex", alignItems: "center", gap: 8 };
