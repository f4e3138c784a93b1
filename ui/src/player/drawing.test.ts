import { describe, expect, it } from "vitest";
import { letterboxedPictureBox, strokeDistance, strokePathData, strokePointFromPointer } from "./drawing";

const rect = (left: number, top: number, width: number, height: number) => ({ getBoundingClientRect: () => ({ left, top, width, height }) });
const video = (videoWidth: number, videoHeight: number, left: number, top: number, width: number, height: number) => ({
  videoWidth,
  videoHeight,
  ...rect(left, top, width, height),
});

describe("the letterboxed picture box", () => {
  const stage = rect(10, 20, 1000, 600);
  it.each([
    ["a wider element: bars left and right", video(1920, 1080, 10, 20, 1000, 450), { left: 100, top: 0, width: 800, height: 450 }],
    ["a taller element: bars above and below", video(1920, 1080, 10, 20, 800, 600), { left: 0, top: 75, width: 800, height: 450 }],
    ["equal aspects: no bars", video(1600, 900, 30, 40, 800, 450), { left: 20, top: 20, width: 800, height: 450 }],
  ])("%s", (_name, element, box) => {
    expect(letterboxedPictureBox(element, stage)).toEqual({ ...box, ready: true });
  });

  it.each([
    ["no video", null],
    ["no picture size yet", video(0, 0, 0, 0, 800, 450)],
    ["a hidden element", video(1920, 1080, 0, 0, 0, 450)],
  ])("is not ready with %s", (_name, element) => {
    expect(letterboxedPictureBox(element, stage)).toEqual({ left: 0, top: 0, width: 0, height: 0, ready: false });
  });
});

describe("stroke points and paths", () => {
  const layer = { left: 100, top: 50, width: 400, height: 200 };
  it("reads the pointer as fractions, refusing outside points unless clamped", () => {
    expect(strokePointFromPointer({ clientX: 300, clientY: 100 }, layer, false)).toEqual({ x: 0.5, y: 0.25 });
    expect(strokePointFromPointer({ clientX: 600, clientY: 100 }, layer, false)).toBeNull();
    expect(strokePointFromPointer({ clientX: 600, clientY: 10 }, layer, true)).toEqual({ x: 1, y: 0 });
    expect(strokePointFromPointer({ clientX: 300, clientY: 100 }, { ...layer, width: 0 }, true)).toBeNull();
  });

  it("measures in view-box units, so 2 units is the smallest step", () => {
    expect(strokeDistance({ x: 0.5, y: 0.5 }, { x: 0.5015, y: 0.5 })).toBeLessThan(2);
    expect(strokeDistance({ x: 0.5, y: 0.5 }, { x: 0.5012, y: 0.5016 })).toBeCloseTo(2);
  });

  it("writes path data with one decimal per coordinate", () => {
    expect(strokePathData([{ x: 0.5, y: 0.25 }])).toBe("M 500.0 250.0");
    expect(strokePathData([{ x: 0, y: 1 }, { x: 0.12345, y: 0.5 }])).toBe("M 0.0 1000.0 L 123.5 500.0");
    expect(strokePathData([])).toBe("");
  });
});
