import { describe, expect, it } from "vitest";
import { reviewRow } from "../review/testRows";
import { createPlayerServices } from "./playerServices";
import { memoryStorage } from "./playerTesting";

describe("the player's services", () => {
  it("load the player once and hand the review its calls", async () => {
    const services = createPlayerServices({ reviewController: () => null, takeAutomaticSnapshot: async () => true, storage: memoryStorage() });
    expect(services.loaded()).toBeNull();
    expect(() => services.stopHeldKeyPlayback()).not.toThrow();
    expect(() => services.reviewPlayback.selectedAngle!()).toThrow("The player is not loaded.");
    let told = 0;
    services.subscribe(() => {
      told += 1;
    });
    const [first, second] = await Promise.all([services.load(), services.load()]);
    expect(first).toBe(second);
    expect(services.loaded()).toBe(first);
    expect(told).toBe(1);
    services.reviewPlayback.setSelectedAngle!("Tight");
    expect(first.getSnapshot().selectedAngle).toBe("Tight");
    const row = reviewRow("clip-1", {
      clips: [
        { name: "Tight - clip 1.mp4", path: "/g/Tight - clip 1.mp4", clipNumber: 1, angle: "Tight" },
        { name: "Wide - clip 1.mp4", path: "/g/Wide - clip 1.mp4", clipNumber: 1, angle: "Wide" },
      ],
    });
    expect(services.reviewPlayback.firstAngleOfRow!(row, ["Wide", "Tight"])).toBe("Wide");
    expect(services.reviewPlayback.lastAngleOfRow!(row, ["Wide", "Tight"])).toBe("Tight");
  });
});
