// The editor's stage rendered for an upload: a JPEG of the beautified image at
// its export size. The editor registers what it owns (its stage, the image's
// size, the background's padding, the output aspect and the renderer); until
// it does there is no stage to render.

export interface CanvasPadding {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

export interface StageRenderOptions {
  format: "png" | "jpeg" | "webp";
  quality: number;
  pixelRatio: number;
  cropRect: null;
  canvasWidth?: number;
  canvasHeight?: number;
  document: unknown;
}

export interface UploadStageAccess {
  /** The editor's stage, null when there is none. */
  stage: unknown | null;
  naturalWidth: number;
  naturalHeight: number;
  resolveCanvasLayout: (width: number, height: number) => CanvasPadding;
  /** The canvas the output aspect ratio widens the padded size to, or none. */
  computeOutputAspect: (width: number, height: number) => { width?: number; height?: number } | null | undefined;
  document: unknown;
  renderStageToDataUrl: (stage: unknown, options: StageRenderOptions) => string | Promise<string>;
}

type AccessSource = () => UploadStageAccess | null;

let source: AccessSource = () => null;

export function setUploadStageSource(next: AccessSource | null): void {
  source = next ?? (() => null);
}

/** A JPEG data URL of the stage, or null when the editor has no stage. */
export async function renderStageForUpload(): Promise<string | null> {
  const access = source();
  if (!access || !access.stage) return null;
  const w = access.naturalWidth;
  const h = access.naturalHeight;
  let size: { width: number; height: number } | null = null;
  if (w > 0 && h > 0) {
    const pad = access.resolveCanvasLayout(w, h);
    const paddedWidth = w + pad.left + pad.right;
    const paddedHeight = h + pad.top + pad.bottom;
    const aspect = access.computeOutputAspect(paddedWidth, paddedHeight);
    size = aspect
      ? { width: aspect.width ?? paddedWidth, height: aspect.height ?? paddedHeight }
      : { width: paddedWidth, height: paddedHeight };
  }
  return access.renderStageToDataUrl(access.stage, {
    format: "jpeg",
    quality: 0.85,
    pixelRatio: 1,
    cropRect: null,
    ...(size ? { canvasWidth: size.width, canvasHeight: size.height } : {}),
    document: access.document,
  });
}
