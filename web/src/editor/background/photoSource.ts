// Where wallpaper photographs come from. The address is build configuration
// (like the release feed): without one no photograph is ever requested and
// the wallpapers show their colour placeholders.

const configured: string = (import.meta.env?.VITE_QUORVANE_PHOTO_BASE as string | undefined) ?? "";

export function photoBaseUrl(): string {
  return configured.trim();
}

/** The photograph of `photoId` at `width` px, or "" when no photo address is configured. */
export function wallpaperImageUrl(photoId: string, width: number, base = photoBaseUrl()): string {
  if (!base) return "";
  const root = base.endsWith("/") ? base : `${base}/`;
  return `${root}photo-${photoId}?auto=format&fit=crop&w=${width}&q=80`;
}
