import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import "../i18n";
import { useExportStore } from "../editor/export/exportStore";
import { CaptureRequestProvider } from "../main/capture/CaptureRequestContext";
import { installMockBridge } from "../test/mockBridge";
import { useRecordingStore } from "./recordingStore";
import { GifPreviewDialog, gifSizeMb } from "./GifPreviewDialog";

const saves = vi.hoisted(() => ({ quickSave: vi.fn(), saveAs: vi.fn() }));
vi.mock("../editor/export/exportFlows", () => saves);
const opened = vi.hoisted(() => vi.fn());
vi.mock("../main/neighbours/editor", () => ({ openImageInEditor: opened }));
vi.mock("./gifFirstFrame", () => ({
  gifFirstFramePng: async () => ({ bytes: new Uint8Array([137, 80]), width: 4, height: 3 }),
}));

const GIF = "data:image/gif;base64,R0lGODlhAQABAAAAACw=";
const requestCapture = vi.fn();

function showDone() {
  const s = useRecordingStore.getState();
  s.beginSelecting({ requestId: "r", sessionId: "s", action: "gif" });
  s.setRecordingProgress(3, 30);
  s.setGifDataUrl(GIF);
  s.setStatus("done");
  render(
    <CaptureRequestProvider requestCapture={requestCapture}>
      <GifPreviewDialog />
    </CaptureRequestProvider>,
  );
}

beforeEach(() => {
  installMockBridge();
  useRecordingStore.getState().discardGif();
  useExportStore.getState().setFormat("png");
  saves.quickSave.mockReset().mockResolvedValue("/home/u/Pictures/a.gif");
  saves.saveAs.mockReset().mockResolvedValue(null);
  opened.mockReset();
  requestCapture.mockReset();
});

describe("GIF preview", () => {
  it("gives the size of the data URL in megabytes to one decimal", () => {
    expect(gifSizeMb("x".repeat(1_747_627))).toBe("1.3");
    expect(gifSizeMb("x".repeat(100))).toBe("0.0");
  });

  it("shows the facts and the buttons while done", () => {
    showDone();
    expect(screen.getByText("GIF Preview")).toBeTruthy();
    expect(screen.getByTestId("gif-facts").textContent).toContain("📁 0.0 MB");
    expect(screen.getByTestId("gif-facts").textContent).toContain("⏱ 3.0s");
    expect(screen.getByTestId("gif-facts").textContent).toContain("🎞 30 frames");
    for (const label of ["Discard", "Re-record", "Edit First Frame", "Save As...", "Save GIF"]) expect(screen.getByText(label)).toBeTruthy();
    expect(screen.getByTitle("Open first frame in editor for annotation")).toBeTruthy();
  });

  it("Ctrl+S saves as GIF and closes; Ctrl+Shift+S asks where, and a cancelled dialog keeps it", async () => {
    showDone();
    await act(async () => void fireEvent.keyDown(window, { key: "S", ctrlKey: true, shiftKey: true }));
    expect(saves.saveAs).toHaveBeenCalledTimes(1);
    expect(useRecordingStore.getState().status).toBe("done");
    await act(async () => void fireEvent.keyDown(window, { key: "s", ctrlKey: true }));
    expect(saves.quickSave).toHaveBeenCalledTimes(1);
    expect(useRecordingStore.getState()).toMatchObject({ status: "idle", gifDataUrl: null });
    expect(useExportStore.getState().format).toBe("png");
    expect(screen.queryByTestId("gif-preview")).toBeNull();
  });

  it("Escape discards", async () => {
    showDone();
    await act(async () => void fireEvent.keyDown(window, { key: "Escape" }));
    expect(useRecordingStore.getState()).toMatchObject({ status: "idle", gifDataUrl: null });
    expect(saves.quickSave).not.toHaveBeenCalled();
  });

  it("Edit First Frame opens the frame and keeps the GIF for the export", async () => {
    showDone();
    await act(async () => void fireEvent.click(screen.getByText("Edit First Frame")));
    expect(opened).toHaveBeenCalledWith(new Uint8Array([137, 80]), 4, 3);
    expect(useRecordingStore.getState()).toMatchObject({ status: "idle", gifDataUrl: GIF, captureMode: null });
    expect(useExportStore.getState().format).toBe("gif");
  });

  it("Re-record drops the GIF only once a session started", async () => {
    showDone();
    requestCapture.mockResolvedValueOnce({ status: "busy" });
    await act(async () => void fireEvent.click(screen.getByText("Re-record")));
    expect(useRecordingStore.getState().gifDataUrl).toBe(GIF);
    requestCapture.mockResolvedValueOnce({ status: "started", continuation: {} });
    await act(async () => void fireEvent.click(screen.getByText("Re-record")));
    expect(requestCapture).toHaveBeenCalledWith("gif");
    expect(useRecordingStore.getState().gifDataUrl).toBeNull();
  });
});
