// One stroke icon per tool (the quick-markup window uses the same ones).
import type { ReactElement } from "react";
import { Icon, type IconProps } from "../ui/icons";

const paths: Record<string, ReactElement> = {
  select: <path d="M5 3l14 8-6 2-2 6z" />,
  eyedropper: <path d="M14 4l6 6-2 2-6-6zM12 8l-8 8v4h4l8-8" />,
  rectangle: <rect x="4" y="6" width="16" height="12" rx="1" />,
  ellipse: <ellipse cx="12" cy="12" rx="8" ry="6" />,
  line: <path d="M5 19L19 5" />,
  arrow: <path d="M5 19L19 5M10 5h9v9" />,
  text: <path d="M5 6V4h14v2M12 4v16M9 20h6" />,
  callout: <path d="M4 5h16v10H10l-5 4v-4H4z" />,
  number: (
    <>
      <circle cx="12" cy="12" r="8" />
      <path d="M11 9l2-1v8" />
    </>
  ),
  freehand: <path d="M4 20l4-1 11-11-3-3L5 16zM14 7l3 3" />,
  highlighter: <path d="M9 15l-4 4h5l2-2M9 15l7-11 4 3-7 11z" />,
  spotlight: (
    <>
      <circle cx="12" cy="12" r="4" />
      <path d="M12 2v3M12 19v3M2 12h3M19 12h3" />
    </>
  ),
  blur: (
    <>
      <circle cx="8" cy="8" r="1.5" />
      <circle cx="16" cy="8" r="1.5" />
      <circle cx="8" cy="16" r="1.5" />
      <circle cx="16" cy="16" r="1.5" />
      <circle cx="12" cy="12" r="1.5" />
    </>
  ),
  focusBlur: (
    <>
      <rect x="3" y="3" width="18" height="18" rx="2" strokeDasharray="3 3" />
      <rect x="8" y="8" width="8" height="8" />
    </>
  ),
  crop: <path d="M6 2v16h16M2 6h16v16" />,
  copy: (
    <>
      <rect x="8" y="8" width="12" height="12" rx="2" />
      <path d="M16 8V5a1 1 0 00-1-1H5a1 1 0 00-1 1v10a1 1 0 001 1h3" />
    </>
  ),
  layers: <path d="M12 3l9 5-9 5-9-5zM3 13l9 5 9-5" />,
};

export function ToolIcon({ tool, ...rest }: IconProps & { tool: string }) {
  return <Icon {...rest}>{paths[tool] ?? <circle cx="12" cy="12" r="3" />}</Icon>;
}

export const SelectIcon = (p: IconProps) => <ToolIcon tool="select" {...p} />;
export const ArrowIcon = (p: IconProps) => <ToolIcon tool="arrow" {...p} />;
export const RectangleIcon = (p: IconProps) => <ToolIcon tool="rectangle" {...p} />;
export const PenIcon = (p: IconProps) => <ToolIcon tool="freehand" {...p} />;
export const TextIcon = (p: IconProps) => <ToolIcon tool="text" {...p} />;
export const BlurIcon = (p: IconProps) => <ToolIcon tool="blur" {...p} />;
export const CopyIcon = (p: IconProps) => <ToolIcon tool="copy" {...p} />;

/** The quick-markup window's icon for each of its tools. */
export const QUICK_MARKUP_ICONS = {
  select: SelectIcon,
  arrow: ArrowIcon,
  rectangle: RectangleIcon,
  freehand: PenIcon,
  text: TextIcon,
  blur: BlurIcon,
} as const;
