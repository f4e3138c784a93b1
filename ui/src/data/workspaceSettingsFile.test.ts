import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { derivedLocalId, localIdOf, nameKey } from "../records/settingsText";
import { installMemoryFs, type MemoryFs } from "./testing/memoryFs";
import { applyWorkspaceSettingsPatch, defaultWorkspaceSettings, normalizeWorkspaceSettings, workspaceSettingsForBackup, type WorkspaceSettings } from "../records/workspaceSettings";

// The store's normalisations are counted; each still runs the real rule.
const normalizations = vi.hoisted(() => ({ count: 0 }));
vi.mock("../records/workspaceSettings", async (importOriginal) => {
  const original = await importOriginal<typeof import("../records/workspaceSettings")>();
  return {
    ...original,
    normalizeWorkspaceSettings: (value: unknown) => {
      normalizations.count += 1;
      return original.normalizeWorkspaceSettings(value);
    },
  };
});
import { createWorkspaceSettingsFileStore, type WorkspaceSettingsFileStore } from "./workspaceSettingsFile";

const teamId = "team_eagles";

function storedSettings(extra: Record<string, unknown> = {}) {
  return {
    version: 1,
    updatedAt: "2024-01-01T00:00:00.000Z",
    localOrganizationId: "org_lincoln",
    organizations: [{ localOrganizationId: "org_lincoln", displayName: "Lincoln" }],
    teams: [{ localTeamId: teamId, localOrganizationId: "org_lincoln", displayName: "Eagles", sportProfileId: "football" }],
    seasons: [],
    ...extra,
  };
}

describe("ids and keys", () => {
  it.each([
    ["Team_Eagles Varsity!!", "team", "team_eagles-varsity"],
    ["eagles", "team", undefined],
    ["  ", "team", undefined],
    ["team_", "team", undefined],
    ["ORG_Lincoln", "org", "org_lincoln"],
  ] as const)("reads the stored id %j", (stored, prefix, expected) => {
    expect(localIdOf(stored, prefix)).toBe(expected);
  });

  it("derives ids from the 32-bit hash of the prefix and lower-cased parts", () => {
    expect(derivedLocalId("org", ["abc"])).toBe("org_11at4fl");
    expect(derivedLocalId("org", [" ABC ", "", undefined])).toBe("org_11at4fl");
  });

  it("gives one name key to the spellings of a school", () => {
    expect(new Set(["Lincoln", "Lincoln HS", "Lincoln High School", "lincoln h.s."].map(nameKey))).toEqual(new Set(["lincoln"]));
    expect(nameKey("A & M")).toBe("aandm");
  });
});

