// Connects the main page's capture flows (thumbnail, tray item, automatic
// upload after beautify) to the upload client.
import { setUploadBridge } from "../main/neighbours/upload";
import { useUploadStore } from "./uploadStore";
import { uploadToCloud } from "./useUpload";

export function installUpload(): void {
  setUploadBridge({
    preferences: () => {
      const { enabled, autoUpload } = useUploadStore.getState();
      return { enabled, autoUpload };
    },
    uploadToCloud: (imageBase64) => uploadToCloud(imageBase64),
  });
}
