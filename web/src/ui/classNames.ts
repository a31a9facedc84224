export type ClassValue = string | number | boolean | null | undefined | object | ClassValue[];

/** Joins class names: strings and numbers are kept, arrays flattened, anything else skipped. */
export function classNames(...args: ClassValue[]): string {
  const parts: string[] = [];
  for (const arg of args) {
    if (typeof arg === "string" || typeof arg === "number") {
      if (arg) parts.push(String(arg)); // "", 0 and NaN are skipped
    } else if (Array.isArray(arg)) {
      const inner = classNames(...arg);
      if (inner) parts.push(inner);
    }
  }
  return parts.join(" ");
}
