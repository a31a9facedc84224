// The page's error logger: context in brackets, then the error.
export function logError(context: string, error: unknown): void {
  console.error(`[${context}] An error occurred`, error);
}
