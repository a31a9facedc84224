// Upload as the capture flow uses it; the upload client connects here.
export interface UploadBridge {
  /** The upload store's `enabled` and `autoUpload`. */
  preferences(): { enabled: boolean; autoUpload: boolean };
  /** Uploads a Base64 PNG, or the editor canvas when none is given. */
  uploadToCloud(imageBase64?: string): Promise<unknown>;
}

let bridge: UploadBridge = {
  preferences: () => ({ enabled: false, autoUpload: false }),
  uploadToCloud: () => Promise.reject(new Error("Upload is not available")),
};

export const upload: UploadBridge = {
  preferences: () => bridge.preferences(),
  uploadToCloud: (imageBase64) => bridge.uploadToCloud(imageBase64),
};

export function setUploadBridge(next: UploadBridge): void {
  bridge = next;
}
