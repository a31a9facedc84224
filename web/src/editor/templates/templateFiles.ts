// Template files leave as a page download (the shell asks where to put it)
// and come back through the page's file input.
import type { TemplateFile } from "./templateTypes";

export function templateFileName(now: Date = new Date()): string {
  return `quorvane-templates-${now.toISOString().slice(0, 10)}.json`;
}

export function downloadTemplateFile(file: TemplateFile, now: Date = new Date()): void {
  const blob = new Blob([JSON.stringify(file, null, 2)], { type: "application/json" });
  const url = URL.createObjectURL(blob);
  const a = document.createElement("a");
  a.href = url;
  a.download = templateFileName(now);
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

export async function readTemplateFile(file: File): Promise<unknown> {
  return JSON.parse(await file.text()) as unknown;
}
