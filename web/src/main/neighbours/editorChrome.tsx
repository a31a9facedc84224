// The editor's chrome around the canvas as the main page mounts it: top
// toolbar, tool rail, settings bar, zoom group, the Layers panel's content
// and the editor keys, with the annotation tools in the stage's slots.
import { installAnnotationKit } from "../../annotation-kit/install";
import {
  installEditorChrome,
  LayersPanelContent,
  ToolRail,
  TopToolbar as EditorTopToolbar,
  useEditorShortcuts,
} from "../../editor/chrome";
import { useCaptureRequest } from "../capture/CaptureRequestContext";

export { ToolSettingsBar, ZoomControls } from "../../editor/chrome";

installAnnotationKit();
installEditorChrome();

export function TopToolbar() {
  const requestCapture = useCaptureRequest();
  return <EditorTopToolbar onCapture={(kind) => requestCapture(kind)} onCaptureFullscreen={() => requestCapture("screen")} />;
}

export const ToolSidebar = ToolRail;
export const LayerPanelContent = LayersPanelContent;
export const useEditorKeyboard = useEditorShortcuts;
