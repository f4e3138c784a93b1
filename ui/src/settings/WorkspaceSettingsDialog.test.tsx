import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { act, cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultWorkspaceSettings, normalizeWorkspaceSettings, type WorkspaceSettings } from "../records/workspaceSettings";
import { WorkspaceSettingsDialog, type WorkspaceSettingsDialogProps } from "./WorkspaceSettingsDialog";

const stored: WorkspaceSettings = normalizeWorkspaceSettings({
  ...defaultWorkspaceSettings(),
  updatedAt: "2026-12-01T10:00:00.000Z",
  organizations: [{ localOrganizationId: "org_wexmoor", displayName: "Wexmoor High School", aliases: [] }],
  teams: [
    { localTeamId: "team_w", localOrganizationId: "org_wexmoor", displayName: "Wexmoor", aliases: [], sportProfileId: "football", level: "Varsity", currentSeasonId: "season_25" },
    { localTeamId: "team_j", localOrganizationId: "org_wexmoor", displayName: "Wexmoor JV", aliases: [], sportProfileId: "football" },
  ],
  seasons: [
    { localSeasonId: "season_24", teamId: "team_w", seasonLabel: "2024" },
    { localSeasonId: "season_25", teamId: "team_w", seasonLabel: "2025" },
  ],
  activeTeamId: "team_w",
  localOrganizationId: "org_wexmoor",
});

function setup(props: Partial<WorkspaceSettingsDialogProps> = {}) {
  const handlers = {
    onCancel: vi.fn(),
    onSave: vi.fn(),
    onChooseDirectory: vi.fn(async () => ""),
    onChooseFfmpeg: vi.fn(),
    onRefreshVideoExportAvailability: vi.fn(),
    onRefreshLibraries: vi.fn(),
    onResetLibraries: vi.fn(),
    onExportDataBackup: vi.fn(),
    onOpenTutorial: vi.fn(),
  };
  const base: WorkspaceSettingsDialogProps = {
    settings: stored,
    appearancePreference: "system",
    message: null,
    isSaving: false,
    libraryRoots: [],
    videoExportStatusLabel: "Ready",
    videoExportStatusDetail: "FFmpeg is ready.",
    videoExportFfmpegPath: "/usr/bin/ffmpeg",
    isVideoExportAvailable: true,
    isCheckingVideoExport: false,
    backupExportMessage: null,
    ...handlers,
  };
  let current = { ...base, ...props };
  const view = render(<WorkspaceSettingsDialog {...current} />);
  const rerender = (changes: Partial<WorkspaceSettingsDialogProps>) => {
    current = { ...current, ...changes };
    view.rerender(<WorkspaceSettingsDialog {...current} />);
  };
  return { ...handlers, rerender, user: userEvent.setup() };
}

const saveButton = () => screen.getByRole("button", { name: /^(Save Settings|Saving\.\.\.)$/ });
const hint = () => document.querySelector(".workspace-settings-save-hint");
const category = (name: string) => screen.getByRole("button", { name, pressed: false });
const content = () => document.getElementById("workspace-settings-content") as HTMLElement;

