import { useEffect, useState } from "react";

import { queryClipboardImageCapability, type ClipboardCapability } from "./clipboardClient";

export type ClipboardCapabilityStatus = "checking" | "supported" | "unsupported";

export interface ClipboardCapabilityState {
  capability: ClipboardCapability | null;
  status: ClipboardCapabilityStatus;
  supported: boolean;
  reason: string | null;
  error: string | null;
}

export const INITIAL_CLIPBOARD_CAPABILITY: ClipboardCapabilityState = {
  capability: null,
  status: "checking",
  supported: false,
  reason: null,
  error: null,
};

function failureText(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

/** Asks the core once per mounted component; "checking" counts as unavailable. */
export function useClipboardImageCapability(): ClipboardCapabilityState {
  const [state, setState] = useState<ClipboardCapabilityState>(INITIAL_CLIPBOARD_CAPABILITY);
  useEffect(() => {
    let mounted = true;
    queryClipboardImageCapability().then(
      (capability) => {
        if (!mounted) return;
        setState({
          capability,
          status: capability.supported ? "supported" : "unsupported",
          supported: capability.supported,
          reason: capability.reason ?? null,
          error: null,
        });
      },
      (e: unknown) => {
        if (!mounted) return;
        setState({
          capability: null,
          status: "unsupported",
          supported: false,
          reason: "capabilityQueryFailed",
          error: failureText(e),
        });
      },
    );
    return () => {
      mounted = false;
    };
  }, []);
  return state;
}