describe("normalizeWorkspaceSettings", () => {
  it("gives defaults for anything that is not an object, with a new organisation id each time", () => {
    const first = normalizeWorkspaceSettings("nonsense");
    const second = defaultWorkspaceSettings();
    expect(first).toMatchObject({
      version: 1,
      organizations: [],
      teams: [],
      seasons: [],
      globalPlaylists: [],
      workspace: {},
      defaults: { sportProfileId: "football" },
      library: { rememberLastImportFolder: true },
      onboarding: { quickStartSeen: false, showQuickStartOnStartup: false },
      export: {},
      advanced: {},
    });
    expect(first.localOrganizationId).toMatch(/^org_[0-9a-f-]{36}$/);
    expect(first.localOrganizationId).not.toBe(second.localOrganizationId);
  });

  it("merges seasons whose labels differ only by the kind of dash", () => {
    const settings = normalizeWorkspaceSettings(
      storedSettings({
        seasons: [
          { localSeasonId: "season_a", teamId, seasonLabel: "2024-25" },
          { localSeasonId: "season_b", teamId, seasonLabel: "2024–25", legacySeasonIds: ["season_c", "season_a"] },
          { localSeasonId: "season_a", teamId, seasonLabel: "2030" },
          { localSeasonId: "season_d", teamId: "team_gone", seasonLabel: "2024" },
          { teamId, seasonLabel: 2023 },
        ],
      }),
    );
    expect(settings.seasons).toEqual([
      { localSeasonId: "season_a", teamId, seasonLabel: "2024-25", legacySeasonIds: ["season_b", "season_c"] },
      { localSeasonId: derivedLocalId("season", [teamId, "2023"]), teamId, seasonLabel: "2023" },
    ]);
  });

  it("builds a team, an organisation and its current season from the import defaults", () => {
    const settings = normalizeWorkspaceSettings({ defaults: { teamName: " Eagles ", seasonLabel: "2024" } });
    expect(settings.organizations).toHaveLength(1);
    expect(settings.organizations[0]).toMatchObject({ displayName: "Local Organization", aliases: ["Local Organization"] });
    expect(settings.teams).toHaveLength(1);
    const team = settings.teams[0];
    expect(team).toMatchObject({
      localOrganizationId: settings.organizations[0].localOrganizationId,
      displayName: "Eagles",
      sportProfileId: "football",
      currentSeasonLabel: "2024",
    });
    expect(settings.seasons).toEqual([{ localSeasonId: team.currentSeasonId, teamId: team.localTeamId, seasonLabel: "2024" }]);
    expect(normalizeWorkspaceSettings(settings)).toEqual(settings);
    const named = normalizeWorkspaceSettings({ workspace: { organizationName: "Lincoln HS" }, defaults: { teamName: "Eagles" } });
    expect(named.organizations.map((organization) => organization.displayName)).toEqual(["Lincoln HS"]);
    expect(named.teams[0].aliases).toEqual(["Eagles", "Lincoln HS"]);
  });

  it("adds a missing organisation, drops an unknown active team and collapses texts but not paths", () => {
    const settings = normalizeWorkspaceSettings(
      storedSettings({
        activeTeamId: "team_nobody",
        teams: [{ localTeamId: teamId, localOrganizationId: "org_elsewhere", displayName: " Eagles   Varsity ", aliases: ["eagles varsity", "E"] }],
        library: { defaultLibraryRootPath: "  /media/Film  Library/ ", rememberLastImportFolder: "yes" },
        export: { customFfmpegPath: " /opt/ff  mpeg/ffmpeg ", preferredCsvExportType: "excel" },
        advanced: { anything: 1 },
      }),
    );
    expect(settings.organizations.map((organization) => organization.localOrganizationId)).toEqual(["org_lincoln", "org_elsewhere"]);
    expect(settings.organizations[1]).toMatchObject({ displayName: "Local Organization" });
    expect(settings.activeTeamId).toBeUndefined();
    expect(settings.localOrganizationId).toBe("org_lincoln");
    expect(settings.teams[0].displayName).toBe("Eagles Varsity");
    expect(settings.teams[0].aliases).toEqual(["Eagles Varsity", "E"]);
    expect(settings.library).toEqual({ rememberLastImportFolder: true, defaultLibraryRootPath: "/media/Film  Library/" });
    expect(settings.export).toEqual({ customFfmpegPath: "/opt/ff  mpeg/ffmpeg" });
    expect(settings.advanced).toEqual({});
  });

  it("gives for records it normalised before what it gives for their plain copies, and the records themselves", () => {
    const stored = storedSettings({
      organizations: [
        { localOrganizationId: "org_lincoln", displayName: " Lincoln ", aliases: ["LHS", "lincoln"] },
        { localOrganizationId: "org_central", displayName: "Central", archived: true },
      ],
      teams: [
        { localTeamId: teamId, localOrganizationId: "org_lincoln", displayName: "Eagles", sportProfileId: "football", level: "JV", currentSeasonLabel: "2024", role: "coach", permissionsVersion: 2 },
        { localTeamId: "team_hawks", localOrganizationId: "org_central", displayName: "Hawks", currentSeasonId: "season_h2", aliases: ["Hawks", "HK"] },
      ],
      seasons: [
        { localSeasonId: "season_e1", teamId, seasonLabel: "2023" },
        { localSeasonId: "season_e2", teamId, seasonLabel: "2024–25", legacySeasonIds: ["season_old"] },
        { localSeasonId: "season_h2", teamId: "team_hawks", seasonLabel: "2024" },
      ],
    });
    const read = normalizeWorkspaceSettings(stored);
    const [eagles, hawks] = read.teams;
    const edits: Array<[string, (settings: WorkspaceSettings) => unknown]> = [
      ["as read", (settings) => settings],
      ["a team removed, its seasons left", (settings) => ({ ...settings, teams: [hawks] })],
      ["a season label given again under another id", (settings) => ({ ...settings, seasons: [...settings.seasons, { localSeasonId: "season_e9", teamId, seasonLabel: "2023" }] })],
      ["the current season removed", (settings) => ({ ...settings, seasons: settings.seasons.filter((season) => season.teamId !== "team_hawks") })],
      ["an organisation removed", (settings) => ({ ...settings, organizations: settings.organizations.slice(0, 1) })],
      ["a team moved and renamed", (settings) => ({ ...settings, teams: [{ ...eagles, localOrganizationId: "org_central", displayName: " Falcons " }, hawks] })],
      ["the records twice", (settings) => ({ ...settings, teams: [...settings.teams, eagles], seasons: [...settings.seasons, ...settings.seasons] })],
    ];
    for (const [name, edit] of edits) {
      const edited = edit(read);
      expect({ name, settings: normalizeWorkspaceSettings(edited) }).toEqual({ name, settings: normalizeWorkspaceSettings(structuredClone(edited)) });
    }
    const again = normalizeWorkspaceSettings({ ...read, workspace: { workspaceName: "Edited" } });
    expect(again.organizations.every((organization, index) => organization === read.organizations[index])).toBe(true);
    expect(again.teams.every((team, index) => team === read.teams[index])).toBe(true);
    expect(again.seasons.every((season, index) => season === read.seasons[index])).toBe(true);
  });

  it("writes members in the file's order", () => {
    const settings = normalizeWorkspaceSettings(storedSettings({ activeTeamId: teamId, remoteProvider: "pellaro", remoteOrganizationId: "r1" }));
    expect(Object.keys(settings)).toEqual([
      "version",
      "updatedAt",
      "localOrganizationId",
      "remoteOrganizationId",
      "remoteProvider",
      "activeTeamId",
      "organizations",
      "teams",
      "seasons",
      "workspace",
      "globalPlaylists",
      "defaults",
      "library",
      "onboarding",
      "export",
      "advanced",
    ]);
  });
});

