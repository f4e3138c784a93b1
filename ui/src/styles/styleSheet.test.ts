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

// ---- Colours as the two themes resolve them ---------------------------------------------------

type Theme = "light" | "dark";
type Rgba = [number, number, number, number];

function declarations(body: string): Map<string, string> {
  const found = new Map<string, string>();
  for (const declaration of body.split(";")) {
    const colon = declaration.indexOf(":");
    if (colon > 0) found.set(declaration.slice(0, colon).trim(), declaration.slice(colon + 1).trim());
  }
  return found;
}

const rootRules = rules(css);
const lightVariables = declarations(rootRules.find((rule) => rule.selector === ":root")!.body);
const darkVariables = declarations(rootRules.find((rule) => rule.selector === ':root[data-theme="dark"]')!.body);

/** The value with every var() replaced by the theme's value (the dark theme falls back to the light one). */
function resolveVariables(value: string, theme: Theme): string {
  let text = value;
  for (let depth = 0; depth < 20 && text.includes("var("); depth += 1) {
    text = text.replace(/var\(\s*(--[\w-]+)\s*(?:,\s*([^()]*(?:\([^()]*\))?[^()]*))?\)/g, (_, name: string, fallback?: string) => {
      const own = theme === "dark" ? (darkVariables.get(name) ?? lightVariables.get(name)) : lightVariables.get(name);
      const found = own ?? fallback?.trim();
      if (found === undefined) throw new Error(`no value for ${name}`);
      return found;
    });
  }
  return text;
}

function splitArguments(text: string): string[] {
  const parts: string[] = [];
  let depth = 0;
  let start = 0;
  for (let index = 0; index < text.length; index += 1) {
    if (text[index] === "(") depth += 1;
    else if (text[index] === ")") depth -= 1;
    else if (text[index] === "," && depth === 0) {
      parts.push(text.slice(start, index).trim());
      start = index + 1;
    }
  }
  parts.push(text.slice(start).trim());
  return parts;
}

/** A resolved colour: hex, rgb() with or without alpha, transparent, or an sRGB color-mix(). */
function parseColour(text: string): Rgba {
  const value = text.trim();
  if (value === "transparent" || value === "none") return [0, 0, 0, 0];
  const hex = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(value);
  if (hex) {
    const digits = hex[1].length === 3 ? [...hex[1]].map((digit) => digit + digit) : hex[1].match(/../g)!;
    return [...digits.map((pair) => parseInt(pair, 16)), 1] as Rgba;
  }
  const rgb = /^rgba?\(\s*([\d.]+)[\s,]+([\d.]+)[\s,]+([\d.]+)\s*(?:[/,]\s*([\d.]+%?))?\s*\)$/.exec(value);
  if (rgb) {
    const alpha = rgb[4] === undefined ? 1 : rgb[4].endsWith("%") ? parseFloat(rgb[4]) / 100 : parseFloat(rgb[4]);
    return [Number(rgb[1]), Number(rgb[2]), Number(rgb[3]), alpha];
  }
  const mix = /^color-mix\(\s*in srgb\s*,(.*)\)$/.exec(value);
  if (mix) {
    const [first, second] = splitArguments(mix[1]);
    const share = /\s([\d.]+)%$/.exec(first);
    const a = parseColour(share ? first.slice(0, share.index) : first);
    const b = parseColour(second.replace(/\s[\d.]+%$/, ""));
    const p = share ? parseFloat(share[1]) / 100 : 0.5;
    // Mixed with premultiplied alpha, as the browser does: a mix with transparent only fades the colour.
    const alpha = a[3] * p + b[3] * (1 - p);
    if (alpha === 0) return [0, 0, 0, 0];
    return [...[0, 1, 2].map((channel) => (a[channel] * a[3] * p + b[channel] * b[3] * (1 - p)) / alpha), alpha] as Rgba;
  }
  throw new Error(`not a colour: ${value}`);
}

function colourIn(theme: Theme, value: string): Rgba {
  return parseColour(resolveVariables(value, theme));
}