describe("WorkspaceSettingsDialog frame", () => {
  it("shows only the loading notice until the settings arrive, and Cancel still closes", async () => {
    const { rerender, onCancel, user } = setup({ settings: null });
    expect(screen.getByRole("status")).toHaveTextContent("Loading settings...");
    expect(screen.queryByRole("navigation")).not.toBeInTheDocument();
    expect(saveButton()).toBeDisabled();
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onCancel).toHaveBeenCalledTimes(1);

    rerender({ settings: stored });
    expect(screen.queryByText("Loading settings...")).not.toBeInTheDocument();
    expect(saveButton()).toBeEnabled();
    expect(hint()).toHaveTextContent("Settings are saved locally on this computer.");
  });

  it("opens on the asked category and switches by the navigation", async () => {
    const { user } = setup({ initialCategory: "export" });
    const nav = screen.getByRole("navigation", { name: "Settings categories" });
    expect(within(nav).getAllByRole("button").map((button) => button.id)).toEqual([
      "settings-category-general",
      "settings-category-teams",
      "settings-category-zizi",
      "settings-category-export",
      "settings-category-help",
      "settings-category-about",
      "settings-category-advanced",
    ]);
    expect(screen.getByRole("button", { name: "Export", pressed: true })).toBeInTheDocument();
    expect(content()).toHaveAccessibleName("Export");
    expect(within(content()).getByRole("region", { name: "Video export" })).toBeInTheDocument();

    await user.click(category("Teams & Seasons"));
    expect(screen.getByRole("button", { name: "Teams & Seasons", pressed: true })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Export", pressed: false })).toBeInTheDocument();
    expect(content()).toHaveAccessibleName("Teams & Seasons");
  });

  it("hands over an unchanged draft and the chosen appearance; choosing the first theme again is clean", async () => {
    const { onSave, user } = setup();
    await user.click(saveButton());
    expect(onSave).toHaveBeenLastCalledWith(stored, "system");

    const theme = screen.getByRole("combobox", { name: "Theme" });
    expect(within(theme).getAllByRole("option").map((option) => option.textContent)).toEqual(["System — Follow system appearance", "Light", "Dark"]);
    await user.selectOptions(theme, "dark");
    expect(hint()).toHaveTextContent("Unsaved changes. Click Save Settings to keep them after closing.");
    expect(hint()).toHaveClass("pending");
    await user.selectOptions(theme, "system");
    expect(hint()).toHaveTextContent("Settings are saved locally on this computer.");
    await user.selectOptions(theme, "light");
    await user.click(saveButton());
    expect(onSave).toHaveBeenLastCalledWith(stored, "light");
  });

  it.each([
    ["saving is allowed", {}, 1],
    ["the FFmpeg check runs", { isCheckingVideoExport: true }, 0],
    ["a save runs", { isSaving: true }, 0],
  ])("Enter in a folder field, when %s, saves %i times", async (_name, props, calls) => {
    const { onSave, user, rerender } = setup({ initialCategory: "zizi" });
    await user.click(screen.getByText("Folder defaults"));
    const field = screen.getByRole("textbox", { name: "Default library folder" });
    await user.type(field, "/film");
    rerender(props);
    if (!("isSaving" in props)) await user.type(field, "{Enter}");
    else field.closest("form")?.requestSubmit();
    expect(onSave).toHaveBeenCalledTimes(calls);
    if (calls) expect(onSave.mock.calls[0][0].library.defaultLibraryRootPath).toBe("/film");
  });

  it("disables edits, Close, Cancel and Save while a save runs, but not the navigation or the action buttons", async () => {
    const { user } = setup({ isSaving: true, initialCategory: "advanced" });
    expect(saveButton()).toHaveTextContent("Saving...");
    for (const name of ["Close Workspace Settings", "Cancel", "Saving..."]) expect(screen.getByRole("button", { name })).toBeDisabled();
    for (const name of ["Refresh Libraries", "Reset Libraries", "Open Export Settings", "Beta limitations"]) {
      expect(screen.getByRole("button", { name })).toBeEnabled();
    }
    expect(screen.getByRole("combobox", { name: "Zizi Scope" })).toBeDisabled();

    await user.click(category("Zizi & Storage"));
    expect(screen.getByRole("checkbox", { name: "Remember last import folder" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Choose Default library folder" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Backup Options" })).toBeEnabled();

    await user.click(category("Teams & Seasons"));
    expect(screen.getByRole("button", { name: /Wexmoor High School/, expanded: true })).toBeEnabled();
    expect(screen.getByRole("button", { name: "Add Organization" })).toBeDisabled();
    expect(screen.getAllByRole("button", { name: "Make Current" })[0]).toBeDisabled();

    await user.click(category("Export"));
    expect(screen.getByRole("button", { name: "Export Data Backup" })).toBeEnabled();
    expect(screen.getByRole("combobox", { name: "Preferred CSV export" })).toBeDisabled();
  });

  it("blocks saving while an editor is open, on any category, and focuses the editor on return", async () => {
    const { onSave, user } = setup({ initialCategory: "teams" });
    const wexmoor = screen.getAllByRole("listitem")[0];
    await user.click(within(wexmoor).getByRole("button", { name: "Edit Team" }));
    const editor = screen.getByRole("group", { name: "Edit team" });
    expect(within(editor).getByRole("textbox", { name: "Team name" })).toHaveFocus();

    // Every opener and Make Active wait; Make Current does not.
    for (const name of ["Add Organization", "Edit Organization", "Add Team", "Make Active", "Edit Team", "Add Season"]) {
      for (const button of screen.getAllByRole("button", { name })) expect(button).toBeDisabled();
    }
    expect(screen.getAllByRole("button", { name: "Edit Team" })[0]).toHaveAttribute("title", "Save or cancel the open editor first");
    expect(screen.getByRole("button", { name: "Make Current" })).toBeEnabled();

    await user.click(category("General"));
    expect(saveButton()).toBeDisabled();
    expect(hint()).toHaveTextContent("Save or cancel the open team in Teams & Seasons before saving Settings.");
    screen.getByRole("combobox", { name: "Theme" }).closest("form")?.requestSubmit();
    expect(onSave).not.toHaveBeenCalled();

    await user.click(category("Teams & Seasons"));
    expect(screen.getByRole("textbox", { name: "Team name" })).toHaveValue("Wexmoor");
    expect(screen.getByRole("textbox", { name: "Team name" })).toHaveFocus();
  });

  it("replaces the draft and closes the editors when other settings come in", async () => {
    const { rerender, user } = setup({ initialCategory: "teams" });
    await user.click(screen.getByRole("button", { name: "Add Organization" }));
    await user.type(screen.getByRole("textbox", { name: "Organization / School name" }), "Lakeside");
    rerender({ settings: { ...stored, defaults: { ...stored.defaults, level: "JV" } } });
    expect(screen.queryByRole("group", { name: "Add organization" })).not.toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Add Organization" })).toBeEnabled();
    expect(hint()).toHaveTextContent("Settings are saved locally on this computer.");
  });

  it("keeps every edit and the open editor when only the chosen FFmpeg comes back", async () => {
    const { rerender, onSave, user } = setup({ initialCategory: "zizi" });
    await user.selectOptions(screen.getByRole("combobox", { name: "Default navigation mode" }), "time");
    await user.click(category("Teams & Seasons"));
    await user.click(screen.getByRole("button", { name: "Add Organization" }));
    await user.type(screen.getByRole("textbox", { name: "Organization / School name" }), "Lakeside");

    const chosen = { ...stored, updatedAt: "2026-12-17T09:00:00.000Z", export: { customFfmpegPath: "/usr/bin/ffmpeg" } };
    rerender({ settings: chosen });
    expect(screen.getByRole("textbox", { name: "Organization / School name" })).toHaveValue("Lakeside");
    await user.click(screen.getByRole("button", { name: "Save Organization" }));
    await user.click(saveButton());
    const [saved] = onSave.mock.calls[0];
    expect(saved.defaults.playbackNavigationMode).toBe("time");
    expect(saved.organizations.map((organization: { displayName: string }) => organization.displayName)).toEqual(["Wexmoor High School", "Lakeside"]);
    expect(saved.export.customFfmpegPath).toBe("/usr/bin/ffmpeg");
  });

  it("keeps every edit after a failed save and shows the warning", async () => {
    const { rerender, user, onSave } = setup({ initialCategory: "export" });
    await user.selectOptions(screen.getByRole("combobox", { name: "Preferred CSV export" }), "hudl");
    await user.click(saveButton());
    rerender({ isSaving: true, message: { key: "workspace-settings-saving", tone: "info", message: "Saving Workspace Settings..." } });
    const warning = "Velic Zizi could not save Workspace Settings. Your film files were not changed.";
    rerender({ isSaving: false, message: { key: "workspace-settings-save-failed", tone: "warning", message: warning } });
    expect(screen.getByText(warning)).toHaveClass("workspace-settings-message", "import-notice", "warning");
    expect(screen.getByRole("combobox", { name: "Preferred CSV export" })).toHaveValue("hudl");
    expect(hint()).toHaveTextContent("Unsaved changes.");
    await user.click(saveButton());
    expect(onSave).toHaveBeenCalledTimes(2);
    expect(onSave.mock.calls[1][0].export.preferredCsvExportType).toBe("hudl");
  });

  it("disables Start Tutorial while the dialog holds unsaved changes and enables it after a save", async () => {
    const { rerender, user, onSave, onOpenTutorial } = setup({ initialCategory: "help" });
    await user.click(screen.getByRole("checkbox", { name: "Show Quick Start on startup when supported" }));
    const start = screen.getByRole("button", { name: "Start Tutorial" });
    expect(start).toBeDisabled();
    expect(start).toHaveAttribute("title", "Save or cancel Settings before starting the tutorial");
    expect(screen.getByText("Save or cancel Settings before starting the tutorial.")).toBeInTheDocument();

    await user.click(saveButton());
    rerender({ settings: onSave.mock.calls[0][0] });
    expect(screen.getByRole("button", { name: "Start Tutorial" })).toBeEnabled();
    expect(screen.queryByText("Save or cancel Settings before starting the tutorial.")).not.toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Start Tutorial" }));
    expect(onOpenTutorial).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["zizi", "Backup Options", "Export"],
    ["advanced", "Open Export Settings", "Export"],
    ["advanced", "Beta limitations", "Help"],
  ] as const)("on %s, %s shows %s", async (start, button, shown) => {
    const { user } = setup({ initialCategory: start });
    await user.click(screen.getByRole("button", { name: button }));
    expect(screen.getByRole("button", { name: shown, pressed: true })).toBeInTheDocument();
  });

  it("keeps the backup message across categories and runs the backup at once", async () => {
    const { user, onExportDataBackup } = setup({
      initialCategory: "export",
      backupExportMessage: { key: "data-backup-empty", tone: "warning", message: "No Velic Zizi saved game data was found to back up yet." },
    });
    await user.click(screen.getByRole("button", { name: "Export Data Backup" }));
    expect(onExportDataBackup).toHaveBeenCalledTimes(1);
    await user.click(category("General"));
    await user.click(category("Export"));
    expect(screen.getByText("No Velic Zizi saved game data was found to back up yet.")).toHaveClass("import-notice", "warning");
  });
});

