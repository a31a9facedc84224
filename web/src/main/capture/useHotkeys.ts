// Mounts the capture controller: listens to the capture, countdown, delivery,
// thumbnail and tray events and the page's Shift+G and P keys.
import { useEffect, useMemo } from "react";
import type { CaptureAction, CaptureContinuation } from "../../capture";
import i18n from "../../i18n";
import { listen, type UnlistenFn } from "../../native";
import { toast } from "../../ui";
import { getStage, isEditingText, useImageStore } from "../neighbours/editor";
import { editorExport } from "../neighbours/editorExport";
import { printScreenCaptureAction } from "../../shortcuts";
import { getSettings } from "../neighbours/settings";
import { CaptureController } from "./controller";
import { createBeautifyAndCopy, createDelivery } from "./delivery";
import { CAPTURE_EVENTS, isPageKey } from "./eventActions";
import { logError } from "./log";
import { createThumbnailActions } from "./thumbnailActions";

let listenersRegistered = false;

export function createMainCaptureFlow() {
  let beautify: ReturnType<typeof createBeautifyAndCopy> | undefined;
  const controller = new CaptureController((bytes, w, h) => beautify!(bytes, w, h));
  beautify = createBeautifyAndCopy(controller.state);
  const delivery = createDelivery(controller.state, beautify);
  const thumbnail = createThumbnailActions(controller.state);

  const run = (action: CaptureAction, source: string) => {
    controller.requestCapture(action).catch((e) => logError(`useHotkeys:${source}`, e));
  };
  const logged = (context: string, task: Promise<unknown>) => task.catch((e) => logError(context, e));

  const handlers: Array<[string, (payload: unknown) => void]> = [
    ...CAPTURE_EVENTS.map(([event, action]): [string, (p: unknown) => void] => [event, () => run(action, event)]),
    ["printscreen-pressed", () => run(printScreenCaptureAction(getSettings().printScreenAction), "printscreen")],
    ["countdown-complete", (p) => controller.onCountdownComplete(continuationOf(p))],
    ["countdown-cancel", (p) => void controller.onCountdownCancel(continuationOf(p))],
    ["region-selected", (p) => void logged("useHotkeys:regionSelected", delivery.regionSelected(p as never))],
    ["region-selection-cancelled", (p) => void delivery.regionSelectionCancelled(p as never)],
    ["window-captured-auto-copy", (p) => void delivery.windowAutoCopy(p as never)],
    ["thumbnail-action", (p) => void logged("useHotkeys:thumbnailAction", thumbnail.thumbnailAction(p as never))],
    [
      "sync-translation-target-language",
      (p) => {
        const lang = (p as { targetLang?: unknown } | undefined)?.targetLang;
        if (typeof lang === "string" && lang !== "") getSettings().setTranslationTargetLanguage(lang);
      },
    ],
    ["tray-upload-last", () => void logged("useHotkeys:trayUploadLast", thumbnail.trayUploadLast())],
    ["tray-preferences", () => void logged("useHotkeys:trayPreferences", thumbnail.trayPreferences())],
    ["tray-about", () => void logged("useHotkeys:trayAbout", thumbnail.trayAbout())],
    ["tray-check-updates", () => void logged("useHotkeys:trayCheckUpdates", thumbnail.trayCheckUpdates())],
  ];

  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key.toLowerCase() === "g" && e.shiftKey && isPageKey(e, isEditingText())) {
      e.preventDefault();
      run("gif", "keyboard-capture-gif");
    } else if (e.key.toLowerCase() === "p" && !e.shiftKey && isPageKey(e, isEditingText())) {
      const stage = getStage();
      if (!useImageStore.getState().imageUrl || !stage) return;
      e.preventDefault();
      editorExport.createPinFromStage(stage).catch((err) => {
        logError("useHotkeys:pinShortcut", err);
        toast.error(i18n.t("messages:captureFailed"), i18n.t("messages:couldNotCaptureScreenshot"));
      });
    }
  };

  return { controller, delivery, thumbnail, handlers, onKeyDown };
}

function continuationOf(payload: unknown): CaptureContinuation | undefined {
  return (payload as { continuation?: CaptureContinuation } | undefined)?.continuation;
}

/** The capture controller of the main page; returns `requestCapture`. */
export function useHotkeys(enabled: boolean) {
  const flow = useMemo(createMainCaptureFlow, []);

  useEffect(() => {
    window.addEventListener("keydown", flow.onKeyDown);
    let unlisteners: UnlistenFn[] = [];
    let disposed = false;
    const registersHere = enabled && !listenersRegistered;
    if (registersHere) {
      listenersRegistered = true;
      void Promise.all(flow.handlers.map(([event, handle]) => listen(event, (e) => handle(e.payload)))).then(
        (fns) => {
          if (disposed) fns.forEach((f) => f());
          else unlisteners = fns;
        },
        (e) => logError("useHotkeys:listen", e),
      );
    }
    return () => {
      disposed = true;
      window.removeEventListener("keydown", flow.onKeyDown);
      unlisteners.forEach((f) => f());
      if (registersHere) listenersRegistered = false;
      flow.controller.dispose();
    };
  }, [enabled, flow]);

  return flow.controller.requestCapture;
}
