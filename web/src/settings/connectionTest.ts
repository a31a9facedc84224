// The AI connection test of the translation settings: one test at a time,
// its outcome shown for five seconds.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText, invoke } from "../native";

export type TestStatus = "idle" | "loading" | "success" | "error";

export interface AiConnectionConfig {
  baseUrl: string;
  apiKey: string;
  model: string;
  systemPrompt: string | null;
}

interface AiConnectionTestResult {
  success: boolean;
  translatedText?: string | null;
  message?: string | null;
}

export const RESET_AFTER_MS = 5000;

export function connectionMessage(result: AiConnectionTestResult): { status: TestStatus; message: string } {
  if (!result.success) return { status: "error", message: `✗ ${result.message ?? ""}` };
  if (result.translatedText) return { status: "success", message: `✓ Connected! "Hello" → "${result.translatedText}"` };
  return { status: "success", message: "✓ Connected!" };
}

export function useConnectionTest(run: (config: AiConnectionConfig) => Promise<AiConnectionTestResult> = (config) =>
  invoke<AiConnectionTestResult>("test_ai_connection", { config })) {
  const [status, setStatus] = useState<TestStatus>("idle");
  const [message, setMessage] = useState("");
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      if (timer.current) clearTimeout(timer.current);
    };
  }, []);

  const test = useCallback(
    async (config: AiConnectionConfig) => {
      if (timer.current) clearTimeout(timer.current);
      timer.current = null;
      setStatus("loading");
      setMessage("");
      let outcome: { status: TestStatus; message: string };
      try {
        outcome = connectionMessage(await run(config));
      } catch (e) {
        outcome = { status: "error", message: `✗ Connection failed: ${errorText(e)}` };
      }
      if (!mounted.current) return;
      setStatus(outcome.status);
      setMessage(outcome.message);
      timer.current = setTimeout(() => {
        timer.current = null;
        setStatus("idle");
        setMessage("");
      }, RESET_AFTER_MS);
    },
    [run],
  );

  return { status, message, test };
}
