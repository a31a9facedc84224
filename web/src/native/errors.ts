// Command errors reach pages as the core sent them: a text, or an object with
// a `code` (coordinator errors) or a `category` (clipboard and quick-markup
// completions).

export interface CodedError {
  code: string;
  [field: string]: unknown;
}
export interface CategoryError {
  category: string;
  [field: string]: unknown;
}
export type CommandError = string | CodedError | CategoryError;

export function isCodedError(e: unknown): e is CodedError {
  return typeof e === "object" && e !== null && typeof (e as { code?: unknown }).code === "string";
}

export function isCategoryError(e: unknown): e is CategoryError {
  return typeof e === "object" && e !== null && typeof (e as { category?: unknown }).category === "string";
}

/** A readable text for any rejection value. */
export function errorText(e: unknown): string {
  if (typeof e === "string") return e;
  if (e instanceof Error) return e.message;
  if (isCodedError(e)) return typeof e.message === "string" ? e.message : e.code;
  if (isCategoryError(e)) return e.category;
  try {
    return JSON.stringify(e);
  } catch {
    return String(e);
  }
}