describe("applyWorkspaceSettingsPatch", () => {
  const current = normalizeWorkspaceSettings(
    storedSettings({ export: { customFfmpegPath: "/usr/bin/ffmpeg" }, defaults: { sportProfileId: "soccer", level: "JV" } }),
  );

  it.each([
    [{ export: { customFfmpegPath: null } }, (result: WorkspaceSettings) => expect(result.export.customFfmpegPath).toBeUndefined()],
    [{ export: { customFfmpegPath: "   " } }, (result: WorkspaceSettings) => expect(result.export.customFfmpegPath).toBe("/usr/bin/ffmpeg")],
    [{ export: { customFfmpegPath: " /opt/a  b/ffmpeg " } }, (result: WorkspaceSettings) => expect(result.export.customFfmpegPath).toBe("/opt/a  b/ffmpeg")],
    [{ defaults: { sportProfileId: null } }, (result: WorkspaceSettings) => expect(result.defaults).toEqual({ sportProfileId: "football", level: "JV" })],
    [{ defaults: { sportProfileId: "curling" } }, (result: WorkspaceSettings) => expect(result.defaults.sportProfileId).toBe("soccer")],
    [{ defaults: {} }, (result: WorkspaceSettings) => expect(result.defaults).toEqual(current.defaults)],
    [{ activeTeamId: teamId }, (result: WorkspaceSettings) => expect(result.activeTeamId).toBe(teamId)],
    [{ localOrganizationId: "not an id" }, (result: WorkspaceSettings) => expect(result.localOrganizationId).toBe("org_lincoln")],
  ])("applies %j", (patch, check) => {
    check(applyWorkspaceSettingsPatch(current, patch));
  });

  it("replaces lists and keeps the active team only while it still exists", () => {
    const withActive = applyWorkspaceSettingsPatch(current, { activeTeamId: teamId });
    const replaced = applyWorkspaceSettingsPatch(withActive, { teams: [{ localTeamId: "team_lions", displayName: "Lions" }] });
    expect(replaced.teams.map((team) => team.localTeamId)).toEqual(["team_lions"]);
    expect(replaced.teams[0].localOrganizationId).toBe("org_lincoln");
    expect(replaced.activeTeamId).toBeUndefined();
    expect(applyWorkspaceSettingsPatch(withActive, { activeTeamId: "team_nobody" }).activeTeamId).toBe(teamId);
  });

  it("leaves the FFmpeg path out of backups", () => {
    expect(workspaceSettingsForBackup(current).export).toEqual({});
    expect(current.export.customFfmpegPath).toBe("/usr/bin/ffmpeg");
  });
});

