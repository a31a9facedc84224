// The page root of the main window.
import { useToastStore } from "../ui";
import { ToastContainer } from "../ui";
import { AppErrorBoundary } from "./AppErrorBoundary";
import { CaptureRequestProvider } from "./capture/CaptureRequestContext";
import { useHotkeys } from "./capture/useHotkeys";
import { EditorLayout } from "./layout/EditorLayout";
import { useEditorKeyboard } from "./neighbours/editorChrome";
import { useShortcutSync } from "../shortcuts";
import { GifPreviewDialog, GifRecordingController, installRecordingBridge, ScrollCaptureController } from "../recording";
import { installTranslation, TranslationModal } from "../translation";
import { installUpload } from "../upload/install";
import { MainDialogs } from "../settings/MainDialogs";
import { installOcr, OcrResultModal, QrResultModal } from "../ocr";
import { isNativeShell } from "./shell";
import { useCloseRequestHandling, useCloseToTraySync, usePermissionCheck, useReadySignal, useStartupPushes, useThemeSync } from "./useBoot";

installRecordingBridge();
installOcr();
installTranslation();
installUpload();

export function MainApp() {
  const inShell = isNativeShell();
  const toasts = useToastStore((s) => s.toasts);
  const removeToast = useToastStore((s) => s.removeToast);

  // Effects run in this order; the core sees the pushes in the same order.
  useReadySignal(inShell);
  const status = usePermissionCheck();
  useEditorKeyboard();
  useShortcutSync();
  const requestCapture = useHotkeys(inShell);
  useThemeSync(inShell);
  useCloseToTraySync(inShell);
  useCloseRequestHandling(inShell);
  useStartupPushes(inShell);

  if (status === "checking") {
    return (
      <div className="canvas-area fixed inset-0 flex items-center justify-center">
        <div className="glass floating-panel flex items-center gap-3 px-6 py-4">
          <span className="h-5 w-5 animate-spin rounded-full border-2 border-purple-500 border-t-transparent" />
          <span className="text-sm">Loading...</span>
        </div>
      </div>
    );
  }

  return (
    <CaptureRequestProvider requestCapture={requestCapture}>
      <AppErrorBoundary>
        <div className="app-container">
          <EditorLayout />
        </div>
        <GifRecordingController />
        <ScrollCaptureController />
        <GifPreviewDialog />
        <MainDialogs />
        <OcrResultModal />
        <QrResultModal />
        <TranslationModal />
        <ToastContainer toasts={toasts} onDismiss={removeToast} />
      </AppErrorBoundary>
    </CaptureRequestProvider>
  );
}
