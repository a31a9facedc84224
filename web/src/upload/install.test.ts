import { beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("../native", async (original) => ({ ...(await original<typeof import("../native")>()), invoke: (...a: unknown[]) => invoke(...a) }));

import { upload } from "../main/neighbours/upload";
import { installUpload } from "./install";
import { useUploadStore } from "./uploadStore";

describe("the capture flows' upload", () => {
  beforeEach(() => {
    invoke.mockReset();
    invoke.mockResolvedValue({ url: "https://host/x.png", timestamp: 1 });
    useUploadStore.setState({ enabled: true, autoUpload: true, copyLinkAfterUpload: false, isUploading: false });
    installUpload();
  });

  it("reads the upload settings and uploads the given image through the core", async () => {
    expect(upload.preferences()).toEqual({ enabled: true, autoUpload: true });
    useUploadStore.setState({ autoUpload: false });
    expect(upload.preferences()).toEqual({ enabled: true, autoUpload: false });
    await upload.uploadToCloud("AAAA");
    expect(invoke).toHaveBeenCalledWith("upload_to_cloud", { base64Data: "AAAA", provider: "imgbb" });
  });
});
