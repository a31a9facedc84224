/** The page-wide failure log: context in brackets, then the data. */
export function logError(context: string, data?: unknown): void {
  console.error(`[${context}] An error occurred`, data);
}

export function logWarn(context: string, data?: unknown): void {
  console.warn(`[${context}] An error occurred`, data);
}
