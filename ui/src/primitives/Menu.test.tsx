import { act, render, screen } from "@testing-library/react";
import userEvent, { type UserEvent } from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { MenuPanel, useMenu } from "./Menu";
import { menuPosition, type MenuAlign } from "./menuPlacement";

function TestMenu({ name, align }: { name: string; align?: MenuAlign }) {
  const menu = useMenu<HTMLButtonElement>();
  return (
    <>
      <button ref={menu.buttonRef} type="button" className="test-menu-button" {...menu.buttonProps}>
        {name}
      </button>
      <MenuPanel menu={menu} align={align} className="test-menu-panel" role="group" aria-label={`${name} choices`}>
        <button type="button">{name} one</button>
        <button type="button">{name} two</button>
      </MenuPanel>
    </>
  );
}

function Page() {
  return (
    <>
      <TestMenu name="Alpha" />
      <TestMenu name="Beta" />
      <button type="button">Elsewhere</button>
    </>
  );
}

const button = (name: string) => screen.getByRole("button", { name });
const panel = (name: string) => screen.queryByRole("group", { name: `${name} choices` });

afterEach(() => {
  vi.restoreAllMocks();
});

describe("a menu", () => {
  it.each<[string, (user: UserEvent) => Promise<void>, { alpha: boolean; beta: boolean; focus: string | null }]>([
    ["a press outside closes it", (user) => user.click(button("Elsewhere")), { alpha: false, beta: false, focus: null }],
    [
      "Escape inside it closes it and gives the focus back to its button",
      async (user) => {
        button("Alpha one").focus();
        await user.keyboard("{Escape}");
      },
      { alpha: false, beta: false, focus: "Alpha" },
    ],
    ["Escape on its button closes it there", (user) => user.keyboard("{Escape}"), { alpha: false, beta: false, focus: "Alpha" }],
    ["opening another menu by a click closes it", (user) => user.click(button("Beta")), { alpha: false, beta: true, focus: "Beta" }],
    [
      "opening another menu from the keyboard closes it",
      async (user) => {
        act(() => button("Beta").focus());
        await user.keyboard("{Enter}");
      },
      { alpha: false, beta: true, focus: "Beta" },
    ],
    [
      "another menu opening without a press or a move of the focus closes it",
      async () => act(() => button("Beta").click()),
      { alpha: false, beta: true, focus: "Alpha" },
    ],
    ["the focus moving elsewhere closes it", async () => act(() => button("Elsewhere").focus()), { alpha: false, beta: false, focus: "Elsewhere" }],
    ["a press inside keeps it open", (user) => user.click(button("Alpha two")), { alpha: true, beta: false, focus: "Alpha two" }],
  ])("%s", async (_case, act, expected) => {
    const user = userEvent.setup();
    render(<Page />);
    button("Alpha").focus();
    await user.keyboard("{Enter}");
    expect(panel("Alpha")).toBeInTheDocument();
    expect(button("Alpha")).toHaveAttribute("aria-expanded", "true");

    await act(user);
    expect([panel("Alpha") !== null, panel("Beta") !== null]).toEqual([expected.alpha, expected.beta]);
    expect(button("Alpha")).toHaveAttribute("aria-expanded", String(expected.alpha));
    if (expected.focus !== null) expect(button(expected.focus)).toHaveFocus();
  });

  it("is reached by Tab from its button and left by Tab past its last entry, which closes it", async () => {
    const user = userEvent.setup();
    render(<Page />);
    button("Alpha").focus();
    await user.keyboard("{Enter}");
    await user.tab();
    expect(button("Alpha one")).toHaveFocus();
    await user.tab({ shift: true });
    expect(button("Alpha")).toHaveFocus();
    await user.tab();
    await user.tab();
    expect(button("Alpha two")).toHaveFocus();
    await user.tab();
    expect(panel("Alpha")).toBeNull();
    expect(button("Alpha")).toHaveFocus();
  });

  it("keeps its keys from the rest of the page, and a held Enter does not flap it", async () => {
    const user = userEvent.setup();
    const pageKeys = vi.fn();
    window.addEventListener("keydown", pageKeys);
    try {
      render(<Page />);
      button("Alpha").focus();
      await user.keyboard("{Enter>2/}");
      expect(panel("Alpha")).toBeInTheDocument();
      await user.tab();
      pageKeys.mockClear();
      await user.keyboard(" {Escape}");
      expect(pageKeys).not.toHaveBeenCalled();
    } finally {
      window.removeEventListener("keydown", pageKeys);
    }
  });

  it("is drawn over the page, above a button near the window's bottom, no taller than the window", async () => {
    vi.spyOn(window, "innerHeight", "get").mockReturnValue(600);
    vi.spyOn(window, "innerWidth", "get").mockReturnValue(800);
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
      if (this.classList.contains("test-menu-button")) return new DOMRect(700, 560, 60, 30);
      if (this.classList.contains("test-menu-panel")) return new DOMRect(0, 0, 240, 300);
      return new DOMRect(0, 0, 0, 0);
    });
    render(<TestMenu name="Alpha" align="end" />);
    await userEvent.click(button("Alpha"));
    const shown = panel("Alpha")!;
    expect(shown.parentElement).toBe(document.body);
    expect([shown.style.position, shown.style.top, shown.style.left, shown.style.maxHeight, shown.style.overflowY]).toEqual([
      "fixed",
      "254px",
      "520px",
      "584px",
      "auto",
    ]);
  });
});

describe("menu placement", () => {
  const window = { width: 1280, height: 800 };
  const panel = { width: 240, height: 300 };

  it.each<[string, { top: number; bottom: number; left: number; right: number }, { width: number; height: number }, MenuAlign, { top: number; left: number }]>([
    ["below, lined up with the button's start", { top: 100, bottom: 130, left: 400, right: 460 }, panel, "start", { top: 136, left: 400 }],
    ["below, lined up with the button's end", { top: 100, bottom: 130, left: 400, right: 460 }, panel, "end", { top: 136, left: 220 }],
    ["above a button whose panel would run off the bottom", { top: 560, bottom: 592, left: 1100, right: 1180 }, panel, "end", { top: 254, left: 940 }],
    ["8 px inside the right edge", { top: 100, bottom: 130, left: 1200, right: 1260 }, panel, "start", { top: 136, left: 1032 }],
    ["8 px inside the left edge", { top: 100, bottom: 130, left: 20, right: 80 }, panel, "end", { top: 136, left: 8 }],
    ["8 px from the top when it fits neither below nor above", { top: 300, bottom: 330, left: 400, right: 460 }, { width: 240, height: 700 }, "start", { top: 8, left: 400 }],
    ["8 px from the top when it is as tall as the window allows", { top: 300, bottom: 330, left: 400, right: 460 }, { width: 240, height: 784 }, "start", { top: 8, left: 400 }],
  ])("%s", (_case, anchor, size, align, expected) => {
    expect(menuPosition(anchor, size, window, align)).toEqual(expected);
  });
});
