import { beforeEach, describe, expect, it } from "vitest";

import { UPLOAD_STORE_KEY, defaultUploadSettings, useUploadStore } from "./uploadStore";

function stored(): unknown {
  const raw = localStorage.getItem(UPLOAD_STORE_KEY);
  return raw === null ? null : JSON.parse(raw);
}

async function loadFrom(value: unknown) {
  useUploadStore.setState({ ...defaultUploadSettings, isUploading: false });
  localStorage.clear();
  if (value !== undefined) localStorage.setItem(UPLOAD_STORE_KEY, typeof value === "string" ? value : JSON.stringify(value));
  await useUploadStore.persist.rehydrate();
  const { enabled, copyLinkAfterUpload, autoUpload, showInThumbnail, isUploading } = useUploadStore.getState();
  return { enabled, copyLinkAfterUpload, autoUpload, showInThumbnail, isUploading };
}

describe("upload settings store", () => {
  beforeEach(() => localStorage.clear());

  it("migrates older values field by field and writes them back as version 2", async () => {
    const cases: { value: unknown; expected: object }[] = [
      {
        value: { state: { enabled: true, autoUpload: true }, version: 1 },
        expected: { enabled: true, copyLinkAfterUpload: true, autoUpload: false, showInThumbnail: true },
      },
      {
        value: { state: { enabled: true, copyLinkAfterUpload: null, showInThumbnail: false }, version: 0 },
        expected: { enabled: true, copyLinkAfterUpload: true, autoUpload: false, showInThumbnail: false },
      },
      { value: { state: null, version: 1 }, expected: defaultUploadSettings },
      // A newer or missing version keeps a stored automatic upload.
      {
        value: { state: { enabled: true, autoUpload: true }, version: 3 },
        expected: { enabled: true, copyLinkAfterUpload: true, autoUpload: true, showInThumbnail: true },
      },
    ];
    for (const { value, expected } of cases) {
      expect(await loadFrom(value)).toEqual({ ...expected, isUploading: false });
      expect(stored()).toEqual({ state: expected, version: 2 });
      expect(Object.keys((stored() as { state: object }).state)).toEqual([
        "enabled",
        "copyLinkAfterUpload",
        "autoUpload",
        "showInThumbnail",
      ]);
    }
  });

  it("keeps version 2 values, defaults without a value, and survives a broken one", async () => {
    expect(await loadFrom({ state: { enabled: true, autoUpload: true, showInThumbnail: "yes" }, version: 2 })).toEqual({
      enabled: true,
      copyLinkAfterUpload: true,
      autoUpload: true,
      showInThumbnail: true,
      isUploading: false,
    });
    expect(await loadFrom(undefined)).toEqual({ ...defaultUploadSettings, isUploading: false });
    expect(await loadFrom("{not json")).toEqual({ ...defaultUploadSettings, isUploading: false });
  });

  it("stores every change but never the running upload", async () => {
    await loadFrom(undefined);
    useUploadStore.getState().setEnabled(true);
    useUploadStore.getState().setShowInThumbnail(false);
    useUploadStore.getState().startUploading();
    expect(stored()).toEqual({
      state: { enabled: true, copyLinkAfterUpload: true, autoUpload: false, showInThumbnail: false },
      version: 2,
    });
    useUploadStore.getState().finishUploading();
    expect(useUploadStore.getState().isUploading).toBe(false);
  });
});
