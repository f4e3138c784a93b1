import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";

const css = readFileSync(resolve(__dirname, "app.css"), "utf8").replace(/\/\*[\s\S]*?\*\//g, "");

interface Rule {
  selector: string;
  body: string;
}

/** Top-level and media-nested rules, flattened. */
function rules(text: string): Rule[] {
  const found: Rule[] = [];
  const pattern = /([^{}]+)\{([^{}]*)\}/g;
  for (const match of text.matchAll(pattern)) {
    found.push({ selector: match[1].replace(/@media[^{]*\{/, "").trim(), body: match[2] });
  }
  return found;
}

const literalColour = /#[0-9a-fA-F]{3,8}\b|\brgba?\(/;

/** A declaration's value with the fallbacks of var() removed: those are the light values of dark-only variables. */
function withoutFallbacks(value: string): string {
  return value.replace(/var\(\s*--[\w-]+\s*,[^)]*\)\)?/g, "var()");
}

describe("the style sheet", () => {
  const all = rules(css);

  it("takes every colour of its rules from a variable", () => {
    // The camera-angle menu and the player's error notice keep fixed dark colours on the always-dark player.
    const fixedColourRules = [".ui-menu.angle-checklist-menu", ".ui-feedback.player-video-error"];
    const offenders = all
      .filter((rule) => ![":root", ':root[data-theme="dark"]'].includes(rule.selector) && !fixedColourRules.includes(rule.selector))
      .flatMap((rule) =>
        rule.body
          .split(";")
          .filter((declaration) => literalColour.test(withoutFallbacks(declaration)))
          .map((declaration) => `${rule.selector} { ${declaration.trim()} }`),
      );
    expect(offenders).toEqual([]);
  });

  it("switches to dark only by variables and the colour scheme", () => {
    const darkRoot = all.find((rule) => rule.selector === ':root[data-theme="dark"]');
    expect(darkRoot).toBeDefined();
    const properties = darkRoot!.body
      .split(";")
      .map((declaration) => declaration.split(":")[0].trim())
      .filter(Boolean);
    expect(properties.filter((property) => !property.startsWith("--"))).toEqual(["color-scheme"]);
    // Every variable the dark theme changes exists in the light theme too, or is one of the dark-only ones.
    const lightRoot = all.find((rule) => rule.selector === ":root")!;
    const darkOnly = new Set(["--surface-nav", "--border-table-header", "--utility-surface", "--utility-border", "--utility-text",
      "--selected-text", "--danger-hover-text", "--danger-hover-surface", "--warning-surface-subtle", "--border-subtle",
      "--surface-inset", "--text-faint", "--shadow-color", "--backdrop", "--dismiss-hover"]);
    const missing = properties
      .filter((property) => property.startsWith("--") && !darkOnly.has(property))
      .filter((property) => !new RegExp(`${property}\\s*:`).test(lightRoot.body));
    expect(missing).toEqual([]);
  });

  it("is the only source of the variables and colours that the subsystems' own style sheets use", () => {
    const lightRoot = all.find((rule) => rule.selector === ":root")!;
    for (const file of [
      "../library/library.css",
      "../ffmpeg-setup/VideoExportSetupSection.css",
      "../review/review.css",
      "../review/reviewToolbar.css",
      "../player/player.css",
      "../updates/updates.css",
      "../help/help.css",
      "../tour/tour.css",
    ]) {
      const own = readFileSync(resolve(__dirname, file), "utf8").replace(/\/\*[\s\S]*?\*\//g, "");
      const used = [...new Set([...own.matchAll(/var\(\s*(--[\w-]+)/g)].map((match) => match[1]))];
      expect(used.filter((name) => !new RegExp(`${name}\\s*:`).test(lightRoot.body)), file).toEqual([]);
      expect(own.match(literalColour), file).toBeNull();
    }
  });
});
