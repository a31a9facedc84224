import { beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
const listen = vi.fn(async () => () => undefined);
vi.mock("../native", () => ({ invoke: (...a: unknown[]) => invoke(...a), listen: (...a: unknown[]) => listen(...(a as [])) }));
const render = vi.fn(() => "data:image/png;base64,iVBORw0KGgo=");
const renderPng = vi.fn(() => new Uint8Array([137, 80, 78, 71]));
vi.mock("../editor/export/render", () => ({
  renderAnnotatedImage: (...a: unknown[]) => render(...(a as [])),
  renderAnnotatedPng: (...a: unknown[]) => renderPng(...(a as [])),
}));
const saveImage = vi.fn(async () => ({ directory: "/p", filename: "a.png", path: "/p/a.png", savedPath: "/p/a.png" }));
vi.mock("../editor/export/save", () => ({
  saveImageToLocation: (...a: unknown[]) => saveImage(...(a as [])),
  stripVerbatimPrefix: (p: string) => p,
}));

import { act, render as renderPage } from "@testing-library/react";
import { createElement } from "react";
import { createStore, useStore } from "zustand";
import { QuickMarkupFinalizeError, afterStoreRender, createDefaultFinalizer, toFinalizeError } from "./finalizer";
import type { FinalizeDocument } from "./document/documentOwner";

const doc = { cropRect: { x: 0, y: 0, width: 10, height: 8 }, annotations: [], source: {} } as unknown as FinalizeDocument;
const stage = {} as never;

function calls(name: string) {
  return invoke.mock.calls.filter((c) => c[0] === name).map((c) => c[1] as Record<string, unknown>);
}

beforeEach(() => {
  invoke.mockReset();
  invoke.mockResolvedValue(null);
});

describe("error conversion", () => {
  it.each([
    ["a category object", { category: "timedOut", operationId: "op", retryable: true, sessionLocked: false }, ["timedOut", "op", true, false]],
    ["loose flags", { category: "busy", operationId: 3, retryable: "yes", sessionLocked: 1 }, ["busy", undefined, false, false]],
    ["a coded error", { code: "finalizationInProgress", operationId: "op" }, ["internal", undefined, false, false]],
    ["a text", "boom", ["internal", undefined, false, false]],
  ])("%s", (_name, error, [category, operationId, retryable, sessionLocked]) => {
    const e = toFinalizeError(error);
    expect(e).toBeInstanceOf(QuickMarkupFinalizeError);
    expect([e.category, e.operationId, e.retryable, e.sessionLocked]).toEqual([category, operationId, retryable, sessionLocked]);
    expect(e.message).toBe(category);
  });
});

describe("afterStoreRender", () => {
  it("resolves after the page rendered a store change made before it", async () => {
    const store = createStore<{ text: string }>()(() => ({ text: "draft" }));
    const View = () => createElement("p", null, useStore(store, (s) => s.text));
    const page = renderPage(createElement(View));
    // Outside act: the page's own scheduling, as in the running editor.
    const actEnvironment = (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT;
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;
    try {
      store.setState({ text: "committed" });
      await afterStoreRender();
      expect(page.container.textContent).toBe("committed");
    } finally {
      (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = actEnvironment;
      act(() => page.unmount());
    }
  });
});

describe("finalizer", () => {
  const finalizer = () => createDefaultFinalizer({ sessionId: "sid", getStage: () => stage });

  it("copies with a new operation id per attempt and recovers an unlocked failure", async () => {
    invoke.mockImplementation(async (name: string) => {
      if (name === "complete_quick_markup_copy") throw { category: "timedOut", operationId: "x", retryable: true, sessionLocked: false };
      return null;
    });
    const f = finalizer();
    const first = await f.copy!(doc).catch((e) => e);
    expect(first).toMatchObject({ message: "Quick Markup copy failed", category: "timedOut", retryable: true, sessionLocked: false });
    await f.copy!(doc).catch(() => undefined);
    const begun = calls("begin_finalize");
    expect(begun).toHaveLength(2);
    expect(begun[0].operationId).not.toBe(begun[1].operationId);
    expect(begun[0].kind).toBe("copy");
    expect(calls("recover_finalize").map((a) => a.operationId)).toEqual(begun.map((a) => a.operationId));
    // A copy installs the fast encoder's bytes.
    expect(Array.from(calls("install_finalized_png")[0].png as Uint8Array)).toEqual([137, 80, 78, 71]);
  });

  it("draws while the claim travels but installs only once it is granted", async () => {
    const order: string[] = [];
    invoke.mockImplementation(async (name: string) => {
      order.push(name);
      return null;
    });
    renderPng.mockImplementationOnce(() => {
      order.push("render");
      return new Uint8Array([1]);
    });
    await finalizer().copy!(doc, { onRendered: () => order.push("rendered") });
    expect(order).toEqual(["begin_finalize", "render", "install_finalized_png", "rendered", "complete_quick_markup_copy"]);

    // A render that fails after a refused claim reports the refusal and recovers nothing.
    invoke.mockReset();
    invoke.mockImplementation(async (name: string) => {
      if (name === "begin_finalize") throw { category: "busy", operationId: "x", retryable: true, sessionLocked: false };
      return null;
    });
    renderPng.mockImplementationOnce(() => {
      throw new Error("no canvas");
    });
    await expect(finalizer().copy!(doc)).rejects.toMatchObject({ category: "busy", retryable: true });
    expect(calls("recover_finalize")).toHaveLength(0);

    // After a granted claim the same failure is recovered under its operation id.
    invoke.mockReset();
    invoke.mockResolvedValue(null);
    renderPng.mockImplementationOnce(() => {
      throw new Error("no canvas");
    });
    await expect(finalizer().copy!(doc)).rejects.toMatchObject({ message: "Quick Markup copy failed", category: "internal" });
    expect(calls("recover_finalize").map((a) => a.operationId)).toEqual(calls("begin_finalize").map((a) => a.operationId));
    expect(calls("install_finalized_png")).toHaveLength(0);
  });

  it("does not recover a locked copy failure nor a refused begin", async () => {
    invoke.mockImplementation(async (name: string) => {
      if (name === "complete_quick_markup_copy") throw { category: "reapFailed", operationId: "x", retryable: false, sessionLocked: true };
      return null;
    });
    await expect(finalizer().copy!(doc)).rejects.toMatchObject({ category: "reapFailed", sessionLocked: true });
    invoke.mockImplementation(async (name: string) => {
      if (name === "begin_finalize") throw { code: "finalizationInProgress" };
      return null;
    });
    await expect(finalizer().copy!(doc)).rejects.toMatchObject({ message: "Quick Markup copy failed", category: "internal", sessionLocked: false });
    expect(calls("recover_finalize")).toHaveLength(0);
  });

  it("recovers a failed install with the same operation id", async () => {
    invoke.mockImplementation(async (name: string) => {
      if (name === "install_finalized_png") throw { code: "emptyFinalizedPng" };
      return null;
    });
    await expect(finalizer().save!(doc)).rejects.toMatchObject({ message: "Quick Markup save failed" });
    expect(calls("recover_finalize")[0].operationId).toBe(calls("begin_finalize")[0].operationId);
    expect(saveImage).not.toHaveBeenCalled();
  });

  it("saves the file, then a refused completion locks without recovering", async () => {
    invoke.mockImplementation(async (name: string) => {
      if (name === "complete_quick_markup_save") throw { category: "session", operationId: "x", retryable: true, sessionLocked: false };
      return null;
    });
    await expect(finalizer().save!(doc)).rejects.toMatchObject({ category: "session", retryable: false, sessionLocked: true });
    expect(saveImage).toHaveBeenCalledWith(expect.objectContaining({ format: "png", width: 10, height: 8 }));
    // A saved file keeps the web view's encoding.
    expect(Array.from(calls("install_finalized_png")[0].png as Uint8Array)).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    expect(calls("recover_finalize")).toHaveLength(0);
  });

  it("fails without a stage and reports cancel failures by category", async () => {
    const none = createDefaultFinalizer({ sessionId: "sid", getStage: () => null });
    expect(none.canFinalize).toBe(false);
    await expect(none.copy!(doc)).rejects.toMatchObject({ message: "Quick Markup copy failed", category: "internal" });
    invoke.mockRejectedValue({ category: "session", operationId: null, retryable: false, sessionLocked: true });
    await expect(finalizer().cancel!()).rejects.toMatchObject({ message: "session", sessionLocked: true });
  });
});
