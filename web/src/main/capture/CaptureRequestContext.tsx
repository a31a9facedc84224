import { createContext, useContext, type ReactNode } from "react";
import type { CaptureAction, CaptureStartOutcome } from "../../capture";

export type RequestCapture = (action: CaptureAction) => Promise<CaptureStartOutcome>;

const CaptureRequestContext = createContext<RequestCapture | null>(null);

export function CaptureRequestProvider({ requestCapture, children }: { requestCapture: RequestCapture; children: ReactNode }) {
  return <CaptureRequestContext.Provider value={requestCapture}>{children}</CaptureRequestContext.Provider>;
}

export function useCaptureRequest(): RequestCapture {
  const request = useContext(CaptureRequestContext);
  if (!request) throw new Error("useCaptureRequest must be used within CaptureRequestProvider");
  return request;
}
