import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { render, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { AboutSection } from "./AboutSection";
import { HelpContent } from "./HelpContent";

describe("the help", () => {
  it("has its five sections in order, the shortcuts marked for the tour", () => {
    render(<HelpContent />);
    const sections = screen.getAllByRole("region");
    expect(sections.map((section) => section.getAttribute("aria-label"))).toEqual([
      "Quick Start",
      "Beta Notes",
      "Support and Troubleshooting",
      "Data and Backup",
      "Keyboard Shortcuts",
    ]);
    expect(sections[4]).toHaveAttribute("data-tour-id", "keyboard-shortcuts");
    expect(within(sections[0]).getAllByRole("listitem")).toHaveLength(8);
    expect(sections[2]).toHaveTextContent(/^Support & TroubleshootingSupport: \S+@\S+/);
  });

  it("tells the arrow keys as the player handles them in both navigation modes", () => {
    render(<HelpContent />);
    const cards = within(screen.getByRole("region", { name: "Keyboard Shortcuts" }))
      .getAllByRole("term")
      .map((term) => [term.textContent, term.nextElementSibling?.textContent]);
    expect(cards).toEqual([
      ["Space", "Play or pause."],
      ["R", "Restart the current clip or segment."],
      ["Left tap", "Clips mode: previous clip. Time mode: jump back 40 seconds."],
      ["Right tap", "Clips mode: next clip. Time mode: jump forward 30 seconds."],
      ["Up tap", "Clips mode: restart the current clip. Time mode: jump back 10 seconds."],
      ["Down tap", "Play or pause."],
      ["Left / Right hold", "Fast reverse or fast forward."],
      ["Up / Down hold", "Slow reverse or slow forward."],
    ]);
  });

  it("lists what backups hold and what they leave out", () => {
    render(<HelpContent />);
    const backup = screen.getByRole("region", { name: "Data and Backup" });
    const list = (heading: string) =>
      within(within(backup).getByRole("heading", { name: heading }).parentElement!)
        .getAllByRole("listitem")
        .map((item) => item.textContent);
    expect(list("Included in backups")).toEqual([
      "notes and favorites",
      "virtual clips and playlists",
      "edited clip fields",
      "zizi metadata, game settings, and workspace settings",
      "teams, organizations, seasons, and import defaults",
    ]);
    expect(list("Not included in backups")).toEqual([
      "source videos",
      "source spreadsheets",
      "saved library folders and preferences specific to this computer",
    ]);
  });
});

describe("the About section", () => {
  it("shows the version of the application configuration, the logo at 180 px and the Hudl line", () => {
    const configured = JSON.parse(readFileSync(resolve(__dirname, "../../../config/app.json"), "utf8")) as { version: string };
    render(<AboutSection />);
    const about = screen.getByRole("region", { name: "About Velic Zizi" });
    expect(about).toHaveTextContent(`Installed version: ${configured.version}`);
    expect(within(about).getByText(configured.version).tagName).toBe("STRONG");
    expect(within(about).getAllByRole("img", { name: "Velic Zizi" })[0]).toHaveAttribute("width", "180");
    expect(about).toHaveTextContent("Velic Zizi is not affiliated with, endorsed by, or sponsored by Hudl.");
    expect(about.firstElementChild).toHaveTextContent("Beta release");
  });
});
