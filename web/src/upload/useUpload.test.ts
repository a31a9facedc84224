import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { Bridge, BridgeEvent } from "../native/bridge";
import { useToastStore } from "../ui/toast";
import { setUploadStageSource, type UploadStageAccess } from "./stageForUpload";
import { defaultUploadSettings, useUploadStore } from "./uploadStore";
import { uploadToCloud, useUpload } from "./useUpload";

type Handler = (event: BridgeEvent) => void;

interface FakeCore {
  upload?: (args: unknown) => Promise<unknown>;
  clipboard?: (args: unknown) => Promise<unknown>;
  history?: (args: unknown) => Promise<unknown>;
}

let calls: { cmd: string; args: unknown }[] = [];
let listeners: Map<string, Handler[]>;

function installCore(core: FakeCore) {
  calls = [];
  listeners = new Map();
  const bridge: Bridge = {
    label: "main",
    invoke: vi.fn((cmd: string, args?: unknown) => {
      calls.push({ cmd, args });
      if (cmd === "upload_to_cloud") return core.upload ? core.upload(args) : Promise.reject("no upload");
      if (cmd === "plugin:clipboard-manager|write_text") return core.clipboard ? core.clipboard(args) : Promise.resolve(null);
      if (cmd === "add_upload_history") return core.history ? core.history(args) : Promise.resolve(null);
      return Promise.reject(`unexpected ${cmd}`);
    }),
    listen: vi.fn((event: string, handler: Handler) => {
      listeners.set(event, [...(listeners.get(event) ?? []), handler]);
      return Promise.resolve(() => listeners.set(event, (listeners.get(event) ?? []).filter((h) => h !== handler)));
    }),
    once: vi.fn(() => Promise.resolve(() => {})),
    unlisten: vi.fn(),
    emit: vi.fn(() => Promise.resolve()),
    emitTo: vi.fn(() => Promise.resolve()),
  };
  window.__QUORVANE__ = bridge;
}

function progress(payload: unknown) {
  for (const h of listeners.get("upload-progress") ?? []) h({ event: "upload-progress", payload, source: null, id: 1 });
}

const record = { url: "https://i.test/a.png", delete_hash: "https://del.test/a", provider: "imgbb", timestamp: 1700000000 };
const t = (key: string) => key;
const toasts = () => useToastStore.getState().toasts.map((x) => ({ type: x.type, title: x.title, message: x.message }));

function stage(dataUrl: string | null): UploadStageAccess {
  return {
    stage: dataUrl === null ? null : {},
    naturalWidth: 100,
    naturalHeight: 50,
    resolveCanvasLayout: () => ({ left: 10, right: 10, top: 5, bottom: 5 }),
    computeOutputAspect: () => null,
    document: { annotations: [] },
    renderStageToDataUrl: vi.fn(() => dataUrl ?? ""),
  };
}

