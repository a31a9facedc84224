// The main page's in-memory state of a GIF recording or a scrolling capture:
// which flow owns it, where each flow stands, and the session it serves.
import { create } from "zustand";
import { continuationsEqual, type CaptureContinuation } from "../capture";

export type GifStatus = "idle" | "selecting" | "countdown" | "recording" | "encoding" | "done" | "error";
export type ScrollStatus = "idle" | "selecting" | "capturing" | "stitching" | "done" | "error";
export type CaptureMode = "gif" | "scroll" | null;

/** A region in physical pixels relative to its monitor; -1 for the whole desktop. */
export interface RecordingRegion {
  x: number;
  y: number;
  width: number;
  height: number;
  monitorId: number;
}

interface RecordingFields {
  status: GifStatus;
  captureMode: CaptureMode;
  elapsedSeconds: number;
  frameCount: number;
  region: RecordingRegion | null;
  gifDataUrl: string | null;
  scrollStatus: ScrollStatus;
  scrollFrameCount: number;
  scrollUniqueFrames: number;
  scrollElapsedMs: number;
  scrollResult: string | null;
  error: string | null;
  continuation: CaptureContinuation | null;
}

export interface RecordingState extends RecordingFields {
  setStatus(status: GifStatus): void;
  beginSelecting(continuation: CaptureContinuation): void;
  beginScrollSelection(continuation: CaptureContinuation): void;
  clearContinuation(continuation: CaptureContinuation | null): void;
  setRegion(region: RecordingRegion | null): void;
  setRecordingProgress(seconds: number, frames: number): void;
  setGifDataUrl(url: string | null): void;
  setScrollCapturing(): void;
  setScrollProgress(frames: number, unique: number, elapsedMs: number): void;
  setScrollStitching(): void;
  setScrollResult(result: string): void;
  setScrollError(message: string): void;
  resetScrollCapture(): void;
  setError(error: string | null): void;
  resetRecording(): void;
  discardGif(): void;
}

const scrollInitial = {
  scrollStatus: "idle" as ScrollStatus,
  scrollFrameCount: 0,
  scrollUniqueFrames: 0,
  scrollElapsedMs: 0,
  scrollResult: null,
};

const initial: RecordingFields = {
  status: "idle",
  captureMode: null,
  elapsedSeconds: 0,
  frameCount: 0,
  region: null,
  gifDataUrl: null,
  ...scrollInitial,
  error: null,
  continuation: null,
};

export const useRecordingStore = create<RecordingState>()((set) => ({
  ...initial,
  setStatus: (status) => set({ status }),
  beginSelecting: (continuation) =>
    set({
      captureMode: "gif",
      status: "selecting",
      elapsedSeconds: 0,
      frameCount: 0,
      region: null,
      ...scrollInitial,
      error: null,
      continuation,
    }),
  beginScrollSelection: (continuation) =>
    set({
      captureMode: "scroll",
      status: "idle",
      elapsedSeconds: 0,
      frameCount: 0,
      region: null,
      ...scrollInitial,
      scrollStatus: "selecting",
      error: null,
      continuation,
    }),
  clearContinuation: (continuation) =>
    set((s) => (continuationsEqual(s.continuation, continuation) ? { continuation: null } : {})),
  setRegion: (region) => set({ region }),
  setRecordingProgress: (elapsedSeconds, frameCount) => set({ elapsedSeconds, frameCount }),
  setGifDataUrl: (gifDataUrl) => set({ gifDataUrl }),
  setScrollCapturing: () =>
    set({
      captureMode: "scroll",
      scrollStatus: "capturing",
      scrollFrameCount: 0,
      scrollUniqueFrames: 0,
      scrollElapsedMs: 0,
      scrollResult: null,
      error: null,
    }),
  setScrollProgress: (scrollFrameCount, scrollUniqueFrames, scrollElapsedMs) =>
    set({ captureMode: "scroll", scrollStatus: "capturing", scrollFrameCount, scrollUniqueFrames, scrollElapsedMs }),
  setScrollStitching: () => set({ captureMode: "scroll", scrollStatus: "stitching" }),
  setScrollResult: (scrollResult) => set({ captureMode: null, scrollStatus: "done", scrollResult, error: null }),
  setScrollError: (error) => set({ captureMode: null, scrollStatus: "error", error }),
  resetScrollCapture: () => set({ captureMode: null, ...scrollInitial, region: null, error: null, continuation: null }),
  setError: (error) =>
    set(error === null ? { error, status: "idle" } : { error, status: "error", captureMode: null }),
  resetRecording: () => set((s) => ({ ...initial, gifDataUrl: s.gifDataUrl })),
  discardGif: () => set({ ...initial }),
}));
