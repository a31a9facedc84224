// One button per quick-markup tool, in a vertical or horizontal rail.
import { QUICK_MARKUP_TOOLS, ToolIcon } from "../annotation-kit";
import { useTranslation } from "../i18n";
import { toolNameKey } from "./model/tools";
import type { Side } from "./model/placement";
import { BarButton, panelStyle } from "./Toolbar";

export interface QuickMarkupToolRailProps {
  currentTool: string;
  orientation: "vertical" | "horizontal";
  disabled: boolean;
  tooltipSide?: Side;
  onSelect: (tool: string) => void;
  style?: React.CSSProperties;
}

export function QuickMarkupToolRail({ currentTool, orientation, disabled, tooltipSide, onSelect, style }: QuickMarkupToolRailProps) {
  const { t } = useTranslation("toolbar");
  const side = tooltipSide ?? (orientation === "vertical" ? "left" : "top");
  return (
    <div
      role="toolbar"
      aria-label="Quick Markup tools"
      aria-orientation={orientation}
      data-toolbar-name="quick-markup-tools"
      style={{ ...panelStyle, flexDirection: orientation === "vertical" ? "column" : "row", ...style }}
    >
      {QUICK_MARKUP_TOOLS.map((tool) => {
        const label = t(toolNameKey(tool));
        return (
          <BarButton
            key={tool}
            label={label}
            tooltip={label}
            tooltipSide={side}
            pressed={currentTool === tool}
            disabled={disabled}
            testId={`quick-markup-tool-${tool}`}
            onClick={() => onSelect(tool)}
          >
            <ToolIcon tool={tool} size={20} />
          </BarButton>
        );
      })}
    </div>
  );
}
