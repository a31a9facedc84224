// The editor's keys: the key table decides, this hook only listens on the
// window and carries the decision out.
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { decideEditorKey, type EditorKeyAction } from "../../annotation-kit/model/editorKeys";
import { useSettingsStore } from "../../stores/settingsStore";
import { useUIStore } from "../../stores/uiStore";
import { toast } from "../../ui/toast";
import { useAnnotationStore } from "../document/annotationStore";
import { useCropStore } from "../crop/cropStore";
import { defaultCropRect } from "../canvas/cropGeometry";
import { editorExportActions } from "../exportActions";
import { useImageStore } from "../image/imageStore";
import { useTextSelectionStore } from "./neighbours";
import { copySelectedWords, KEYBOARD_COPY, KEYBOARD_TEXT_SELECT, toggleTextSelect } from "../../ocr/editorActions";

function inTextField(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  return !!el && (el.tagName === "INPUT" || el.tagName === "TEXTAREA" || el.isContentEditable === true);
}

function readState() {
  const a = useAnnotationStore.getState();
  const text = useTextSelectionStore.getState();
  const crop = useCropStore.getState();
  const image = useImageStore.getState();
  return {
    editingText: a.editingTextId !== null,
    tool: a.currentTool,
    eyedropper: a.isEyedropperActive,
    hotkeys: useSettingsStore.getState().hotkeys,
    textSelection: text.isTextSelectMode,
    hasSelectedText: text.selectedWordIds.size > 0 && text.getSelectedText().length > 0,
    selectedId: a.selectedId && a.annotations.some((x) => x.id === a.selectedId) ? a.selectedId : null,
    annotationClipboard: a.clipboardAnnotations.length > 0,
    hasImage: image.imageUrl !== null,
    cropping: crop.isCropping,
    hasCropRect: crop.isCropping,
    minimal: useUIStore.getState().isMinimalMode,
  };
}

export function useEditorShortcuts(): void {
  const { t } = useTranslation("toolbar");
  useEffect(() => {
    let holding: string | null = null;
    const release = () => {
      if (holding === null) return;
      const back = holding;
      holding = null;
      useAnnotationStore.getState().setTool(back);
      useAnnotationStore.getState().setPreviousTool(null);
    };

    const run = (action: EditorKeyAction) => {
      const a = useAnnotationStore.getState();
      const ui = useUIStore.getState();
      const crop = useCropStore.getState();
      const exp = editorExportActions();
      switch (action.kind) {
        case "spaceHold":
          holding = a.currentTool;
          a.setPreviousTool(a.currentTool);
          a.setTool("select");
          return;
        case "quickSave":
          void exp.quickSave({ closeAfterSave: action.closeAfter });
          return;
        case "copySelectedText":
          void copySelectedWords(t, KEYBOARD_COPY, false);
          return;
        case "copyAnnotation":
          a.copySelected();
          if (action.alsoImage) void exp.copyToClipboard({ closeAfterCopy: action.closeAfter });
          else toast.success(t("copied"), "Annotation copied");
          return;
        case "cutAnnotation":
          a.cutSelected();
          toast.success(t("copied"), "Annotation cut");
          return;
        case "pasteAnnotations":
          a.pasteAnnotations();
          return;
        case "copyImage":
          void exp.copyToClipboard({ closeAfterCopy: action.closeAfter });
          return;
        case "bringToFront":
          if (a.selectedId) a.moveToFront(a.selectedId);
          return;
        case "sendToBack":
          if (a.selectedId) a.moveToBack(a.selectedId);
          return;
        case "undo":
          a.undo();
          return;
        case "redo":
          a.redo();
          return;
        case "duplicate":
          a.duplicateSelected();
          return;
        case "applyCrop": {
          const img = useImageStore.getState();
          const rect = crop.cropRect ?? defaultCropRect(img.originalWidth, img.originalHeight);
          void img.cropImage(rect).finally(() => useCropStore.getState().applyCrop());
          return;
        }
        case "deleteSelected":
          a.deleteSelected();
          return;
        case "leaveMinimal":
          ui.setMinimalMode(false);
          return;
        case "eyedropperOff":
          a.deactivateEyedropper();
          return;
        case "cancelCrop":
          crop.cancelCrop();
          return;
        case "textSelectionOff":
          useTextSelectionStore.getState().disableTextSelectMode();
          return;
        case "clearSelection":
          a.setSelected(null);
          a.setTool("select");
          return;
        case "chooseTool":
          if (a.isEyedropperActive) a.deactivateEyedropper();
          a.setTool(action.tool);
          return;
        case "toggleTextSelection":
          {
            const imageUrl = useImageStore.getState().imageUrl;
            if (imageUrl) void toggleTextSelect(imageUrl, t, KEYBOARD_TEXT_SELECT);
            else toast.error(t("messages:textSelect"), t("messages:noImageLoaded"));
          }
          return;
        case "toggleEyedropper":
          if (crop.isCropping) crop.cancelCrop();
          if (a.isEyedropperActive) a.deactivateEyedropper();
          else a.activateEyedropper();
          return;
        case "togglePanel":
          if (action.panel === "edit") ui.toggleEditPanel();
          else if (action.panel === "export") ui.toggleExportPanel();
          else ui.toggleLayerPanel();
          return;
        case "toggleMinimal":
          ui.toggleMinimalMode();
          return;
        case "moveSelectionUp":
          if (a.selectedId) a.moveUp(a.selectedId);
          return;
        case "toggleRail":
          ui.toggleToolbarCollapsed();
          return;
        case "openShortcuts":
          ui.openShortcutsModal();
          return;
      }
    };

    const onKeyDown = (e: KeyboardEvent) => {
      const action = decideEditorKey(
        { key: e.key, code: e.code, ctrlKey: e.ctrlKey, metaKey: e.metaKey, shiftKey: e.shiftKey, altKey: e.altKey, repeat: e.repeat, inTextField: inTextField(e.target) },
        readState(),
        useSettingsStore.getState().closeAfterCopy,
      );
      if (!action) return;
      // Mod+V without annotations to paste stays with the page's image paste.
      e.preventDefault();
      run(action);
    };
    const onKeyUp = (e: KeyboardEvent) => {
      if (e.key === " " || e.code === "Space") release();
    };
    window.addEventListener("keydown", onKeyDown);
    window.addEventListener("keyup", onKeyUp);
    window.addEventListener("blur", release);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      window.removeEventListener("keyup", onKeyUp);
      window.removeEventListener("blur", release);
    };
  }, [t]);
}
