// The floating thumbnail after a capture: a preview, a "Copied" badge and the
// next steps. It only reports presses ("thumbnail-action"); the main page acts.
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { emit, getCurrentWindow, listen } from "../native";
import { useUploadStore } from "../upload/uploadStore";

export const AUTO_DISMISS_MS = 5000;
export const DISMISS_ANIMATION_MS = 300;

export interface ThumbnailPayload {
  imageBase64: string;
  width?: number;
  height?: number;
}

type Action = "edit" | "copy" | "ocr" | "translate" | "upload" | "save";

const icon = (d: string) => (
  <svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" aria-hidden>
    <path d={d} />
  </svg>
);
const ICONS = {
  edit: icon("M12 20h9M16.5 3.5a2.1 2.1 0 0 1 3 3L7 19l-4 1 1-4Z"),
  copy: icon("M8 8h12v12H8zM4 16V4h12"),
  ocr: icon("M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8ZM14 2v6h6M8 13h8M8 17h8"),
  translate: icon("M12 2a10 10 0 1 0 0 20 10 10 0 0 0 0-20ZM2 12h20M12 2a15 15 0 0 1 0 20M12 2a15 15 0 0 0 0 20"),
  upload: icon("M20 16.6A5 5 0 0 0 18 7h-1.3A8 8 0 1 0 4 15.3M12 12v9M8 16l4-4 4 4"),
  save: icon("M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4M7 10l5 5 5-5M12 15V3"),
  close: icon("M18 6 6 18M6 6l12 12"),
  check: (
    <svg width="10" height="10" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="3" aria-hidden>
      <path d="M20 6 9 17l-5-5" />
    </svg>
  ),
};

export function ThumbnailPage() {
  const { t } = useTranslation();
  const [payload, setPayload] = useState<ThumbnailPayload | null>(null);
  const [visible, setVisible] = useState(false);
  const [dismissing, setDismissing] = useState(false);
  const [hovered, setHovered] = useState(false);
  const uploadShown = useUploadStore((s) => s.enabled && s.showInThumbnail);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    let unlisten: (() => void) | null = null;
    void listen<ThumbnailPayload>("show-thumbnail", (event) => {
      void getCurrentWindow().show().catch(() => undefined);
      setPayload(event.payload);
      setVisible(true);
      setDismissing(false);
    }).then((off) => {
      if (alive.current) unlisten = off;
      else off();
    });
    void emit("thumbnail-ready");
    return () => {
      alive.current = false;
      unlisten?.();
    };
  }, []);

  const dismiss = useCallback(() => {
    setDismissing(true);
    setTimeout(() => {
      if (!alive.current) return;
      setVisible(false);
      setPayload(null);
      void getCurrentWindow().hide().catch(() => undefined);
    }, DISMISS_ANIMATION_MS);
  }, []);

  useEffect(() => {
    if (!visible || hovered) return;
    const timer = setTimeout(dismiss, AUTO_DISMISS_MS);
    return () => clearTimeout(timer);
  }, [visible, payload, hovered, dismiss]);

  if (!visible || !payload) return null;

  const act = (action: Action, thenDismiss = true) => {
    void emit("thumbnail-action", { action });
    if (thenDismiss) dismiss();
  };
  const translateLabel = t("messages:translate.tooltipTranslate", { defaultValue: "Translate" });

  return (
    <div
      data-testid="thumbnail"
      className={`thumbnail-container ${dismissing ? "thumbnail-dismissing" : "thumbnail-entering"} ${hovered ? "thumbnail-hovered" : ""}`}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
    >
      <div className="thumbnail-preview">
        <img className="thumbnail-image" src={`data:image/png;base64,${payload.imageBase64}`} alt={t("messages:screenshotPreviewAlt")} />
        <span className="thumbnail-badge">
          {ICONS.check}
          {t("messages:copied")}
        </span>
      </div>
      <div className="thumbnail-actions">
        <button type="button" className="thumbnail-btn thumbnail-btn-primary" title={t("messages:editInEditor")} onClick={() => act("edit")}>
          {ICONS.edit}
          {t("messages:edit")}
        </button>
        <button type="button" className="thumbnail-btn" title={t("messages:copyImageToClipboard")} onClick={() => act("copy")}>
          {ICONS.copy}
          {t("common:copy")}
        </button>
        <button type="button" className="thumbnail-btn" title={t("messages:extractTextOcr")} onClick={() => act("ocr")}>
          {ICONS.ocr}
          OCR
        </button>
        <button type="button" className="thumbnail-btn" title={translateLabel} aria-label={translateLabel} onClick={() => act("translate")}>
          {ICONS.translate}
        </button>
        {uploadShown && (
          <button type="button" className="thumbnail-btn" title={t("messages:shareLink")} aria-label={t("messages:shareLink")} onClick={() => act("upload", false)}>
            {ICONS.upload}
          </button>
        )}
        <button type="button" className="thumbnail-btn" title={t("messages:saveToFile")} onClick={() => act("save")}>
          {ICONS.save}
          {t("common:save")}
        </button>
        <button type="button" className="thumbnail-btn thumbnail-btn-close" title={t("messages:dismiss")} aria-label={t("messages:dismiss")} onClick={dismiss}>
          {ICONS.close}
        </button>
      </div>
    </div>
  );
}
