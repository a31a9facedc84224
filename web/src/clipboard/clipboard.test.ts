import { act, renderHook, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import type { Bridge } from "../native";
import { ClipboardCopyError, copyImageToClipboard, useClipboardImageCapability } from "./index";

function installBridge(invoke: Bridge["invoke"]) {
  const fn = vi.fn(invoke);
  window.__QUORVANE__ = {
    label: "main",
    invoke: fn,
    listen: vi.fn(() => Promise.resolve(() => {})),
    once: vi.fn(() => Promise.resolve(() => {})),
    unlisten: vi.fn(),
    emit: vi.fn(() => Promise.resolve()),
    emitTo: vi.fn(() => Promise.resolve()),
  };
  return fn;
}

afterEach(() => {
  delete window.__QUORVANE__;
});

describe("copyImageToClipboard", () => {
  it("sends only the Base64 text and answers the core's result", async () => {
    const result = { operationId: "67e55044-10b1-426f-9247-bb680e5fe0c8", phase: "ready", durationMs: 41 };
    const invoke = installBridge(() => Promise.resolve(result));
    await expect(copyImageToClipboard("iVBORw0KGgo=")).resolves.toEqual(result);
    expect(invoke).toHaveBeenCalledWith("copy_image_to_clipboard", { base64Data: "iVBORw0KGgo=" });
  });

  it.each([
    ["a plain text error", "invalid args `base64Data`", { category: "internal", operationId: undefined, retryable: false }],
    [
      "a busy refusal without an operation",
      { category: "busy", operationId: null, retryable: false, deliveryAcknowledged: false },
      { category: "busy", operationId: undefined, retryable: false },
    ],
    [
      "a retryable failure of one operation",
      { category: "timedOut", operationId: "abc", retryable: true, deliveryAcknowledged: false },
      { category: "timedOut", operationId: "abc", retryable: true },
    ],
    [
      "a retryable flag that is only text",
      { category: "unexpectedEof", operationId: "abc", retryable: "true" },
      { category: "unexpectedEof", operationId: "abc", retryable: false },
    ],
    ["an object without a category", { code: "staleRequest" }, { category: "internal", operationId: undefined, retryable: false }],
    ["null", null, { category: "internal", operationId: undefined, retryable: false }],
  ])("turns %s into a ClipboardCopyError", async (_, rejection, expected) => {
    installBridge(() => Promise.reject(rejection));
    const error = await copyImageToClipboard("AAAA").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ClipboardCopyError);
    const e = error as ClipboardCopyError;
    expect(e.name).toBe("ClipboardCopyError");
    expect(e.message).toBe(expected.category);
    expect({ category: e.category, operationId: e.operationId, retryable: e.retryable }).toEqual(expected);
    expect("deliveryAcknowledged" in e).toBe(false);
    expect("operationId" in e).toBe(expected.operationId !== undefined);
  });
});

describe("useClipboardImageCapability", () => {
  it("is checking until the answer arrives, then follows it", async () => {
    let answer: (v: unknown) => void = () => {};
    installBridge(() => new Promise((resolve) => (answer = resolve)));
    const { result } = renderHook(() => useClipboardImageCapability());
    expect(result.current).toEqual({ capability: null, status: "checking", supported: false, reason: null, error: null });
    const capability = { supported: true, ownership: "helperExit", reason: null };
    await act(async () => answer(capability));
    expect(result.current).toEqual({ capability, status: "supported", supported: true, reason: null, error: null });
  });

  it("reports a failed query as unsupported with its message", async () => {
    installBridge(() => Promise.reject(new Error("bridge gone")));
    const { result } = renderHook(() => useClipboardImageCapability());
    await waitFor(() => expect(result.current.status).toBe("unsupported"));
    expect(result.current).toEqual({
      capability: null,
      status: "unsupported",
      supported: false,
      reason: "capabilityQueryFailed",
      error: "bridge gone",
    });
  });

  it("ignores an answer that arrives after unmount", async () => {
    let answer: (v: unknown) => void = () => {};
    installBridge(() => new Promise((resolve) => (answer = resolve)));
    const { result, unmount } = renderHook(() => useClipboardImageCapability());
    unmount();
    await act(async () => answer({ supported: true, ownership: "helperExit", reason: null }));
    expect(result.current.status).toBe("checking");
  });
});