describe("settings file and write chain", () => {
  let fs: MemoryFs;
  let file: string;
  let store: WorkspaceSettingsFileStore;
  beforeEach(() => {
    fs = installMemoryFs();
    store = createWorkspaceSettingsFileStore(fs.fileSystem);
    file = fs.appPath("workspace-settings/settings.json");
  });
  afterEach(() => fs.uninstall());

  it("reads defaults without a warning when the file is missing, and with one when it is damaged", async () => {
    const missing = await store.readWorkspaceSettingsFile();
    expect(missing.warning).toBeUndefined();
    expect(missing.settings.teams).toEqual([]);
    fs.putFile(file, "{ nope");
    const damaged = await store.readWorkspaceSettingsFile();
    expect(damaged.warning).toBe("Could not load workspace settings");
    expect(damaged.settings.teams).toEqual([]);
    expect((await store.loadWorkspaceSettings()).version).toBe(1);
  });

  it("writes nothing when a change returns its input, and writes an equal copy", async () => {
    const same = await store.updateWorkspaceSettings((settings) => settings);
    expect(fs.fileText(file)).toBeUndefined();
    expect(same.version).toBe(1);
    const written = await store.updateWorkspaceSettings((settings) => ({ ...settings, advanced: {} }));
    const text = fs.fileText(file) ?? "";
    expect(text).toBe(JSON.stringify(written, null, 2));
    expect(text.endsWith("\n")).toBe(false);
  });

  it("drops stored advanced content on the next write", async () => {
    fs.putFile(file, JSON.stringify(storedSettings({ advanced: { secret: true } })));
    await store.updateWorkspaceSettings({ onboarding: { quickStartSeen: true } });
    const stored = JSON.parse(fs.fileText(file) ?? "");
    expect(stored.advanced).toEqual({});
    expect(stored.onboarding).toEqual({ quickStartSeen: true, showQuickStartOnStartup: false });
  });

  it("runs calls in order, each reading what the one before wrote, past a failing write", async () => {
    fs.putFile(file, JSON.stringify(storedSettings()));
    let failNext = false;
    fs.addFault((command) => {
      if (command !== "write_text_file" || !failNext) return undefined;
      failNext = false;
      return "No space left on device (os error 28)";
    });
    const calls = [
      store.updateWorkspaceSettings({ workspace: { workspaceName: "One" } }),
      store.updateWorkspaceSettings((settings) => {
        failNext = true;
        return { ...settings, workspace: { ...settings.workspace, defaultTeamName: "Lost" } };
      }),
      store.updateWorkspaceSettings((settings) => ({ ...settings, workspace: { ...settings.workspace, organizationName: `${settings.workspace.workspaceName} Two` } })),
    ];
    const results = await Promise.allSettled(calls);
    expect(results.map((result) => result.status)).toEqual(["fulfilled", "rejected", "fulfilled"]);
    expect((results[1] as PromiseRejectedResult).reason).toBe("No space left on device (os error 28)");
    expect(JSON.parse(fs.fileText(file) ?? "").workspace).toEqual({ workspaceName: "One", organizationName: "One Two" });
  });

  it("tells when every queued write is stored, also one queued while it waits and one that failed", async () => {
    fs.putFile(file, JSON.stringify(storedSettings()));
    let writes = 0;
    fs.addFault((command) => (command === "write_text_file" && (writes += 1) === 1 ? "Disk full (os error 28)" : undefined));
    const ended: string[] = [];
    void store.updateWorkspaceSettings({ workspace: { workspaceName: "Doomed" } }).catch(() => ended.push("failed"));
    const waiting = store.whenWritesSettled().then(() => ended.push("settled"));
    void store
      .updateWorkspaceSettings(async (settings) => {
        await new Promise((resolve) => setTimeout(resolve, 10));
        return { ...settings, workspace: { workspaceName: "Second" } };
      })
      .then(() => ended.push("second"));
    // Queued while the wait runs: the wait covers it too.
    await Promise.resolve();
    void store.updateWorkspaceSettings({ workspace: { workspaceName: "Third" } }).then(() => ended.push("third"));
    await waiting;
    expect(ended).toEqual(["failed", "second", "third", "settled"]);
    expect(JSON.parse(fs.fileText(file) ?? "").workspace).toEqual({ workspaceName: "Third" });
  });

  it("never replaces an unreadable file", async () => {
    fs.putFile(file, "{ damaged");
    await expect(store.updateWorkspaceSettings({ workspace: { workspaceName: "X" } })).rejects.toThrow("Could not load workspace settings");
    await expect(store.saveEditedWorkspaceSettings(defaultWorkspaceSettings())).rejects.toThrow("Could not load workspace settings");
    expect(fs.fileText(file)).toBe("{ damaged");
  });

  it("saves the dialog's copy but keeps stored playlists, new seasons and the FFmpeg path", async () => {
    fs.putFile(file, JSON.stringify(storedSettings({ seasons: [{ localSeasonId: "season_old", teamId, seasonLabel: "2023" }] })));
    const edited = await store.loadWorkspaceSettings();
    await store.updateWorkspaceSettings((settings) => ({
      ...settings,
      seasons: [...settings.seasons, { localSeasonId: "season_new", teamId, seasonLabel: "2025" }],
      globalPlaylists: [{ id: "p1", name: "Reds", items: [], createdAt: "", updatedAt: "" }],
    }));
    await store.updateWorkspaceSettings({ export: { customFfmpegPath: "/opt/ffmpeg" } });
    const saved = await store.saveEditedWorkspaceSettings({
      ...edited,
      workspace: { workspaceName: "Edited" },
      export: { customFfmpegPath: "/tmp/evil", preferredCsvExportType: "hudl" },
      globalPlaylists: [],
    });
    expect(saved.workspace.workspaceName).toBe("Edited");
    expect(saved.globalPlaylists.map((playlist) => playlist.id)).toEqual(["p1"]);
    expect(saved.seasons.map((season) => season.localSeasonId)).toEqual(["season_old", "season_new"]);
    expect(saved.export).toEqual({ preferredCsvExportType: "hudl", customFfmpegPath: "/opt/ffmpeg" });
  });

  it("normalises a dialog save once, reading the file it last wrote without normalising it again", async () => {
    const seasons = Array.from({ length: 30 }, (_, index) => ({ localSeasonId: `season_${index}`, teamId, seasonLabel: String(1990 + index) }));
    fs.putFile(file, JSON.stringify(storedSettings({ seasons })));
    const edited = await store.loadWorkspaceSettings();
    normalizations.count = 0;
    const saved = await store.saveEditedWorkspaceSettings({ ...edited, workspace: { workspaceName: "Edited" } });
    expect(normalizations.count).toBe(1);
    expect(JSON.parse(fs.fileText(file) ?? "")).toEqual(JSON.parse(JSON.stringify(saved)));
    // What was written is what normalising it gives (apart from the save time).
    expect({ ...normalizeWorkspaceSettings(JSON.parse(fs.fileText(file) ?? "")), updatedAt: "" }).toEqual({ ...saved, updatedAt: "" });

    normalizations.count = 0;
    await store.saveEditedWorkspaceSettings({ ...saved, workspace: { workspaceName: "Again" } });
    expect(normalizations.count).toBe(1);
  });

  it("makes the settings folder only when it is missing, also when it went away after the last read", async () => {
    const mkdirs = () => fs.log.filter((entry) => entry.command === "mkdir").length;
    await store.updateWorkspaceSettings({ workspace: { workspaceName: "First" } });
    expect(mkdirs()).toBe(1);
    await store.updateWorkspaceSettings({ workspace: { workspaceName: "Second" } });
    expect(mkdirs()).toBe(1);
    // The folder gone after the last write: the write fails, finds the folder missing, makes it and writes.
    fs.removeTree(fs.appPath("workspace-settings"));
    await store.updateWorkspaceSettings((settings) => ({ ...settings, workspace: { workspaceName: "Third" } }));
    expect(mkdirs()).toBe(2);
    expect(JSON.parse(fs.fileText(file) ?? "").workspace.workspaceName).toBe("Third");
    // Any other failure is told as it is, without a new folder.
    const removeFault = fs.addFault((command) => (command === "write_text_file" ? "No space left on device (os error 28)" : undefined));
    await expect(store.updateWorkspaceSettings({ workspace: { workspaceName: "Fourth" } })).rejects.toBe("No space left on device (os error 28)");
    removeFault();
    expect(mkdirs()).toBe(2);
  });

  it("reads the file's text again only when the file changed since the store last read or wrote it", async () => {
    const reads = () => fs.log.filter((entry) => entry.command === "read_text_file").length;
    fs.putFile(file, JSON.stringify(storedSettings()));
    const first = await store.loadWorkspaceSettings();
    expect(reads()).toBe(1);
    // Unchanged: the very settings again, the text not moved.
    expect(await store.loadWorkspaceSettings()).toBe(first);
    const written = await store.saveEditedWorkspaceSettings({ ...first, workspace: { workspaceName: "Edited" } });
    expect(reads()).toBe(1);
    expect(await store.loadWorkspaceSettings()).toBe(written);
    expect(reads()).toBe(1);

    // The same text put back by someone else: read, but not normalised again.
    fs.putFile(file, fs.fileText(file) ?? "");
    normalizations.count = 0;
    expect(await store.loadWorkspaceSettings()).toBe(written);
    expect([reads(), normalizations.count]).toEqual([2, 0]);

    // Told apart by nothing the store can see: a failing stat reads the file.
    const removeFault = fs.addFault((command) => (command === "stat" ? "Permission denied (os error 13)" : undefined));
    fs.putFile(file, JSON.stringify(storedSettings({ workspace: { workspaceName: "Elsewhere" } })));
    expect((await store.loadWorkspaceSettings()).workspace.workspaceName).toBe("Elsewhere");
    expect(reads()).toBe(3);
    removeFault();

    fs.putFile(file, "{ damaged");
    expect((await store.readWorkspaceSettingsFile()).warning).toBe("Could not load workspace settings");
  });

  it("reads a file changed by someone else afresh", async () => {
    fs.putFile(file, JSON.stringify(storedSettings()));
    const edited = await store.loadWorkspaceSettings();
    fs.putFile(file, JSON.stringify(storedSettings({ globalPlaylists: [{ id: "p9", name: "Added elsewhere", items: [], createdAt: "", updatedAt: "" }] })));
    const saved = await store.saveEditedWorkspaceSettings({ ...edited, workspace: { workspaceName: "Edited" } });
    expect(saved.globalPlaylists.map((playlist) => playlist.id)).toEqual(["p9"]);
    expect(saved.workspace.workspaceName).toBe("Edited");
  });
});
