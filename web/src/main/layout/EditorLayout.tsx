// The body of the main window: the editor's regions, the floating panels, the
// empty state, minimal mode, paste and file drop, and the two capture pickers.
import { useCallback, useState } from "react";
import { captureFullscreenByMode, captureMonitorBytes, withMainWindowHidden, type CaptureContinuation } from "../../capture";
import { useTranslation } from "../../i18n";
import { useUIStore } from "../../stores/uiStore";
import { classNames, FloatingPanel } from "../../ui";
import { useCaptureRequest } from "../capture/CaptureRequestContext";
import { getImageSize } from "../capture/images";
import { logError } from "../capture/log";
import { EditorCanvas, EditPanelContent, openImageInEditor, useImageStore } from "../neighbours/editor";
import { LayerPanelContent, ToolSettingsBar, ToolSidebar, TopToolbar, ZoomControls } from "../neighbours/editorChrome";
import { ExportPanelContent } from "../neighbours/editorExport";
import { MonitorPickerModal, type MonitorTarget } from "../pickers/MonitorPickerModal";
import { WindowPickerModal } from "../pickers/WindowPickerModal";
import { DropOverlay } from "./DropOverlay";
import { EmptyState } from "./EmptyState";
import { useImageInput } from "./useImageInput";

/** Reads a pasted or dropped file and hands it to the editor; the current image stays on failure. */
export async function handleImageFile(file: File): Promise<void> {
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const { width, height } = await getImageSize(bytes);
    openImageInEditor(bytes, width, height);
  } catch (e) {
    logError("EditorLayout:handleImageFile", e);
  }
}

function AppBrandingCaption({ minimal }: { minimal: boolean }) {
  const { t } = useTranslation("common");
  return (
    <div
      data-testid="app-branding-caption"
      className={classNames(
        "pointer-events-none absolute z-20 select-none text-gray-400",
        minimal ? "bottom-2 right-3 text-[10px] opacity-70" : "bottom-3 right-4 text-xs",
      )}
    >
      {t("branding.productAttribution")}
    </div>
  );
}

function MinimalModeHint() {
  return (
    <div className="minimal-mode-exit-hint" data-testid="minimal-mode-hint">
      {"Press "}
      <kbd>M</kbd>
      {" or "}
      <kbd>ESC</kbd>
      {" to exit minimal mode"}
    </div>
  );
}

const HIDDEN_CHROME = "pointer-events-none absolute opacity-0";

export function EditorLayout() {
  const requestCapture = useCaptureRequest();
  const { t } = useTranslation("toolbar");
  const ui = useUIStore();
  const imageUrl = useImageStore((s) => s.imageUrl);
  const isDraggingFile = useImageInput(handleImageFile);
  const [isCanvasHovered, setCanvasHovered] = useState(false);
  const minimal = ui.isMinimalMode;
  const hasImage = imageUrl !== null;

  const capture = (action: "screen" | "window" | "region" | "gif", context: string) => () => {
    requestCapture(action).catch((e) => logError(context, e));
  };

  const onWindowCapture = useCallback((bytes: Uint8Array, width: number, height: number) => {
    openImageInEditor(bytes, width, height, { keepCrop: true });
  }, []);

  const onFullscreenCapture = useCallback(async (target: MonitorTarget, continuation: CaptureContinuation) => {
    const bytes =
      target === "all"
        ? await captureFullscreenByMode("all", continuation)
        : await withMainWindowHidden(() => captureMonitorBytes(continuation, target));
    const { width, height } = await getImageSize(bytes);
    openImageInEditor(bytes, width, height);
  }, []);

  return (
    <div className="canvas-area spatial-gap relative flex h-[100vh] w-[100vw] flex-col overflow-hidden !pt-0" data-testid="editor-layout">
      <div
        className={classNames(
          "shrink-0 px-3 pt-2 transition-all duration-300",
          minimal && `${HIDDEN_CHROME} left-0 right-0 top-0 -translate-y-full`,
        )}
      >
        <TopToolbar />
      </div>
      <div className={classNames("flex min-h-0 flex-1 flex-row overflow-hidden", !minimal && "gap-3 px-3")}>
        <div
          className={classNames(
            "relative z-10 shrink-0 transition-all duration-300",
            minimal && `${HIDDEN_CHROME} bottom-0 left-0 top-0 -translate-x-full`,
          )}
        >
          <ToolSidebar />
        </div>
        <div className="flex min-w-0 flex-1 flex-col gap-2">
          <div
            data-testid="canvas-box"
            className={classNames("relative flex-1 overflow-hidden", !minimal && "rounded-2xl")}
            onMouseEnter={() => minimal && setCanvasHovered(true)}
            onMouseLeave={() => setCanvasHovered(false)}
          >
            <EditorCanvas />
            {hasImage && <ZoomControls />}
            {!hasImage && !isDraggingFile && (
              <EmptyState
                onCaptureScreen={capture("screen", "EditorLayout:handleCaptureScreen")}
                onCaptureWindow={capture("window", "EditorLayout:handleCaptureWindow")}
                onCaptureRegion={capture("region", "EditorLayout:handleCaptureRegion")}
                onRecordGif={capture("gif", "EditorLayout:handleRecordGif")}
              />
            )}
            {minimal && isCanvasHovered && <MinimalModeHint />}
          </div>
          <div
            className={classNames(
              "relative z-10 shrink-0 transition-all duration-300",
              minimal && `${HIDDEN_CHROME} bottom-0 left-0 right-0 translate-y-full`,
            )}
          >
            <ToolSettingsBar />
          </div>
        </div>
      </div>
      <div className={minimal ? "h-0" : "h-2"} />
      <AppBrandingCaption minimal={minimal} />
      {hasImage && !minimal && (
        <>
          <FloatingPanel
            title="Edit"
            panelId="edit-panel"
            position={ui.editPanelPosition}
            minimizable
            defaultPosition={{ x: 0, y: 0 }}
            isOpen={ui.isEditPanelOpen}
            onClose={() => ui.setEditPanelOpen(false)}
          >
            <EditPanelContent />
          </FloatingPanel>
          <FloatingPanel
            title="Export"
            panelId="export-panel"
            position={ui.exportPanelPosition}
            minimizable={false}
            defaultPosition={{ x: 0, y: 0 }}
            isOpen={ui.isExportPanelOpen}
            onClose={() => ui.setExportPanelOpen(false)}
          >
            <ExportPanelContent />
          </FloatingPanel>
          <FloatingPanel
            title={t("layers")}
            panelId="layer-panel"
            position="right"
            minimizable
            defaultPosition={{ x: 0, y: 32 }}
            isOpen={ui.isLayerPanelOpen}
            onClose={() => ui.setLayerPanelOpen(false)}
          >
            <LayerPanelContent />
          </FloatingPanel>
        </>
      )}
      {isDraggingFile && <DropOverlay />}
      <WindowPickerModal
        isOpen={ui.isWindowPickerOpen}
        continuation={ui.windowPickerContinuation}
        onClose={ui.closeWindowPicker}
        onCapture={onWindowCapture}
      />
      <MonitorPickerModal
        isOpen={ui.isMonitorPickerOpen}
        continuation={ui.monitorPickerContinuation}
        mode={ui.monitorPickerMode}
        onClose={ui.closeMonitorPicker}
        onFullscreenCapture={onFullscreenCapture}
      />
    </div>
  );
}
