import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { Bridge } from "./bridge";
import { convertFileSrc, emitTo, errorText, getCurrentWindow, invoke, isCodedError, listen } from "./index";

function installBridge(invokeImpl: Bridge["invoke"]): Bridge {
  const b: Bridge = {
    label: "overlay-1",
    invoke: vi.fn(invokeImpl),
    listen: vi.fn(() => Promise.resolve(() => {})),
    once: vi.fn(() => Promise.resolve(() => {})),
    unlisten: vi.fn(),
    emit: vi.fn(() => Promise.resolve()),
    emitTo: vi.fn(() => Promise.resolve()),
  };
  window.__QUORVANE__ = b;
  return b;
}

describe("native client", () => {
  beforeEach(() => {
    delete window.__QUORVANE__;
  });
  afterEach(() => {
    delete window.__QUORVANE__;
  });

  it("asset URLs carry the whole path encoded", () => {
    expect(convertFileSrc("/run/user/0/quorvane/quorvane-scroll-capture-1 a.png")).toBe(
      "app://localhost/asset/%2Frun%2Fuser%2F0%2Fquorvane%2Fquorvane-scroll-capture-1%20a.png",
    );
  });

  it("rejects instead of throwing when no bridge exists", async () => {
    await expect(invoke("anything")).rejects.toBe("native bridge is not available");
  });

  it("passes coded errors through untouched", async () => {
    const coded = { code: "staleRequest", requestId: "r" };
    installBridge(() => Promise.reject(coded));
    const error = await invoke("acquire_capture").catch((e: unknown) => e);
    expect(error).toBe(coded);
    expect(isCodedError(error)).toBe(true);
    expect(errorText(error)).toBe("staleRequest");
    expect(errorText("plain")).toBe("plain");
  });

  it("window operations name the current window through the window plugin", async () => {
    const b = installBridge(() => Promise.resolve(null));
    const win = getCurrentWindow();
    expect(win.label).toBe("overlay-1");
    await win.setSize(640, 480);
    await win.hide();
    expect(b.invoke).toHaveBeenNthCalledWith(1, "plugin:window|set_size", { label: "overlay-1", width: 640, height: 480 });
    expect(b.invoke).toHaveBeenNthCalledWith(2, "plugin:window|hide", { label: "overlay-1" });
    await emitTo("main", "region-selected", { x: 1 });
    expect(b.emitTo).toHaveBeenCalledWith("main", "region-selected", { x: 1 });
    await listen("overlay-activate", () => {});
    expect(b.listen).toHaveBeenCalledWith("overlay-activate", expect.any(Function));
  });
});
