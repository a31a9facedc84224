const GAP = 4;
const MARGIN = 8;
const UNMEASURED_HEIGHT = 200;

/** Top of a select's list: below the button, or above it when it would pass the viewport's bottom margin. */
export function placeSelectList(
  button: { top: number; bottom: number },
  listHeight: number | null,
  viewportHeight: number,
): number {
  const height = listHeight ?? UNMEASURED_HEIGHT;
  if (button.bottom + GAP + height > viewportHeight - MARGIN) {
    return Math.max(MARGIN, button.top - GAP - height);
  }
  return button.bottom + GAP;
}
