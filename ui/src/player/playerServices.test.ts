import { describe, expect, it } from "vitest";
import { reviewRow } from "../review/testRows";
import { createPlayerServices } from "./playerServices";
import { memoryStorage } from "./playerTesting";

describe("the player's services", () => {
  it("load the player once, and the loaded player answers the review's calls", async () => {
    const services = createPlayerServices({ reviewController: () => null, subscribeToReview: () => () => undefined, takeAutomaticSnapshot: async () => true, storage: memoryStorage() });
    expect(services.loaded()).toBeNull();
    expect(() => services.stopHeldKeyPlayback()).not.toThrow();
    let told = 0;
    services.subscribe(() => {
      told += 1;
    });
    const [first, second] = await Promise.all([services.load(), services.load()]);
    expect(first).toBe(second);
    expect(services.loaded()).toBe(first);
    expect(told).toBe(1);
    first.reviewPlayback.setSelectedAngle("Tight");
    expect(first.getSnapshot().selectedAngle).toBe("Tight");
    const row = reviewRow("clip-1", {
      clips: [
        { name: "Tight - clip 1.mp4", path: "/g/Tight - clip 1.mp4", clipNumber: 1, angle: "Tight" },
        { name: "Wide - clip 1.mp4", path: "/g/Wide - clip 1.mp4", clipNumber: 1, angle: "Wide" },
      ],
    });
    expect(first.reviewPlayback.firstAngleOfRow(row, ["Wide", "Tight"])).toBe("Wide");
    expect(first.reviewPlayback.lastAngleOfRow(row, ["Wide", "Tight"])).toBe("Tight");
  });
});
