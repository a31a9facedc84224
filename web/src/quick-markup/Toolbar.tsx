// The pieces the quick-markup bars share: a dark rounded panel, square
// buttons with a tooltip on hover and focus, and a separator.
import { useState, type CSSProperties, type ReactNode } from "react";
import type { Side } from "./model/placement";

export const panelStyle: CSSProperties = {
  position: "absolute",
  display: "flex",
  alignItems: "center",
  gap: 4,
  padding: 8,
  boxSizing: "border-box",
  background: "rgba(15, 23, 42, 0.94)",
  border: "1px solid #334155",
  borderRadius: 12,
  boxShadow: "0 10px 30px rgba(0,0,0,0.45)",
  color: "#e2e8f0",
  zIndex: 20,
};

const TOOLTIP_PLACE: Record<Side, CSSProperties> = {
  left: { right: "calc(100% + 8px)", top: "50%", transform: "translateY(-50%)" },
  right: { left: "calc(100% + 8px)", top: "50%", transform: "translateY(-50%)" },
  top: { bottom: "calc(100% + 8px)", left: "50%", transform: "translateX(-50%)" },
  bottom: { top: "calc(100% + 8px)", left: "50%", transform: "translateX(-50%)" },
};

export interface BarButtonProps {
  label: string;
  tooltip: string;
  tooltipSide: Side;
  disabled?: boolean;
  pressed?: boolean;
  primary?: boolean;
  danger?: boolean;
  finalizesText?: boolean;
  testId?: string;
  onClick: () => void;
  children: ReactNode;
}

export function BarButton(p: BarButtonProps) {
  const [hover, setHover] = useState(false);
  const [tip, setTip] = useState(false);
  const background = p.primary ? (hover && !p.disabled ? "#2563eb" : "#3b82f6") : p.pressed ? "#1e3a8a" : hover && !p.disabled ? (p.danger ? "#dc2626" : "#1e293b") : "transparent";
  return (
    <button
      type="button"
      aria-label={p.label}
      aria-pressed={p.pressed === undefined ? undefined : p.pressed}
      disabled={p.disabled}
      data-testid={p.testId}
      {...(p.finalizesText ? { "data-finalize-text-input": "" } : {})}
      data-toolbar=""
      onClick={p.onClick}
      onMouseEnter={() => {
        setHover(true);
        setTip(true);
      }}
      onMouseLeave={() => {
        setHover(false);
        setTip(false);
      }}
      onFocus={() => setTip(true)}
      onBlur={() => setTip(false)}
      style={{
        position: "relative",
        width: 44,
        height: 44,
        flex: "0 0 44px",
        display: "inline-flex",
        alignItems: "center",
        justifyContent: "center",
        border: "none",
        borderRadius: 8,
        color: p.primary || p.pressed ? "#ffffff" : "#cbd5e1",
        background,
        opacity: p.disabled ? 0.45 : 1,
        cursor: p.disabled ? "default" : "pointer",
      }}
    >
      {p.children}
      <span style={srOnly}>{p.label}</span>
      {tip && (
        <span
          role="tooltip"
          style={{
            position: "absolute",
            ...TOOLTIP_PLACE[p.tooltipSide],
            whiteSpace: "nowrap",
            padding: "4px 8px",
            borderRadius: 6,
            fontSize: 12,
            background: "#020617",
            color: "#e2e8f0",
            border: "1px solid #334155",
            pointerEvents: "none",
          }}
        >
          {p.tooltip}
        </span>
      )}
    </button>
  );
}

export function Separator({ vertical }: { vertical: boolean }) {
  return <div aria-hidden style={vertical ? { width: 24, height: 1, background: "#334155" } : { width: 1, height: 24, background: "#334155" }} />;
}

export const srOnly: CSSProperties = {
  position: "absolute",
  width: 1,
  height: 1,
  padding: 0,
  margin: -1,
  overflow: "hidden",
  clip: "rect(0, 0, 0, 0)",
  whiteSpace: "nowrap",
  border: 0,
};