/** A translucent colour laid over an opaque one. */
function over(top: Rgba, below: Rgba): Rgba {
  const alpha = top[3];
  return [0, 1, 2].map((channel) => top[channel] * alpha + below[channel] * (1 - alpha)).concat(1) as Rgba;
}

function luminance([r, g, b]: Rgba): number {
  const linear = (channel: number) => {
    const c = channel / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

function contrast(a: Rgba, b: Rgba): number {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

const sheets: Record<string, string> = Object.fromEntries(
  ["styles/app.css", "review/review.css", "review/reviewToolbar.css", "library/library.css", "settings/workspaceSettings.css", "add-games/addGamesReview.css", "player/player.css"].map(
    (file) => [file, readFileSync(resolve(__dirname, "..", file), "utf8").replace(/\/\*[\s\S]*?\*\//g, "")],
  ),
);

/** The declarations of the rule with exactly this selector (whitespace folded) in a sheet. */
function ruleOf(file: string, selector: string): Map<string, string> {
  const fold = (text: string) => text.replace(/\s+/g, " ").trim();
  const found = rules(sheets[file]).filter((rule) => fold(rule.selector) === fold(selector));
  expect(found, `${file}: ${selector}`).not.toHaveLength(0);
  return declarations(found.map((rule) => rule.body).join(";"));
}

describe("hover and focus colours", () => {
  it("give disabled buttons no hover colour", () => {
    const plainHover = rules(css).filter((rule) => /(^|,)\s*button:hover/.test(rule.selector));
    // Weightless, so that the classes' own hover rules (one class and :hover) still win over it.
    expect(plainHover.map((rule) => rule.selector)).toEqual(["button:hover:where(:not(:disabled))"]);
    // Every hover rule of a button-like control in the shared sheet leaves disabled controls alone.
    const buttonHovers = rules(css).filter((rule) => /(button|-button)[^,{]*:hover/.test(rule.selector));
    for (const rule of buttonHovers) expect(rule.selector, rule.selector).toMatch(/:hover[^,]*:not\(:disabled\)|:not\(:disabled\)[^,]*:hover/);
  });

  // Each state: the sheet, the state's rule, where its text colour comes from when the state keeps it,
  // what lies beneath a translucent background, the text colours shown on it, and its background
  // when another rule gives it.
  const states: Array<{ file: string; state: string; base?: string; beneath?: string; texts?: string[]; background?: string }> = [
    { file: "styles/app.css", state: "button:hover:where(:not(:disabled))", base: "button" },
    { file: "styles/app.css", state: ".secondary-button:hover:not(:disabled)", base: ".secondary-button" },
    { file: "styles/app.css", state: '.tertiary-button:hover:not(:disabled),\n.tertiary-button[aria-expanded="true"]' },
    { file: "styles/app.css", state: ".danger-subtle:hover:not(:disabled)" },
    { file: "review/review.css", state: ".review-row:hover td", texts: ["var(--text-primary)", "var(--text-muted)"] },
    { file: "review/review.css", state: ".review-row.selected-row td", texts: ["var(--text-primary)", "var(--text-muted)", "var(--accent-strong)"] },
    { file: "review/review.css", state: ".favorite-toggle:hover:not(:disabled),\n.review-row-actions-toggle:hover", texts: ["var(--text-muted)", "var(--text-secondary)"] },
    // These change only the text; the hover grey is the toggles' hover rule above.
    { file: "review/review.css", state: ".favorite-toggle.active:hover:not(:disabled),\n.review-row-actions-toggle.has-note:hover", background: "var(--surface-hover)" },
    { file: "review/review.css", state: ".editable-table-cell:hover", texts: ["var(--text-primary)"] },
    // The dismiss button takes the colour of the notice it closes.
    { file: "review/reviewToolbar.css", state: ".notice-dismiss-button:hover", texts: ["var(--text-secondary)", "var(--info-text)", "var(--warning-text)", "var(--danger-text)", "var(--success-text)"] },
    { file: "library/library.css", state: ".library-sidebar :where(button:not(.primary-button, .secondary-button, .tertiary-button)):hover:not(:disabled)", texts: ["var(--text-primary)", "var(--text-secondary)", "var(--text-muted)"] },
    { file: "settings/workspaceSettings.css", state: ".workspace-settings-category:hover", base: ".workspace-settings-category" },
    { file: "settings/workspaceSettings.css", state: ".workspace-organization-toggle:hover", texts: ["var(--text-primary)"] },
    { file: "add-games/addGamesReview.css", state: ".add-game-card-summary:hover", texts: ["var(--text-primary)", "var(--text-secondary)"] },
    { file: "player/player.css", state: ".player-icon-button:hover:not(:disabled)", base: ".player-icon-button", beneath: "var(--player-surface)" },
  ];

  it.each(["light", "dark"] as const)("keep text at 4.5:1 or more against the background in the %s theme", (theme) => {
    const failures: string[] = [];
    for (const { file, state, base, beneath = "var(--surface)", texts, background: given } of states) {
      const own = ruleOf(file, state);
      const background = given ?? own.get("background") ?? own.get("background-color");
      expect(background, state).toBeDefined();
      const surface = over(colourIn(theme, background!), colourIn(theme, beneath));
      const textValues = texts ?? [own.get("color") ?? ruleOf(file, base!).get("color")!];
      for (const text of textValues) {
        const ratio = contrast(over(colourIn(theme, text), surface), surface);
        if (ratio < 4.5) failures.push(`${state.replace(/\s+/g, " ")}: ${text} on ${background} is ${ratio.toFixed(2)}:1`);
      }
    }
    expect(failures).toEqual([]);
  });

  it("measure the contrast the way the guidelines do", () => {
    expect(contrast(parseColour("#000"), parseColour("#fff"))).toBeCloseTo(21, 5);
    // The fault that was seen: the dark green of a plain button's hover under a secondary button's text.
    expect(contrast(colourIn("light", "var(--action-hover)"), colourIn("light", "var(--text-primary)"))).toBeLessThan(2.5);
    expect(colourIn("light", "var(--action-hover)").map(Math.round)).toEqual([11, 104, 60, 1]);
  });
});

describe("checkboxes", () => {
  const box = (selector: string) => ruleOf("styles/app.css", selector);

  it("are drawn by the style sheet, not by the web view's theme", () => {
    const plain = box('input[type="checkbox"]');
    expect([plain.get("appearance"), plain.get("background")]).toEqual(["none", "transparent"]);
    // Partly ticked draws a bar, not the tick.
    expect(box('input[type="checkbox"]:indeterminate::before').get("clip-path")).toMatch(/^inset\(/);
    expect(box('input[type="checkbox"]::before').get("clip-path")).toMatch(/^polygon\(/);
    expect(box('input[type="checkbox"]::before').get("visibility")).toBe("hidden");
    expect(box('input[type="checkbox"]:is(:checked, :indeterminate)::before').get("visibility")).toBe("visible");
  });

  it.each(["light", "dark"] as const)("read as empty when unticked and as filled with a clear mark when ticked or partly ticked in the %s theme", (theme) => {
    const surface = colourIn(theme, "var(--surface)");
    // Unticked: the surface shows through, inside an outline drawn from the text colour around it.
    const border = box('input[type="checkbox"]').get("border")!.replace(/^[\d.]+px solid /, "").replace("currentColor", "var(--text-primary)");
    expect(contrast(over(colourIn(theme, border), surface), surface)).toBeGreaterThanOrEqual(3);
    // Ticked and partly ticked: the action fill, and on it the white mark.
    const ticked = box('input[type="checkbox"]:is(:checked, :indeterminate)');
    const fill = colourIn(theme, ticked.get("background")!);
    expect(ticked.get("border-color")).toBe(ticked.get("background"));
    const mark = colourIn(theme, box('input[type="checkbox"]::before').get("background")!);
    expect(contrast(mark, fill)).toBeGreaterThanOrEqual(4.5);
  });
});
