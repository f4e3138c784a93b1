// The drawing layer's geometry: the letterboxed picture inside the video element, pointer
// positions as fractions of it, and the path data of a stroke in a 1000-unit view box.

export interface StrokePoint {
  x: number;
  y: number;
}

export interface DrawingStroke {
  id: string;
  points: StrokePoint[];
}

/** The picture's place relative to the stage, in pixels; all 0 while not ready. */
export interface DrawingLayerBox {
  left: number;
  top: number;
  width: number;
  height: number;
  ready: boolean;
}

export const notReadyBox: DrawingLayerBox = { left: 0, top: 0, width: 0, height: 0, ready: false };

/** Points closer than this (in view-box units) to the previous one add nothing. */
export const minStrokeStep = 2;

type Rect = Pick<DOMRect, "left" | "top" | "width" | "height">;

/** What the picture box needs of the video element. */
export interface PictureSource {
  videoWidth: number;
  videoHeight: number;
  getBoundingClientRect(): Rect;
}

/** Where the picture lies inside the element (contain fit), relative to the stage. */
export function letterboxedPictureBox(video: PictureSource | null | undefined, stage: { getBoundingClientRect(): Rect } | null | undefined): DrawingLayerBox {
  if (!video || !stage) return notReadyBox;
  const { videoWidth, videoHeight } = video;
  if (!(videoWidth > 0) || !(videoHeight > 0)) return notReadyBox;
  const element = video.getBoundingClientRect();
  if (!(element.width > 0) || !(element.height > 0)) return notReadyBox;
  const pictureAspect = videoWidth / videoHeight;
  const elementAspect = element.width / element.height;
  const width = elementAspect > pictureAspect ? element.height * pictureAspect : element.width;
  const height = elementAspect > pictureAspect ? element.height : element.width / pictureAspect;
  const stageRect = stage.getBoundingClientRect();
  return {
    left: element.left - stageRect.left + (element.width - width) / 2,
    top: element.top - stageRect.top + (element.height - height) / 2,
    width,
    height,
    ready: true,
  };
}

/** Two boxes at the same place and size. */
export function sameBox(a: DrawingLayerBox, b: DrawingLayerBox): boolean {
  return a.ready === b.ready && a.left === b.left && a.top === b.top && a.width === b.width && a.height === b.height;
}

/**
 * The pointer's position as fractions of the layer; null when not finite, or (unless clamped)
 * outside the layer.
 */
export function strokePointFromPointer(
  pointer: Pick<PointerEvent, "clientX" | "clientY">,
  layer: Rect,
  clamp: boolean,
): StrokePoint | null {
  const x = (pointer.clientX - layer.left) / layer.width;
  const y = (pointer.clientY - layer.top) / layer.height;
  if (!Number.isFinite(x) || !Number.isFinite(y)) return null;
  if (clamp) return { x: Math.min(Math.max(x, 0), 1), y: Math.min(Math.max(y, 0), 1) };
  return x < 0 || x > 1 || y < 0 || y > 1 ? null : { x, y };
}

/** The distance of two points in view-box units. */
export function strokeDistance(a: StrokePoint, b: StrokePoint): number {
  return Math.hypot((a.x - b.x) * 1000, (a.y - b.y) * 1000);
}

/** "M 500.0 250.0 L ..." in view-box units with one decimal; "" without points. */
export function strokePathData(points: readonly StrokePoint[]): string {
  return points
    .map((point, index) => `${index === 0 ? "M" : "L"} ${(point.x * 1000).toFixed(1)} ${(point.y * 1000).toFixed(1)}`)
    .join(" ");
}

export function newStrokeId(): string {
  const crypto = globalThis.crypto;
  if (crypto && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  return `stroke-${Date.now()}-${Math.random().toString(36).slice(2)}`;
}
