// The shape being dragged out, drawn on the preview layer.
import { Arrow, Ellipse, Line, Rect } from "react-konva";
import { useStore } from "zustand";
import { useAnnotationDocumentStore } from "../editor/document/AnnotationDocumentProvider";
import { drawingStateOf } from "./interaction/drawingState";
import { colorWithOpacity, dashPattern, defaultCurveControlPoint, type Point } from "./model/geometry";

export interface PreviewRect {
  x: number;
  y: number;
  width: number;
  height: number;
  startPos: Point;
  currentPos: Point;
  points?: number[];
}

export interface DrawingPreviewProps {
  tool: string;
  previewRect: PreviewRect;
  strokeColor: string;
  fillColor: string;
  fillOpacity: number;
  strokeWidth: number;
  lineStyle: string;
  arrowCurved: boolean;
  highlighterColor?: string;
  highlighterWidth?: number;
  highlighterOpacity?: number;
}

const BOXES: Record<string, { fill: string; stroke: string; dash: number[] }> = {
  spotlight: { fill: "rgba(255,255,255,0.3)", stroke: "rgba(255,255,255,0.8)", dash: [5, 5] },
  blur: { fill: "rgba(128,128,128,0.2)", stroke: "#666666", dash: [4, 4] },
  focusBlur: { fill: "rgba(255,255,255,0.15)", stroke: "rgba(59,130,246,0.8)", dash: [6, 4] },
};

export function DrawingPreview(p: DrawingPreviewProps) {
  const { tool, previewRect: r } = p;
  const s = r.startPos;
  const c = r.currentPos;
  const dash = dashPattern(p.lineStyle, p.strokeWidth);
  const fill = colorWithOpacity(p.fillColor, p.fillOpacity);
  const common = { listening: false, stroke: p.strokeColor, strokeWidth: p.strokeWidth };
  switch (tool) {
    case "rectangle":
      return <Rect {...common} x={r.x} y={r.y} width={r.width} height={r.height} fill={fill} dash={dash} />;
    case "ellipse":
      return <Ellipse {...common} x={r.x + r.width / 2} y={r.y + r.height / 2} radiusX={r.width / 2} radiusY={r.height / 2} fill={fill} dash={dash} />;
    case "line":
      return <Line {...common} points={[s.x, s.y, c.x, c.y]} dash={dash} />;
    case "arrow": {
      const points = p.arrowCurved
        ? (() => {
            const k = defaultCurveControlPoint(s.x, s.y, c.x, c.y);
            return [s.x, s.y, k.x, k.y, c.x, c.y];
          })()
        : [s.x, s.y, c.x, c.y];
      return <Arrow {...common} points={points} tension={p.arrowCurved ? 0.5 : 0} pointerLength={10} pointerWidth={10} fill={p.strokeColor} dash={dash} />;
    }
    case "callout":
      return <Arrow {...common} points={[c.x, c.y, s.x, s.y]} pointerLength={10} pointerWidth={10} fill={p.strokeColor} />;
    case "freehand":
      return <Line {...common} points={r.points ?? []} tension={0.5} lineCap="round" lineJoin="round" />;
    case "highlighter":
      return (
        <Line
          listening={false}
          points={r.points ?? []}
          stroke={p.highlighterColor}
          strokeWidth={p.highlighterWidth}
          opacity={p.highlighterOpacity}
          tension={0.5}
          lineCap="round"
          lineJoin="round"
          globalCompositeOperation="multiply"
        />
      );
    default: {
      const box = BOXES[tool];
      if (!box) return null;
      return <Rect listening={false} x={r.x} y={r.y} width={r.width} height={r.height} fill={box.fill} stroke={box.stroke} strokeWidth={2} dash={box.dash} />;
    }
  }
}

/** The preview slot of the stage: the document's style and the current drag. */
export function DrawingPreviewLayer() {
  const store = useAnnotationDocumentStore();
  const preview = useStore(drawingStateOf(store), (d) => d.preview);
  const style = useStore(store, (d) => d.toolSettings);
  if (!preview) return null;
  const startPos = { x: preview.startX, y: preview.startY };
  const currentPos = { x: preview.currentX, y: preview.currentY };
  const rect: PreviewRect = {
    x: Math.min(startPos.x, currentPos.x),
    y: Math.min(startPos.y, currentPos.y),
    width: Math.abs(currentPos.x - startPos.x),
    height: Math.abs(currentPos.y - startPos.y),
    startPos,
    currentPos,
    points: preview.points,
  };
  return (
    <DrawingPreview
      tool={preview.type}
      previewRect={rect}
      strokeColor={style.strokeColor}
      fillColor={style.fillColor}
      fillOpacity={style.fillOpacity}
      strokeWidth={style.strokeWidth}
      lineStyle={style.lineStyle}
      arrowCurved={style.arrowCurved}
      highlighterColor={style.highlighterColor}
      highlighterWidth={style.highlighterWidth}
      highlighterOpacity={style.highlighterOpacity}
    />
  );
}
