import { useCallback, useEffect } from "react";

import i18n, { useTranslation } from "../i18n";
import { invoke, invokePlugin, listen, type UnlistenFn } from "../native";
import { toast } from "../ui/toast";
import { renderStageForUpload } from "./stageForUpload";
import { useUploadStore } from "./uploadStore";

/** The toast of the running upload: loading, then progress, then dismissed. */
export const UPLOAD_TOAST_ID = "cloud-upload";

interface UploadResult {
  url: string;
  delete_hash?: string | null;
  timestamp: number;
}

interface UploadProgress {
  status?: string;
  progress?: number;
}

type Translate = (key: string) => string;

function failureText(error: unknown, t: Translate): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  return t("messages:unexpectedError");
}

/**
 * Uploads the given Base64 image, or the editor's stage rendered as JPEG, and
 * records it in the history. Never rejects: every outcome ends as a toast.
 */
export async function uploadToCloud(base64Data?: string, t: Translate = (key) => i18n.t(key)): Promise<void> {
  const store = useUploadStore.getState();
  if (store.isUploading) return;
  if (!store.enabled) {
    toast.info(t("modals:settings.sharing.title"), t("modals:settings.sharing.enableDescription"));
    return;
  }
  store.startUploading();
  toast.loading(t("messages:uploading"), { id: UPLOAD_TOAST_ID });
  try {
    let image = base64Data;
    if (image === undefined) {
      const dataUrl = await renderStageForUpload();
      const comma = dataUrl ? dataUrl.indexOf(",") : -1;
      image = dataUrl && comma >= 0 ? dataUrl.slice(comma + 1) : "";
    }
    if (!image) {
      toast.dismiss(UPLOAD_TOAST_ID);
      toast.error(t("messages:sharingFailed"), t("messages:noImageToExport"));
      return;
    }
    const result = await invoke<UploadResult>("upload_to_cloud", { base64Data: image, provider: "imgbb" });
    let copied = false;
    if (useUploadStore.getState().copyLinkAfterUpload) {
      // The upload is done either way: a failed copy must not lose its link
      // or its history record.
      try {
        await invokePlugin("clipboard-manager", "write_text", { text: result.url });
        copied = true;
      } catch (error) {
        console.error("An error occurred", "useUpload:copyLink", error);
      }
    }
    toast.dismiss(UPLOAD_TOAST_ID);
    toast.success(copied ? t("messages:linkCopied") : t("messages:shareLink"), result.url, {
      linkUrl: result.url,
      linkLabel: t("messages:openLink"),
    });
    await invoke("add_upload_history", {
      record: { url: result.url, delete_hash: result.delete_hash ?? null, provider: "imgbb", timestamp: result.timestamp },
    });
  } catch (error) {
    console.error("An error occurred", "useUpload:uploadToCloud", error);
    toast.dismiss(UPLOAD_TOAST_ID);
    toast.error(t("messages:sharingFailed"), failureText(error, t));
  } finally {
    useUploadStore.getState().finishUploading();
  }
}

/** The main page's upload: the action, whether one runs, and whether sharing is on. */
export function useUpload() {
  const { t } = useTranslation();
  const isUploading = useUploadStore((s) => s.isUploading);
  const enabled = useUploadStore((s) => s.enabled);

  useEffect(() => {
    let stop: UnlistenFn | undefined;
    let gone = false;
    listen<UploadProgress>("upload-progress", (event) => {
      if (!useUploadStore.getState().isUploading) return;
      const status = event.payload?.status;
      if (status === "uploading") {
        toast.progress(t("messages:uploading"), "", event.payload.progress ?? 0, UPLOAD_TOAST_ID);
      } else if (status === "complete") {
        toast.progress(t("messages:uploading"), "", 100, UPLOAD_TOAST_ID);
      }
      // "error": the failed command reports it.
    })
      .then((unlisten) => {
        if (gone) unlisten();
        else stop = unlisten;
      })
      .catch(() => {
        // no bridge: nothing to hear
      });
    return () => {
      gone = true;
      stop?.();
    };
  }, [t]);

  const upload = useCallback((base64Data?: string) => uploadToCloud(base64Data, t), [t]);
  return { uploadToCloud: upload, isUploading, enabled };
}