describe("preference controls", () => {
  it("shows a stored event/scout pair in both film type views and follows scope changes", async () => {
    const settings = { ...stored, defaults: { ...stored.defaults, ziziScope: "event" as const, ziziSection: "scoutZizi" as const } };
    const { user } = setup({ settings, initialCategory: "advanced" });
    await user.click(screen.getByText("Advanced import fields"));
    const scope = screen.getByRole("combobox", { name: "Zizi Scope" });
    const section = screen.getByRole("combobox", { name: "Zizi Section" });
    expect(scope).toHaveDisplayValue("Game/Event Zizi");
    expect(section).toHaveDisplayValue("Scout Zizi");

    await user.selectOptions(scope, "season");
    expect(section).toHaveDisplayValue("Season Cutup");
    await user.selectOptions(section, "otherVideo");
    await user.click(category("Zizi & Storage"));
    const type = screen.getByRole("combobox", { name: "Default film type" });
    expect(type).toHaveDisplayValue("Custom advanced setting");
    await user.selectOptions(type, "custom");
    expect(type).toHaveDisplayValue("Custom advanced setting");

    await user.click(category("Advanced"));
    await user.click(screen.getByText("Advanced import fields"));
    await user.selectOptions(screen.getByRole("combobox", { name: "Zizi Scope" }), "");
    expect(screen.getByRole("combobox", { name: "Zizi Section" })).toBeDisabled();
    expect(screen.getByText("Use this only when the simple film type is not specific enough.")).toBeInTheDocument();
  });

  it("fills a folder from the picker and leaves it alone when the picker is cancelled", async () => {
    const { user, onChooseDirectory } = setup({ initialCategory: "zizi", libraryRoots: ["/media/film"] });
    expect(screen.getByText("/media/film")).toBeInTheDocument();
    await user.click(screen.getByText("Folder defaults"));
    onChooseDirectory.mockResolvedValueOnce("/media/film/2025");
    await user.click(screen.getByRole("button", { name: "Choose Default library folder" }));
    expect(onChooseDirectory).toHaveBeenLastCalledWith("Choose Default Library Folder");
    expect(await screen.findByDisplayValue("/media/film/2025")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Choose New folder location" }));
    await act(async () => undefined);
    expect(screen.getByLabelText("New folder location")).toHaveValue("");
    expect(screen.getByLabelText("New folder location")).toHaveAttribute("list", "workspace-settings-library-root-options");
  });

  it("shows the defaults of absent keys and leaves an untouched CSV preference out of the save", async () => {
    const { user, onSave } = setup({ initialCategory: "export" });
    expect(screen.getByRole("combobox", { name: "Preferred CSV export" })).toHaveDisplayValue("Velic Zizi CSV");
    await user.click(saveButton());
    expect("preferredCsvExportType" in onSave.mock.calls[0][0].export).toBe(false);
    await user.click(category("Zizi & Storage"));
    expect(screen.getByRole("checkbox", { name: "Remember last import folder" })).toBeChecked();
    expect(screen.getByText("Use Add Game(s) in the sidebar to choose your film folders.")).toBeInTheDocument();
    await user.click(category("Help"));
    expect(screen.getByRole("checkbox", { name: "Show Quick Start on startup when supported" })).not.toBeChecked();
  });
});

describe("Teams & Seasons", () => {
  it("adds an organisation, its first team and season, and hands them to the save", async () => {
    const empty = normalizeWorkspaceSettings({ ...defaultWorkspaceSettings(), organizations: [] });
    const { user, onSave } = setup({ settings: empty, initialCategory: "teams" });
    expect(screen.getByText("Add an organization or school, then add teams under it.")).toBeInTheDocument();

    await user.click(screen.getByRole("button", { name: "Add Organization" }));
    await user.click(screen.getByRole("button", { name: "Save Organization" }));
    expect(screen.getByText("Organization / School name is required.")).toBeInTheDocument();
    await user.type(screen.getByRole("textbox", { name: "Organization / School name" }), "Wexmoor High School");
    await user.click(screen.getByRole("button", { name: "Save Organization" }));

    const group = screen.getByRole("group", { name: "Wexmoor High School" });
    expect(within(group).getByText("0 teams")).toBeInTheDocument();
    await user.click(within(group).getByRole("button", { name: "Add Team" }));
    expect(screen.getByRole("textbox", { name: "Team name" })).toHaveFocus();
    await user.type(screen.getByRole("textbox", { name: "Team name" }), "Wexmoor");
    await user.click(screen.getByRole("button", { name: "Save Team" }));
    expect(within(group).getByText("Active Team")).toBeInTheDocument();
    expect(within(group).getByText("Football")).toBeInTheDocument();

    await user.click(within(group).getByRole("button", { name: "Add Season" }));
    expect(screen.getByText("This season will become Current for new imports.")).toBeInTheDocument();
    await user.type(screen.getByLabelText("Season for Wexmoor"), "2024-25");
    await user.click(screen.getByRole("button", { name: "Save Season" }));
    const seasons = screen.getByRole("group", { name: "Seasons for Wexmoor" });
    expect(within(seasons).getByText("2024-25")).toBeInTheDocument();
    expect(within(seasons).getByText("Current")).toBeInTheDocument();

    await user.click(within(group).getByRole("button", { name: "Add Season" }));
    await user.type(screen.getByLabelText("Season for Wexmoor"), "2024\u201325");
    await user.click(screen.getByRole("button", { name: "Save Season" }));
    expect(screen.getByRole("alert")).toHaveTextContent("This team already has that season. Use Make Current below.");
    await user.click(within(screen.getByRole("group", { name: "Seasons for Wexmoor" }).parentElement as HTMLElement).getByRole("button", { name: "Cancel" }));

    await user.click(saveButton());
    const [saved] = onSave.mock.calls[0];
    expect(saved.organizations[0].displayName).toBe("Wexmoor High School");
    expect(saved.teams[0]).toMatchObject({ displayName: "Wexmoor", currentSeasonLabel: "2024-25" });
    expect(saved.activeTeamId).toBe(saved.teams[0].localTeamId);
    expect(saved.workspace.organizationName).toBe("Wexmoor High School");
  });

  it("makes another season current while the team editor is open, and Save Team keeps it", async () => {
    const { user, onSave } = setup({ initialCategory: "teams" });
    const seasons = screen.getByRole("group", { name: "Seasons for Wexmoor" });
    expect(within(seasons).getAllByText(/^20\d\d$/).map((node) => node.textContent)).toEqual(["2025", "2024"]);
    await user.click(screen.getAllByRole("button", { name: "Edit Team" })[0]);
    await user.click(within(seasons).getByRole("button", { name: "Make Current" }));
    await user.click(screen.getByRole("button", { name: "Save Team" }));
    await user.click(saveButton());
    expect(onSave.mock.calls[0][0].teams[0]).toMatchObject({ currentSeasonId: "season_24", currentSeasonLabel: "2024" });
  });

  it("offers the seasons of the team's sport in the season editor", async () => {
    const basketball = { ...stored, teams: stored.teams.map((team) => (team.localTeamId === "team_j" ? { ...team, sportProfileId: "basketball" as const } : team)) };
    const { user } = setup({ settings: basketball, initialCategory: "teams" });
    const jv = screen.getByRole("group", { name: "Seasons for Wexmoor JV" });
    await user.click(within(jv).getByRole("button", { name: "Add Season" }));
    const field = screen.getByLabelText("Season for Wexmoor JV");
    expect(field).toHaveFocus();
    expect(field.getAttribute("placeholder")).toMatch(/^\d{4}-\d{2}$/);
    const offered = [...document.querySelectorAll("#workspace-settings-team-season-options option")].map((option) => option.getAttribute("value"));
    expect(offered).toHaveLength(10);
    expect(offered).toContain(field.getAttribute("placeholder"));
    expect(offered.every((label) => /^\d{4}-\d{2}$/.test(label ?? ""))).toBe(true);
  });

  it("keeps an organisation collapsed across categories", async () => {
    const { user } = setup({ initialCategory: "teams" });
    await user.click(screen.getByRole("button", { name: /Wexmoor High School/, expanded: true }));
    expect(screen.getByRole("button", { name: /Wexmoor High School/, expanded: false })).toHaveTextContent("▸");
    expect(screen.queryByRole("list", { name: "Teams in Wexmoor High School" })).not.toBeInTheDocument();
    await user.click(category("General"));
    await user.click(category("Teams & Seasons"));
    expect(screen.getByRole("button", { name: /Wexmoor High School/, expanded: false })).toBeInTheDocument();
  });
});

describe("Teams & Seasons with a long list", () => {
  // Five organisations of ten teams, two seasons each: more than the list draws at once.
  const many: WorkspaceSettings = normalizeWorkspaceSettings({
    ...defaultWorkspaceSettings(),
    organizations: Array.from({ length: 5 }, (_, o) => ({ localOrganizationId: `org_${o}`, displayName: `School ${o}`, aliases: [] })),
    teams: Array.from({ length: 50 }, (_, t) => ({
      localTeamId: `team_${t}`,
      localOrganizationId: `org_${Math.floor(t / 10)}`,
      displayName: `Team ${t}`,
      aliases: [],
      sportProfileId: "football",
    })),
    seasons: Array.from({ length: 100 }, (_, s) => ({ localSeasonId: `season_${s}`, teamId: `team_${s >> 1}`, seasonLabel: String(2023 + (s % 2)) })),
    activeTeamId: "team_0",
    localOrganizationId: "org_0",
  });

  /** An IntersectionObserver the test moves: `reveal` reports an entry as near the visible part. */
  const observers: { callback: IntersectionObserverCallback; observed: Set<Element> }[] = [];
  class TestObserver {
    private readonly record: { callback: IntersectionObserverCallback; observed: Set<Element> };
    constructor(callback: IntersectionObserverCallback) {
      this.record = { callback, observed: new Set() };
      observers.push(this.record);
    }
    observe(element: Element) {
      this.record.observed.add(element);
    }
    unobserve(element: Element) {
      this.record.observed.delete(element);
    }
    disconnect() {
      this.record.observed.clear();
    }
  }
  function reveal(teamName: string) {
    const observer = observers.find((entry) => [...entry.observed].some((element) => element.getAttribute("aria-label") === teamName));
    const target = [...(observer?.observed ?? [])].find((element) => element.getAttribute("aria-label") === teamName);
    if (!observer || !target) throw new Error(`${teamName} is not waiting to be drawn`);
    act(() => observer.callback([{ target, isIntersecting: true } as unknown as IntersectionObserverEntry], observer as unknown as IntersectionObserver));
  }
  const drawnTeams = () => [...document.querySelectorAll(".workspace-team-row strong")].map((name) => name.textContent);

  beforeEach(() => {
    observers.length = 0;
    vi.stubGlobal("IntersectionObserver", TestObserver);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it("lists every team by name, draws the first ones and the others as they come near", () => {
    setup({ settings: many, initialCategory: "teams" });
    const list = screen.getByRole("list", { name: "Teams in School 4" });
    expect(within(list).getAllByRole("listitem").map((item) => item.getAttribute("aria-label"))).toEqual(
      Array.from({ length: 10 }, (_, index) => `Team ${40 + index}`),
    );
    expect(drawnTeams()).toEqual(["Team 0", "Team 1", "Team 2", "Team 3", "Team 4", "Team 5"]);

    reveal("Team 47");
    const team = screen.getByRole("group", { name: "Seasons for Team 47" }).closest(".workspace-team-group") as HTMLElement;
    expect(within(team).getByRole("button", { name: "Make Active" })).toBeEnabled();
    expect(within(team).getByText("2024").closest(".workspace-season-row")).toHaveTextContent("2024Make Current");
    expect(drawnTeams()).toContain("Team 47");
  });

  it("draws the teams a scroll of the content region brings near at once, without waiting for the observer", async () => {
    const { user } = setup({ settings: many, initialCategory: "teams" });
    await user.click(within(screen.getByRole("group", { name: "School 3" })).getByRole("button", { expanded: true }));
    // The content region shows 0-500 px; Team 47 lies just below it, Team 33 (collapsed) and
    // Team 20 far below; everything else far above.
    const at = (top: number, height: number) => ({ top, bottom: top + height, height, left: 0, right: 400, width: 400, x: 0, y: top, toJSON: () => ({}) });
    const near: Record<string, number> = { "Team 47": 900, "Team 33": 600, "Team 20": 5000 };
    const box = (element: Element) => {
      if (element.closest("[hidden]")) return at(0, 0);
      const top = near[element.getAttribute("aria-label") ?? ""] ?? -5000;
      return at(top, 130);
    };
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
      if (this.id === "workspace-settings-content") return at(0, 500) as DOMRect;
      if (!this.classList.contains("workspace-organization-group")) return box(this) as DOMRect;
      // An organisation spans its teams' entries.
      const entries = [...this.querySelectorAll("[role=listitem]")].map(box).filter((entry) => entry.height > 0);
      if (entries.length === 0) return at(-5000, 48) as DOMRect;
      const top = Math.min(...entries.map((entry) => entry.top));
      return at(top, Math.max(...entries.map((entry) => entry.bottom)) - top) as DOMRect;
    });
    const region = screen.getByRole("region", { name: "Teams & Seasons" });
    act(() => {
      region.dispatchEvent(new Event("scroll"));
    });
    expect(drawnTeams()).toEqual(["Team 0", "Team 1", "Team 2", "Team 3", "Team 4", "Team 5", "Team 47"]);
    // Drawn once, a team is no longer watched.
    expect(() => reveal("Team 47")).toThrow("Team 47 is not waiting to be drawn");
  });

  it("stops watching a collapsed organisation's teams and watches them again once it opens", async () => {
    const { user } = setup({ settings: many, initialCategory: "teams" });
    const school = screen.getByRole("group", { name: "School 4" });
    await user.click(within(school).getByRole("button", { expanded: true }));
    expect(() => reveal("Team 47")).toThrow("Team 47 is not waiting to be drawn");
    await user.click(within(school).getByRole("button", { expanded: false }));
    reveal("Team 47");
    expect(drawnTeams()).toContain("Team 47");
    // A team drawn is no longer watched; the others of its list still are.
    expect(() => reveal("Team 47")).toThrow("Team 47 is not waiting to be drawn");
    reveal("Team 48");
    expect(drawnTeams()).toEqual(expect.arrayContaining(["Team 47", "Team 48"]));
  });

  it("draws the team of an open season editor when the user comes back, so the editor takes the focus", async () => {
    const { user } = setup({ settings: many, initialCategory: "teams" });
    reveal("Team 33");
    const seasons = screen.getByRole("group", { name: "Seasons for Team 33" });
    await user.click(within(seasons).getByRole("button", { name: "Add Season" }));
    expect(screen.getByLabelText("Season for Team 33")).toHaveFocus();

    await user.click(category("General"));
    await user.click(category("Teams & Seasons"));
    expect(screen.getByLabelText("Season for Team 33")).toHaveFocus();
    expect(drawnTeams()).toEqual(["Team 0", "Team 1", "Team 2", "Team 3", "Team 4", "Team 5", "Team 33"]);
  });

  it("changes nothing in the list of organisations while a team name is typed", async () => {
    const { user } = setup({ settings: many, initialCategory: "teams" });
    const school = screen.getByRole("group", { name: "School 4" });
    await user.click(within(school).getByRole("button", { name: "Add Team" }));
    const name = screen.getByLabelText("Team name");
    expect(name).toHaveFocus();

    const list = screen.getByRole("list", { name: "Saved organizations" });
    const touched: MutationRecord[] = [];
    const watcher = new MutationObserver((records) => touched.push(...records));
    watcher.observe(list, { subtree: true, childList: true, attributes: true, characterData: true });
    await user.type(name, "Wexmoor");
    touched.push(...watcher.takeRecords());
    watcher.disconnect();

    expect(name).toHaveValue("Wexmoor");
    expect(touched.map((record) => `${record.type} ${(record.target as Element).className ?? ""}`)).toEqual([]);
  });
});

describe("the compositor's warm-up while the dialog opens", () => {
  let frames: FrameRequestCallback[] = [];
  beforeEach(() => {
    frames = [];
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
    vi.stubGlobal("cancelAnimationFrame", (id: number) => {
      frames[id - 1] = () => {};
    });
  });
  afterEach(() => {
    vi.unstubAllGlobals();
  });
  /** Runs the frame callbacks of `count` frames, each frame those asked for before it. */
  const drawFrames = (count: number) =>
    act(() => {
      for (let index = 0; index < count; index += 1) {
        const due = frames;
        frames = [];
        for (const callback of due) callback(performance.now());
      }
    });
  const warmUp = () => document.querySelector(".workspace-settings-warm-up");

  it("draws an empty element hidden from assistive tech beside the content region after the first frames, then removes it for good", async () => {
    const { user } = setup();
    drawFrames(2);
    expect(warmUp()).toBeNull();
    drawFrames(1);
    const element = warmUp();
    expect(element).not.toBeNull();
    expect(element).toHaveAttribute("aria-hidden", "true");
    expect(element!.textContent).toBe("");
    expect(element!.querySelector("a, button, input, select, textarea, summary, [tabindex]")).toBeNull();
    expect(element!.parentElement).toBe(content().parentElement);
    expect(content()).toHaveAccessibleName("General");

    drawFrames(3);
    expect(warmUp()).toBeNull();
    await user.click(category("Export"));
    await user.click(category("General"));
    drawFrames(10);
    expect(warmUp()).toBeNull();
  });

  it("draws none when Teams & Seasons shows first or is chosen before it ends", async () => {
    setup({ initialCategory: "teams" });
    drawFrames(10);
    expect(warmUp()).toBeNull();
    cleanup();

    const { user } = setup();
    drawFrames(3);
    expect(warmUp()).not.toBeNull();
    await user.click(category("Teams & Seasons"));
    expect(warmUp()).toBeNull();
    await user.click(category("General"));
    drawFrames(10);
    expect(warmUp()).toBeNull();
  });
});

describe("the frame around the content region", () => {
  const sheets = ["../styles/app.css", "workspaceSettings.css"].map((file) =>
    readFileSync(resolve(__dirname, file), "utf8").replace(/\/\*[\s\S]*?\*\//g, ""),
  );
  /** Every declaration of `property` in a rule whose selector list holds `selector` exactly. */
  function declared(selector: string, property: string): string[] {
    const values: string[] = [];
    for (const sheet of sheets) {
      for (const match of sheet.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
        if (!match[1].split(",").some((part) => part.trim() === selector)) continue;
        for (const declaration of match[2].split(";")) {
          const [name, ...value] = declaration.split(":");
          if (name.trim() === property) values.push(value.join(":").trim());
        }
      }
    }
    return values;
  }

  it("has rounded corners but clips nothing, so the scrolled content region is not drawn through a rounded mask", () => {
    expect(declared(".ui-dialog", "border-radius")).not.toEqual([]);
    // The backdrop, the frame and the layout around the scrolled content region.
    for (const selector of [".app-info-backdrop", ".ui-dialog", ".workspace-settings-dialog", ".workspace-settings-layout"]) {
      expect({ selector, overflow: declared(selector, "overflow"), contain: declared(selector, "contain") }).toEqual({ selector, overflow: [], contain: [] });
    }
    expect(declared(".workspace-settings-body", "overflow-y")).toEqual(["auto"]);
  });

  it("gives the compositor's warm-up the content region's own cell, behind the dialog's background", () => {
    // Placed by the grid's flow instead, the content region would move to a second row beside it.
    for (const selector of [".workspace-settings-layout > .workspace-settings-body", ".workspace-settings-warm-up"]) {
      expect({ selector, row: declared(selector, "grid-row"), column: declared(selector, "grid-column") }).toEqual({ selector, row: ["1"], column: ["2"] });
    }
    expect(declared(".workspace-settings-warm-up", "position")).toEqual(["relative"]);
    expect(declared(".workspace-settings-warm-up", "z-index").map(Number)).toEqual([-1]);
  });
});
