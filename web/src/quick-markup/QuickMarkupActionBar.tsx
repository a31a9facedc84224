// Cancel, undo, redo, save and copy, with their shortcuts in the tooltips.
import type { CSSProperties } from "react";
import { CopyIcon, formatAcceleratorLabel } from "../annotation-kit";
import { useTranslation } from "../i18n";
import { CloseIcon, Icon, SpinnerIcon, type IconProps } from "../ui/icons";
import { BarButton, Separator, panelStyle } from "./Toolbar";

export type ActiveOperation = "copy" | "save" | "cancel" | null;

export interface QuickMarkupActionBarProps {
  active: ActiveOperation;
  finalizerComplete: boolean;
  canUndo: boolean;
  canRedo: boolean;
  /** After a failure that locked the session only Cancel is left. */
  locked: boolean;
  tooltipSide: "top" | "bottom";
  style?: CSSProperties;
  onCancel: () => void;
  onUndo: () => void;
  onRedo: () => void;
  onSave: () => void;
  onCopy: () => void;
}

const UndoIcon = (p: IconProps) => <Icon {...p}><path d="M9 14 4 9l5-5" /><path d="M4 9h10.5a5.5 5.5 0 0 1 0 11H11" /></Icon>;
const RedoIcon = (p: IconProps) => <Icon {...p}><path d="m15 14 5-5-5-5" /><path d="M20 9H9.5a5.5 5.5 0 0 0 0 11H13" /></Icon>;
const SaveIcon = (p: IconProps) => (
  <Icon {...p}>
    <path d="M19 21H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h11l5 5v11a2 2 0 0 1-2 2z" />
    <path d="M17 21v-8H7v8M7 3v5h8" />
  </Icon>
);


export function QuickMarkupActionBar(p: QuickMarkupActionBarProps) {
  const { t } = useTranslation("toolbar");
  const idle = p.active === null && !p.locked;
  const tip = (key: string, accel: string) => `${t(key)} (${formatAcceleratorLabel(accel)})`;
  const icon = (op: ActiveOperation, node: React.ReactNode) =>
    p.active === op ? <SpinnerIcon size={20} className="quick-markup-spin" data-testid={`quick-markup-${op}-progress`} /> : node;
  return (
    <div role="toolbar" aria-label="Quick Markup actions" data-toolbar-name="quick-markup-actions" style={{ ...panelStyle, ...p.style }}>
      <BarButton
        label={t("markupActions.cancel")}
        tooltip={tip("markupActions.cancel", "Escape")}
        tooltipSide={p.tooltipSide}
        danger
        disabled={!(p.finalizerComplete && (idle || (p.locked && p.active === null)))}
        testId="quick-markup-cancel"
        onClick={p.onCancel}
      >
        {icon("cancel", <CloseIcon size={20} />)}
      </BarButton>
      <Separator vertical={false} />
      <BarButton label={t("markupActions.undo")} tooltip={tip("markupActions.undo", "CommandOrControl+Z")} tooltipSide={p.tooltipSide} disabled={!(idle && p.canUndo)} testId="quick-markup-undo" onClick={p.onUndo}>
        <UndoIcon size={20} />
      </BarButton>
      <BarButton label={t("markupActions.redo")} tooltip={tip("markupActions.redo", "CommandOrControl+Shift+Z")} tooltipSide={p.tooltipSide} disabled={!(idle && p.canRedo)} testId="quick-markup-redo" onClick={p.onRedo}>
        <RedoIcon size={20} />
      </BarButton>
      <Separator vertical={false} />
      <BarButton label={t("markupActions.save")} tooltip={tip("markupActions.save", "CommandOrControl+S")} tooltipSide={p.tooltipSide} disabled={!(idle && p.finalizerComplete)} finalizesText testId="quick-markup-save" onClick={p.onSave}>
        {icon("save", <SaveIcon size={20} />)}
      </BarButton>
      <BarButton label={t("markupActions.copy")} tooltip={tip("markupActions.copy", "CommandOrControl+C")} tooltipSide={p.tooltipSide} disabled={!(idle && p.finalizerComplete)} primary finalizesText testId="quick-markup-copy" onClick={p.onCopy}>
        {icon("copy", <CopyIcon size={20} />)}
      </BarButton>
    </div>
  );
}
