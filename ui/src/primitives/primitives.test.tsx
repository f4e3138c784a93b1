import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { compareAngles } from "./angleOrder";
import { BrandLogo } from "./BrandLogo";
import { Button } from "./Button";
import { errorMessageText } from "./errors";
import { FeedbackNotice } from "./FeedbackNotice";
import { lastPathSegment, normalizePath, pathBaseName, samePath } from "./paths";
import { UiIcon } from "./UiIcon";

describe("path comparison", () => {
  it.each([
    ["C:\\Zizi\\Game 1\\", "c:/zizi/game 1", true],
    ["C:\\Zizi\\Game 1", "C:\\Zizi\\Game 10", false],
    ["  /home/coach/Film//  ", "/HOME/coach/film", true],
    ["/home/coach/film", "/home/coach/film/game", false],
  ])("samePath(%j, %j) is %s", (a, b, expected) => {
    expect(samePath(a, b)).toBe(expected);
  });

  it("gives the empty key for a blank path", () => {
    expect(normalizePath("   ")).toBe("");
    expect(normalizePath("\\\\")).toBe("");
  });
});

describe("last path segment", () => {
  it.each([
    ["C:\\Zizi\\Game 1\\", "Game 1", "Game 1"],
    ["/home/coach/film/2024-09-06 at Central", "2024-09-06 at Central", "2024-09-06 at Central"],
    ["Game 1", "Game 1", "Game 1"],
    ["", "", ""],
    // A bare root has no segment: a file name built from it falls back, a shown name keeps the text.
    ["/", "", "/"],
  ])("%j ends in %j, shown as %j", (path, segment, baseName) => {
    expect(lastPathSegment(path)).toBe(segment);
    expect(pathBaseName(path)).toBe(baseName);
  });
});

describe("compareAngles", () => {
  it("orders by rank and then naturally", () => {
    expect(["Tight", "Wide", "End Zone", "Sideline", "endzone"].sort(compareAngles)).toEqual([
      "Wide",
      "Sideline",
      "End Zone",
      "endzone",
      "Tight",
    ]);
    expect(["Angle 10", "Angle 2"].sort(compareAngles)).toEqual(["Angle 2", "Angle 10"]);
    expect(compareAngles("  WIDE ", "sideline")).toBeLessThan(0);
  });

  it("ranks angle names taken from file names, such as constructor, like any other name", () => {
    expect(["Tight", "constructor", "Wide", "toString"].sort(compareAngles)).toEqual([
      "Wide",
      "constructor",
      "toString",
      "Tight",
    ]);
    expect(Number.isNaN(compareAngles("constructor", "Wide"))).toBe(false);
  });
});

describe("errorMessageText", () => {
  it.each<[string, unknown, string]>([
    ["an error's message, trimmed", new Error("  Disk full.  "), "Disk full."],
    ["a command's sentence, trimmed", "  Another export is running. Wait for it to finish. ", "Another export is running. Wait for it to finish."],
    ["an object with a text message", { message: " Not found. " }, "Not found."],
    ["an object whose message is not text", { message: 42 }, ""],
    ["an object without message", { reason: "x" }, ""],
    ["a number", 404, ""],
    ["null", null, ""],
    ["undefined", undefined, ""],
  ])("%s", (_label, value, expected) => {
    expect(errorMessageText(value)).toBe(expected);
  });
});

describe("Button", () => {
  it("is a primary button of type button unless told otherwise", () => {
    render(
      <form>
        <Button>Save</Button>
        <Button variant="tertiary" className="x" type="submit" title="Go">
          Go
        </Button>
      </form>,
    );
    const save = screen.getByRole("button", { name: "Save" });
    expect(save).toHaveClass("primary-button");
    expect(save).toHaveAttribute("type", "button");
    const go = screen.getByRole("button", { name: "Go" });
    expect(go.className).toBe("tertiary-button x");
    expect(go).toHaveAttribute("type", "submit");
  });
});

describe("FeedbackNotice", () => {
  it("carries its tone and extra classes, as the element asked for", () => {
    const { container } = render(
      <>
        <FeedbackNotice role="status">Saved.</FeedbackNotice>
        <FeedbackNotice as="div" tone="warning" className="first-run-warning">
          Unavailable.
        </FeedbackNotice>
      </>,
    );
    const info = screen.getByRole("status");
    expect(info.tagName).toBe("P");
    expect(info).toHaveAttribute("data-tone", "info");
    expect(info.className).toBe("ui-feedback");
    const warning = container.querySelector("div.ui-feedback.first-run-warning");
    expect(warning).toHaveAttribute("data-tone", "warning");
  });
});

describe("UiIcon and BrandLogo", () => {
  it("draws an X for close and a chevron otherwise, hidden from assistive technology", () => {
    const { container } = render(
      <>
        <UiIcon name="close" />
        <UiIcon name="anything" />
      </>,
    );
    const [close, chevron] = Array.from(container.querySelectorAll("svg.ui-icon"));
    expect(close).toHaveAttribute("aria-hidden", "true");
    expect(close).toHaveAttribute("focusable", "false");
    expect(close.querySelector("path")).toHaveAttribute("d", "m6 6 12 12M18 6 6 18");
    expect(chevron.querySelector("path")).toHaveAttribute("d", "m6 9 6 6 6-6");
  });

  it("shows a light and a dark logo with the same size and text", () => {
    render(<BrandLogo className="sidebar-brand-lockup" width={112} />);
    const [light, dark] = screen.getAllByAltText("Velic Zizi");
    expect(light.className).toBe("sidebar-brand-lockup brand-logo-light");
    expect(dark.className).toBe("sidebar-brand-lockup brand-logo-dark");
    expect(light).toHaveAttribute("width", "112");
    expect(dark).toHaveAttribute("width", "112");
  });
});
