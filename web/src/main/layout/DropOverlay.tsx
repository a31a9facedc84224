import { ImagePlusIcon } from "./icons";

/** Shown while a drag carrying files is over the window. */
export function DropOverlay() {
  return (
    <div
      data-testid="drop-overlay"
      className="pointer-events-none fixed inset-0 z-[9999] flex items-center justify-center bg-purple-500/10 backdrop-blur-sm dark:bg-purple-500/20"
    >
      <div className="glass-heavy animate-bounce-subtle flex flex-col items-center rounded-2xl p-8">
        <ImagePlusIcon size={48} className="text-purple-500" />
        <p className="mt-3 text-lg font-medium text-gray-800 dark:text-gray-100">Drop image here</p>
        <p className="mt-1 text-sm text-gray-500">PNG, JPG, GIF, WebP, SVG supported</p>
      </div>
    </div>
  );
}
