import { Group, Image as KonvaImage, Rect, Shape } from "react-konva";
import { useShallow } from "zustand/react/shallow";
import { useBackgroundStore } from "../background/backgroundStore";
import type { CanvasGeometry } from "../layout/canvasLayout";
import { drawShadowedRect } from "./slicedShadow";

/** Shadow, screenshot and border at the padded block's offset. None of it reacts to the pointer. */
export function ScreenshotGroup({ image, geometry }: { image: HTMLImageElement; geometry: CanvasGeometry }) {
  const { shadowBlur, cornerRadius, borderWidth, borderColor, borderOpacity, type, paddingPercent } = useBackgroundStore(
    useShallow((s) => ({
      shadowBlur: s.shadowBlur,
      cornerRadius: s.cornerRadius,
      borderWidth: s.borderWidth,
      borderColor: s.borderColor,
      borderOpacity: s.borderOpacity,
      type: s.type,
      paddingPercent: s.paddingPercent,
    })),
  );
  const { left, top } = geometry.padding;
  const width = image.naturalWidth;
  const height = image.naturalHeight;
  // A transparent canvas without padding has no room outside the screenshot for a frame.
  const showBorder = borderWidth > 0 && !(type === "transparent" && paddingPercent === 0);
  return (
    <Group x={geometry.offsetX} y={geometry.offsetY} listening={false}>
      {shadowBlur > 0 && (
        <Shape
          x={left}
          y={top}
          width={width}
          height={height}
          listening={false}
          sceneFunc={(ctx) =>
            drawShadowedRect(ctx._context, {
              width,
              height,
              cornerRadius,
              fill: "#000",
              shadowColor: "rgba(0, 0, 0, 1)",
              shadowBlur: 0.6 * shadowBlur,
              shadowOffsetX: 0.15 * shadowBlur,
              shadowOffsetY: 0.25 * shadowBlur,
            })
          }
        />
      )}
      <KonvaImage name="screenshot" image={image} x={left} y={top} width={width} height={height} cornerRadius={cornerRadius} listening={false} />
      {showBorder && (
        <Rect
          x={left - borderWidth / 2}
          y={top - borderWidth / 2}
          width={width + borderWidth}
          height={height + borderWidth}
          stroke={borderColor}
          strokeWidth={borderWidth}
          cornerRadius={cornerRadius + borderWidth / 2}
          opacity={borderOpacity / 100}
          listening={false}
        />
      )}
    </Group>
  );
}