describe("uploadToCloud", () => {
  beforeEach(() => {
    useUploadStore.setState({ ...defaultUploadSettings, enabled: true, isUploading: false });
    useToastStore.setState({ toasts: [] });
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    delete window.__QUORVANE__;
    setUploadStageSource(null);
    vi.restoreAllMocks();
  });

  it("uploads, copies the link, shows it and records the upload", async () => {
    installCore({ upload: () => Promise.resolve(record) });
    await uploadToCloud("aGk=", t);
    expect(calls).toEqual([
      { cmd: "upload_to_cloud", args: { base64Data: "aGk=", provider: "imgbb" } },
      { cmd: "plugin:clipboard-manager|write_text", args: { text: record.url } },
      { cmd: "add_upload_history", args: { record } },
    ]);
    expect(toasts()).toEqual([{ type: "success", title: "messages:linkCopied", message: record.url }]);
    const shown = useToastStore.getState().toasts[0];
    expect(shown.linkUrl).toBe(record.url);
    expect(shown.linkLabel).toBe("messages:openLink");
    expect(useUploadStore.getState().isUploading).toBe(false);
  });

  it("a failed upload shows the core's text and records nothing", async () => {
    installCore({ upload: () => Promise.reject("Image too large: 35.8MB (max 32MB)") });
    await uploadToCloud("aGk=", t);
    expect(calls.map((c) => c.cmd)).toEqual(["upload_to_cloud"]);
    expect(toasts()).toEqual([
      { type: "error", title: "messages:sharingFailed", message: "Image too large: 35.8MB (max 32MB)" },
    ]);
    expect(console.error).toHaveBeenCalledWith("An error occurred", "useUpload:uploadToCloud", expect.anything());
    expect(useUploadStore.getState().isUploading).toBe(false);
  });

  it("an upload without a delete hash records null", async () => {
    installCore({ upload: () => Promise.resolve({ url: "u", timestamp: 5 }) });
    await uploadToCloud("aGk=", t);
    expect(calls[2]).toEqual({
      cmd: "add_upload_history",
      args: { record: { url: "u", delete_hash: null, provider: "imgbb", timestamp: 5 } },
    });
  });

  it("with the copy off or failing the link is still shown and recorded, without claiming a copy", async () => {
    useUploadStore.setState({ copyLinkAfterUpload: false });
    installCore({ upload: () => Promise.resolve(record) });
    await uploadToCloud("aGk=", t);
    expect(calls.map((c) => c.cmd)).toEqual(["upload_to_cloud", "add_upload_history"]);
    expect(toasts()).toEqual([{ type: "success", title: "messages:shareLink", message: record.url }]);

    useUploadStore.setState({ copyLinkAfterUpload: true });
    useToastStore.setState({ toasts: [] });
    installCore({ upload: () => Promise.resolve(record), clipboard: () => Promise.reject("no clipboard owner") });
    await uploadToCloud("aGk=", t);
    expect(calls.map((c) => c.cmd)).toEqual(["upload_to_cloud", "plugin:clipboard-manager|write_text", "add_upload_history"]);
    expect(toasts()).toEqual([{ type: "success", title: "messages:shareLink", message: record.url }]);
  });

  it("a failed history write follows the success toast", async () => {
    installCore({ upload: () => Promise.resolve(record), history: () => Promise.reject("Failed to write history: Is a directory") });
    await uploadToCloud("aGk=", t);
    expect(toasts()).toEqual([
      { type: "success", title: "messages:linkCopied", message: record.url },
      { type: "error", title: "messages:sharingFailed", message: "Failed to write history: Is a directory" },
    ]);
  });

  it("sharing off only informs; a second call while one runs does nothing", async () => {
    installCore({ upload: () => Promise.resolve(record) });
    useUploadStore.setState({ enabled: false });
    await uploadToCloud("aGk=", t);
    expect(calls).toEqual([]);
    expect(toasts()).toEqual([
      { type: "info", title: "modals:settings.sharing.title", message: "modals:settings.sharing.enableDescription" },
    ]);

    useUploadStore.setState({ enabled: true });
    useToastStore.setState({ toasts: [] });
    let finish: (v: unknown) => void = () => {};
    installCore({ upload: () => new Promise((resolve) => (finish = resolve)) });
    const first = uploadToCloud("aGk=", t);
    await uploadToCloud("aGk=", t);
    expect(calls.filter((c) => c.cmd === "upload_to_cloud")).toHaveLength(1);
    expect(toasts()).toEqual([{ type: "loading", title: "messages:uploading", message: undefined }]);
    finish(record);
    await first;
    expect(calls.filter((c) => c.cmd === "upload_to_cloud")).toHaveLength(1);
  });

  it("renders the stage as JPEG at its padded size when no image is given", async () => {
    installCore({ upload: () => Promise.resolve(record) });
    const access = stage("data:image/jpeg;base64,AAAA");
    setUploadStageSource(() => access);
    await uploadToCloud(undefined, t);
    expect(access.renderStageToDataUrl).toHaveBeenCalledWith(access.stage, {
      format: "jpeg",
      quality: 0.85,
      pixelRatio: 1,
      cropRect: null,
      canvasWidth: 120,
      canvasHeight: 60,
      document: access.document,
    });
    expect(calls[0]).toEqual({ cmd: "upload_to_cloud", args: { base64Data: "AAAA", provider: "imgbb" } });
  });

  it("no stage, or nothing after the comma, is no image", async () => {
    for (const access of [null, stage(null), stage("data:image/jpeg;base64,")]) {
      installCore({ upload: () => Promise.resolve(record) });
      useToastStore.setState({ toasts: [] });
      setUploadStageSource(() => access);
      await uploadToCloud(undefined, t);
      expect(calls).toEqual([]);
      expect(toasts()).toEqual([{ type: "error", title: "messages:sharingFailed", message: "messages:noImageToExport" }]);
    }
  });
});

describe("useUpload", () => {
  beforeEach(() => {
    useUploadStore.setState({ ...defaultUploadSettings, enabled: true, isUploading: false });
    useToastStore.setState({ toasts: [] });
  });
  afterEach(() => {
    delete window.__QUORVANE__;
  });

  it("turns progress events of the running upload into the one upload toast", async () => {
    let finish: (v: unknown) => void = () => {};
    installCore({ upload: () => new Promise((resolve) => (finish = resolve)) });
    const { result, unmount } = renderHook(() => useUpload());
    await act(async () => {});
    expect(result.current.enabled).toBe(true);

    let running: Promise<void> = Promise.resolve();
    act(() => {
      running = result.current.uploadToCloud("aGk=");
    });
    expect(result.current.isUploading).toBe(true);
    act(() => progress({ status: "uploading", progress: 0 }));
    let upload = useToastStore.getState().toasts.filter((x) => x.id === "cloud-upload");
    expect(upload).toHaveLength(1);
    expect(upload[0].type).toBe("progress");
    expect(upload[0].progress).toBe(0);
    act(() => progress({ status: "complete", progress: 100, url: record.url }));
    upload = useToastStore.getState().toasts.filter((x) => x.id === "cloud-upload");
    expect(upload[0].progress).toBe(100);
    act(() => progress({ status: "error", message: "x" }));
    expect(useToastStore.getState().toasts.filter((x) => x.id === "cloud-upload")[0].progress).toBe(100);

    await act(async () => {
      finish(record);
      await running;
    });
    expect(useToastStore.getState().toasts.filter((x) => x.id === "cloud-upload")).toHaveLength(0);
    expect(result.current.isUploading).toBe(false);

    unmount();
    expect(listeners.get("upload-progress")).toEqual([]);
  });
});
