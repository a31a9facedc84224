// The editor's chrome around the canvas: top toolbar, tool rail, settings
// bar, zoom group, the Layers panel's content and the editor keys; the
// annotation tools fill these slots.
import { useEffect } from "react";
import { WatermarkButton } from "../../editor/panels/WatermarkButton";
import { useUIStore } from "../../stores/uiStore";
import { isEditingText } from "./editor";

/** Zoom controls of a loaded image. */
export function ZoomControls() {
  return null;
}

export function TopToolbar() {
  return <div className="h-10" />;
}

/** The tool rail; the watermark button sits at its foot. */
export function ToolSidebar() {
  return (
    <div className="flex h-full w-12 flex-col justify-end pb-2">
      <WatermarkButton />
    </div>
  );
}

export function ToolSettingsBar() {
  return <div className="h-10" />;
}

export function LayerPanelContent() {
  return null;
}

function inTextField(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  return !!el && (el.tagName === "INPUT" || el.tagName === "TEXTAREA" || el.isContentEditable);
}

/** The editor's keys; minimal mode (M toggles, Escape leaves) until the editor brings its own. */
export function useEditorKeyboard(): void {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.repeat || e.ctrlKey || e.altKey || e.metaKey || inTextField(e.target) || isEditingText()) return;
      const ui = useUIStore.getState();
      if (e.key === "m" || e.key === "M") ui.toggleMinimalMode();
      else if (e.key === "Escape" && ui.isMinimalMode) ui.setMinimalMode(false);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
