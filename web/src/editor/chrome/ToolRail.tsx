// The tool rail: the tools with their groups, the watermark, the layers
// toggle and the collapse button.
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { ANNOTATION_TOOLS, type ToolEntry } from "../../annotation-kit/model/tools";
import { ToolIcon } from "../../annotation-kit/icons";
import { useUIStore } from "../../stores/uiStore";
import { classNames } from "../../ui";
import { useAnnotationStore } from "../document/annotationStore";
import { useCropStore } from "../crop/cropStore";
import { useImageStore } from "../image/imageStore";
import { WatermarkButton } from "../panels/WatermarkButton";
import { useTextSelectionStore } from "./neighbours";

const BUTTON = "flex h-9 w-9 items-center justify-center rounded-lg text-gray-600 transition-colors hover:bg-black/5 dark:text-gray-300 dark:hover:bg-white/10";
const ACTIVE = "bg-sky-500/20 text-sky-600 dark:text-sky-300";

/** What choosing a rail entry does, in order. */
export function chooseRailEntry(id: string): void {
  useTextSelectionStore.getState().disableTextSelectMode();
  const a = useAnnotationStore.getState();
  const crop = useCropStore.getState();
  if (id !== "eyedropper" && a.isEyedropperActive) a.deactivateEyedropper();
  if (id === "eyedropper") {
    if (crop.isCropping) crop.cancelCrop();
    if (useAnnotationStore.getState().isEyedropperActive) a.deactivateEyedropper();
    else a.activateEyedropper();
    return;
  }
  if (id === "crop") {
    if (!useImageStore.getState().imageUrl) return;
    if (crop.isCropping) {
      crop.cancelCrop();
      return;
    }
    useAnnotationStore.getState().setTool("select");
    crop.startCrop();
    return;
  }
  if (crop.isCropping) crop.cancelCrop();
  useAnnotationStore.getState().setTool(id);
}

export function ToolRail() {
  const { t } = useTranslation("toolbar");
  const tool = useAnnotationStore((s) => s.currentTool);
  const eyedropper = useAnnotationStore((s) => s.isEyedropperActive);
  const cropping = useCropStore((s) => s.isCropping);
  const hasImage = useImageStore((s) => s.imageUrl !== null);
  const collapsed = useUIStore((s) => s.isToolbarCollapsed);
  const layersOpen = useUIStore((s) => s.isLayerPanelOpen);
  const [hover, setHover] = useState<{ label: string; top: number; left: number } | null>(null);
  const lastBackgroundPress = useRef(0);

  const label = (e: ToolEntry) => t(e.labelKey, { defaultValue: e.label });
  const active = (e: ToolEntry) => (e.id === "crop" ? cropping : e.id === "eyedropper" ? eyedropper : tool === e.id && !cropping);
  const showHover = (el: HTMLElement, text: string) => {
    const r = el.getBoundingClientRect();
    setHover({ label: text, left: r.right + 8, top: Math.min(r.top + r.height / 2, window.innerHeight - 40) });
  };
  const onBackgroundPress = (e: React.MouseEvent) => {
    if ((e.target as HTMLElement).closest("button")) return;
    const now = e.timeStamp;
    if (now - lastBackgroundPress.current <= 300) {
      useUIStore.getState().toggleToolbarCollapsed();
      lastBackgroundPress.current = 0;
    } else lastBackgroundPress.current = now;
  };

  if (collapsed) {
    return (
      <div className="flex flex-col items-center rounded-2xl bg-white/70 p-1 shadow dark:bg-gray-800/70" data-tool-rail="" title={t("doubleClickToExpand")} onMouseDown={onBackgroundPress}>
        <button type="button" className={BUTTON} title={t("expandToolbarShortcut")} aria-label={t("expandToolbar")} onClick={() => useUIStore.getState().toggleToolbarCollapsed()}>
          »
        </button>
      </div>
    );
  }

  return (
    <div
      className="flex h-full flex-col items-center gap-1 overflow-y-auto rounded-2xl bg-white/70 p-1 shadow dark:bg-gray-800/70"
      data-tool-rail=""
      title={hasImage ? t("doubleClickToCollapse") : t("loadImageFirst")}
      onMouseDown={onBackgroundPress}
    >
      {ANNOTATION_TOOLS.map((entry, i) =>
        entry === "divider" ? (
          <div key={`d${i}`} className="my-1 h-px w-6 bg-black/10 dark:bg-white/10" />
        ) : (
          <button
            key={entry.id}
            type="button"
            data-tool={entry.id}
            aria-pressed={active(entry)}
            aria-label={label(entry)}
            title={entry.key ? `${label(entry)} (${entry.key})` : label(entry)}
            disabled={entry.id === "crop" && !hasImage}
            className={classNames(BUTTON, active(entry) && ACTIVE, "disabled:opacity-40")}
            onMouseEnter={(e) => showHover(e.currentTarget, entry.key ? `${label(entry)} (${entry.key})` : label(entry))}
            onMouseLeave={() => setHover(null)}
            onClick={() => chooseRailEntry(entry.id)}
          >
            <ToolIcon tool={entry.id} size={18} />
          </button>
        ),
      )}
      <div className="my-1 h-px w-6 bg-black/10 dark:bg-white/10" />
      <WatermarkButton className={BUTTON} />
      <button
        type="button"
        data-panel-toggle=""
        aria-pressed={layersOpen}
        title={`${t("layers")} (G)`}
        className={classNames(BUTTON, layersOpen && ACTIVE)}
        onClick={() => useUIStore.getState().toggleLayerPanel()}
      >
        <ToolIcon tool="layers" size={18} />
      </button>
      <button type="button" className={BUTTON} title={t("collapseToolbarShortcut")} aria-label={t("collapseToolbar")} onClick={() => useUIStore.getState().toggleToolbarCollapsed()}>
        «
      </button>
      {hover && (
        <div className="pointer-events-none fixed z-50 -translate-y-1/2 whitespace-nowrap rounded bg-gray-900 px-2 py-1 text-xs text-white" style={{ left: hover.left, top: hover.top }}>
          {hover.label}
        </div>
      )}
    </div>
  );
}
