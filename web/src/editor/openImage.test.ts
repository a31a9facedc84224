import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useCropStore } from "./crop/cropStore";
import { useImageStore } from "./image/imageStore";
import { FIT_DELAY_MS, onBeforeNewImage, openImageInEditor } from "./openImage";
import { fakeObjectUrls, resetEditorStores } from "./test/resetStores";

beforeEach(() => {
  fakeObjectUrls();
  resetEditorStores();
  vi.useFakeTimers();
});

afterEach(() => vi.useRealTimers());

describe("opening an image", () => {
  it.each([
    [{}, false],
    [{ keepCrop: true }, true],
  ])("with %o a started crop stays: %s; the per-image resets run first and the fit follows later", (options, keeps) => {
    useCropStore.getState().startCrop(16 / 9);
    const reset = vi.fn(() => expect(useImageStore.getState().imageUrl).toBeNull());
    const stop = onBeforeNewImage(reset);
    const fit = vi.spyOn(useImageStore.getState(), "fitToView");

    openImageInEditor(new Uint8Array([1, 2, 3]), 640, 480, options);
    stop();

    expect(reset).toHaveBeenCalledOnce();
    expect(useCropStore.getState().isCropping).toBe(keeps);
    expect(useImageStore.getState()).toMatchObject({ originalWidth: 640, originalHeight: 480, imageUrl: "blob:fake/1" });
    vi.advanceTimersByTime(FIT_DELAY_MS - 1);
    expect(fit).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(fit).toHaveBeenCalledOnce();
  });
});
