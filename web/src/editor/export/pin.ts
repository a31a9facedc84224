// Pinning the canvas: the rendered canvas at pixel ratio 1 goes to a new pin
// window, which shows it above every other window.
import type Konva from "konva";
import { invoke } from "../../native";
import { computeExportCanvasSize, getExportDocument } from "./exportFlows";
import { renderStageToDataUrl } from "./render";

export async function createPinFromStage(stage: Konva.Stage): Promise<string> {
  const size = computeExportCanvasSize();
  const url = renderStageToDataUrl(stage, {
    format: "png",
    pixelRatio: 1,
    canvasWidth: size?.width,
    canvasHeight: size?.height,
    document: getExportDocument(),
  });
  const imageBase64 = url.slice(url.indexOf(",") + 1);
  const width = Math.round(size?.width ?? stage.width());
  const height = Math.round(size?.height ?? stage.height());
  return invoke<string>("show_pin_window", { imageBase64, width, height });
}
