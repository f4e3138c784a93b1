import { describe, expect, it } from "vitest";
import {
  cleanTeamText,
  compareSeasonLabels,
  contentTypeFallback,
  contentTypeLabel,
  detectMetadataFromPath,
  isGameLikeCategory,
  matchupTitle,
  resolveMatchupOpponent,
  seasonLabelForDate,
  seasonLabelOptions,
  sportSeasonLabel,
} from "./detection";

describe("detectMetadataFromPath", () => {
  it.each([
    [
      "a dated home game under a year folder",
      "D:\\Zizi\\2024\\2024-09-06 vs Central",
      ["2024"],
      { displayName: "2024-09-06 vs Central", seasonLabel: "2024", gameDate: "2024-09-06", opponent: "Central", homeAwayNeutral: "home", ziziCategory: "game" },
    ],
    [
      "an away game under a sport-and-year folder",
      "D:\\Zizi\\Football 2024\\Game 3 @ Central HS",
      [],
      { displayName: "Game 3 @ Central HS", sportProfileId: "football", seasonLabel: "2024", opponent: "Central", homeAwayNeutral: "away", ziziCategory: "game" },
    ],
    [
      "a basketball season folder, no opponent",
      "D:\\Hoops\\2023-24\\Game 2",
      ["2023-24"],
      { displayName: "Game 2", sportProfileId: "basketball", seasonLabel: "2023-24", homeAwayNeutral: "unknown", ziziCategory: "unknown" },
    ],
    [
      "a full date without a season above it reads the season from the date (generic)",
      "/film/2024-09-06 vs Central",
      [],
      { displayName: "2024-09-06 vs Central", seasonLabel: "2024", gameDate: "2024-09-06", opponent: "Central", homeAwayNeutral: "home", ziziCategory: "game" },
    ],
    [
      "a full date under a basketball folder reads a basketball season",
      "/film/Hoops/2024-09-06 vs Central",
      ["Hoops"],
      { displayName: "2024-09-06 vs Central", sportProfileId: "basketball", seasonLabel: "2024-25", gameDate: "2024-09-06", opponent: "Central", homeAwayNeutral: "home", ziziCategory: "game" },
    ],
    [
      "a year in the library root's name wins over the season folder",
      "D:\\Zizi 2019 archive\\2024\\Game 1",
      ["2024"],
      { displayName: "Game 1", seasonLabel: "2019", homeAwayNeutral: "unknown", ziziCategory: "unknown" },
    ],
    [
      "an impossible date gives no date and no date season",
      "/film/2024-02-30 vs North",
      [],
      { displayName: "2024-02-30 vs North", opponent: "North", homeAwayNeutral: "home", ziziCategory: "game" },
    ],
    [
      "'at' is read before 'vs', neutral replaces the side, level and accents",
      "/Fútbol/JV/Game 1 vs Central at Eastside (Neutral)",
      ["Fútbol", "JV"],
      { displayName: "Game 1 vs Central at Eastside (Neutral)", sportProfileId: "soccer", opponent: "Eastside", level: "JV", homeAwayNeutral: "neutral", ziziCategory: "game" },
    ],
    [
      "whitespace of the display name is collapsed, 'vs.' is read",
      "/v/Week  3   vs. Lincoln",
      [],
      { displayName: "Week 3 vs. Lincoln", opponent: "Lincoln", homeAwayNeutral: "home", ziziCategory: "game" },
    ],
  ])("%s", (_, path, parents, expected) => {
    expect(detectMetadataFromPath(path, parents)).toEqual(expected);
  });

  it.each([
    ["2024-2025", "2024-25"],
    ["2024_25", "2024-25"],
    ["2024 / 25", "2024-25"],
    ["Season 2019-2020", "2019-20"],
    ["2099 - 00 Season", "2099-00"],
    ["Varsity 2022 Football", "2022"],
  ])("reads the season folder %s as %s", (folder, season) => {
    // The parent segment as the library gives it; a "/" inside it is not split.
    expect(detectMetadataFromPath("/film/Game 1", [folder]).seasonLabel).toBe(season);
  });

  it.each([
    [["Junior Varsity"], "JV"],
    [["Varsity Zizi"], "Varsity"],
    [["Varsity JV"], "Varsity"],
    [["Frosh"], "Freshman"],
    [["CTeam"], "C Team"],
    [["B Team 2024"], "B Team"],
  ])("reads the level from %j as %s", (parents, level) => {
    expect(detectMetadataFromPath(`/film/${parents.join("/")}/Game`, parents).level).toBe(level);
  });

  // The level names as first written, with a lookbehind for "junior varsity": detection must read
  // every one of these names the same way.
  const lookbehindLevels: ReadonlyArray<readonly [string, RegExp]> = [
    ["Varsity", /(?<!\bjunior )\bvarsity\b/i],
    ["JV", /\bjv\b|\bjunior varsity\b/i],
    ["Freshman", /\bfreshman\b|\bfrosh\b/i],
    ["C Team", /\bc\s*team\b/i],
    ["B Team", /\bb\s*team\b/i],
  ];
  const lookbehindLevel = (name: string) => lookbehindLevels.find(([, pattern]) => pattern.test(name))?.[0];
  it.each([
    ["Varsity", "Varsity"],
    ["varsity", "Varsity"],
    ["VARSITY Football", "Varsity"],
    ["Junior Varsity", "JV"],
    ["JUNIOR VARSITY", "JV"],
    ["junior varsity vs Central", "JV"],
    ["Junior  Varsity", "Varsity"],
    ["Junior-Varsity", "Varsity"],
    ["XJunior Varsity", "Varsity"],
    ["Junior Varsity and Varsity", "Varsity"],
    ["Varsity and Junior Varsity", "Varsity"],
    ["Junior Junior Varsity", "JV"],
    ["Junior Varsity Junior Varsity", "JV"],
    ["Junior Varsityx", undefined],
    ["Varsitys", undefined],
    ["Prevarsity", undefined],
    ["Junior", undefined],
    ["Junior Varsity_2", undefined],
    ["Junior Varsity-2", "JV"],
    ["Junior\tVarsity", "Varsity"],
    ["Júnior Varsity", "Varsity"],
    ["Game 1 vs Central", undefined],
    ["Frosh Varsity", "Varsity"],
    ["B Team Junior Varsity", "JV"],
  ])("reads the level of %j as %s, as the lookbehind pattern did", (name, level) => {
    expect(lookbehindLevel(name)).toBe(level);
    expect(detectMetadataFromPath(`/film/${name}`).level).toBe(level);
    expect(detectMetadataFromPath("/film/Game", [name]).level).toBe(level);
  });

  it("reads a folder name the same when other games' paths came before (names are remembered per folder)", () => {
    const paths: Array<readonly [string, string[]]> = [
      ["/lib/Fútbol/2024-25/Junior Varsity/1 vs Central", ["Fútbol", "2024-25", "Junior Varsity"]],
      ["/lib/Fútbol/2024-25/Varsity/2 @ Eastside", ["Fútbol", "2024-25", "Varsity"]],
      ["/lib/Hoops/2023/Game 2023-11-02 vs West", ["Hoops", "2023"]],
      ["/lib/Volley/Clinic Day/Jane Doe", ["Volley", "Clinic Day"]],
      ["/lib/2022-13-40 Bad Date/Frosh Practice", ["2022-13-40 Bad Date"]],
      ["/lib/Chalk/Talk/Tuesday", ["Chalk", "Talk"]],
    ];
    const alone = paths.map(([path, parents]) => detectMetadataFromPath(path, parents));
    const again = [...paths].reverse().map(([path, parents]) => detectMetadataFromPath(path, parents)).reverse();
    expect(again).toEqual(alone);
    expect(alone.map((detected) => [detected.sportProfileId, detected.seasonLabel, detected.level, detected.gameDate, detected.ziziCategory])).toEqual([
      ["soccer", "2024-25", "JV", undefined, "game"],
      ["soccer", "2024-25", "Varsity", undefined, "game"],
      ["basketball", "2023", undefined, "2023-11-02", "game"],
      ["volleyball", undefined, undefined, undefined, "clinic"],
      [undefined, undefined, "Freshman", undefined, "practice"],
      [undefined, undefined, undefined, undefined, "clinic"],
    ]);
  });

  it("takes sports in table order whatever the path order", () => {
    expect(detectMetadataFromPath("/Volleyball/Football/Game", ["Volleyball", "Football"]).sportProfileId).toBe("football");
  });

  it.each([
    ["Clips", [], "unknown"],
    ["John Smith", [], "other"],
    ["John Smith", ["Clinics"], "clinic"],
    ["Offense Install", [], "cutup"],
    ["7v7 vs North (neutral)", [], "practice"],
    ["Spring Slides", [], "presentation"],
    ["Fall Scrimmage vs West", [], "scrimmage"],
    ["Install Day", [], "clinic"],
    ["Tuesday", ["Install Meeting"], "clinic"],
    ["Tuesday", ["Practice"], "practice"],
    ["Tuesday", ["Scout"], "cutup"],
    ["Tuesday", ["Offense"], "unknown"],
    ["Tuesday", ["Power Point"], "presentation"],
  ])("the folder %s under %j is %s", (name, parents, category) => {
    expect(detectMetadataFromPath(`/f/${[...parents, name].join("/")}`, parents).ziziCategory).toBe(category);
  });

  it("reads the matchup of a practice folder with its neutral side", () => {
    const detected = detectMetadataFromPath("/f/7v7 vs North (neutral)");
    expect(detected).toMatchObject({ opponent: "North", homeAwayNeutral: "neutral", ziziCategory: "practice" });
  });
});

describe("cleanTeamText", () => {
  it.each([
    ["Game 3 - Central High School (Home)", "Central"],
    ["12_Central H.S.", "Central"],
    ["Game 2_Central", "Central"],
    ["3 - Central", "Central"],
    ["St. Mary's", "St"],
    ["North [scout] film", "North"],
    ["  - Eastside  Clips -", "Eastside"],
  ])("%s cleans to %s", (text, cleaned) => {
    expect(cleanTeamText(text)).toBe(cleaned);
  });
});

describe("matchupTitle", () => {
  it.each([
    [{ opponent: " Central HS ", homeAwayNeutral: "away" }, "@ Central"],
    [{ opponent: "Central", homeAwayNeutral: "neutral" }, "vs Central"],
    [{ opponent: "Central" }, "vs Central"],
    [{ opponent: "Game" }, undefined],
    [{}, undefined],
  ])("%j gives %s", (details, title) => {
    expect(matchupTitle(details)).toBe(title);
  });
});

describe("resolveMatchupOpponent", () => {
  const details = { displayName: "Eastside vs Central", opponent: "Central", homeAwayNeutral: "home", parentEventKey: "k", parentEventTitle: "vs Central" };
  it.each([
    ["the left side is our team", "Eastside High School", undefined, { opponent: "Central", homeAwayNeutral: "home" }],
    ["the right side is our team", "Central", undefined, { opponent: "Eastside", homeAwayNeutral: "away", parentEventTitle: "@ Eastside" }],
    ["our team by its initials", "East Side", undefined, { opponent: "Central", homeAwayNeutral: "home" }],
    ["our team through the organization", undefined, "Central Schools", { opponent: "Central", homeAwayNeutral: "home", parentEventKey: "k" }],
  ])("%s", (_, team, organization, expected) => {
    expect(resolveMatchupOpponent(details, "Eastside vs Central", team, organization)).toMatchObject(expected);
  });

  it("leaves the sides alone for another team and only cleans the opponent", () => {
    const result = resolveMatchupOpponent({ ...details, opponent: "Central HS" }, "Eastside vs Central", "Northview");
    expect(result).toEqual({ ...details, opponent: "Central", parentEventTitle: "vs Central" });
  });

  it.each([
    ["at, our team on the left", "Eastside at Central", "away"],
    ["@, our team on the left", "Eastside @ Central", "away"],
    ["versus, our team on the left", "Eastside versus Central", "home"],
    ["v, our team on the right", "Central v Eastside", "away"],
    ["neutral site", "Eastside vs Central neutral", "neutral"],
  ])("%s", (_, folder, side) => {
    const result = resolveMatchupOpponent({ displayName: folder }, folder, "Eastside");
    expect(result).toMatchObject({ opponent: "Central", homeAwayNeutral: side });
    expect(result).not.toHaveProperty("parentEventKey");
  });

  it("keeps a typed event title and replaces one that followed the matchup", () => {
    const typed = resolveMatchupOpponent({ ...details, parentEventTitle: "Homecoming" }, "Eastside vs Central", "Central");
    expect(typed.parentEventTitle).toBe("Homecoming");
    const ourTeamTitle = resolveMatchupOpponent({ ...details, parentEventTitle: "vs Central" }, "Eastside vs Central", "Central");
    expect(ourTeamTitle.parentEventTitle).toBe("@ Eastside");
    const folderTitle = resolveMatchupOpponent({ ...details, parentEventTitle: "Eastside vs Central (film)" }, "Eastside vs Central", "Central");
    expect(folderTitle.parentEventTitle).toBe("@ Eastside");
  });

  it("returns a copy and never changes the details given", () => {
    const given = { ...details };
    const result = resolveMatchupOpponent(given, "Eastside vs Central", "Central");
    expect(given).toEqual(details);
    expect(result).not.toBe(given);
  });
});

describe("seasons", () => {
  it.each([
    ["basketball", "2024-06-30", "2023-24"],
    ["basketball", "2024-07-01", "2024-25"],
    ["basketball", "2099-09-01", "2099-00"],
    ["football", "2024-01-05", "2024"],
    ["generic", "1899-12-31", undefined],
    ["generic", "2024-13-01", undefined],
    ["generic", "2023-02-29", undefined],
    ["generic", "2024-02-29", "2024"],
    ["generic", " 2024-02-01", undefined],
  ])("seasonLabelForDate(%s, %s) is %s", (sport, date, label) => {
    expect(seasonLabelForDate(sport, date)).toBe(label);
  });

  it("labels the season of a day for the sport", () => {
    expect(sportSeasonLabel("basketball", new Date(2024, 2, 1))).toBe("2023-24");
    expect(sportSeasonLabel("soccer", new Date(2024, 2, 1))).toBe("2024");
    expect(sportSeasonLabel(undefined, new Date(2030, 11, 31))).toBe("2030");
  });

  it.each([
    ["football", new Date(2024, 2, 1), [], ["2025", "2024", "2023", "2022", "2021", "2020", "2019", "2018", "2017", "2016"]],
    ["basketball", new Date(2024, 8, 1), [], ["2025-26", "2024-25", "2023-24", "2022-23", "2021-22", "2020-21", "2019-20", "2018-19", "2017-18", "2016-17"]],
    ["football", new Date(2024, 2, 1), ["2024-25", " ", "2024", "Spring"], ["2025", "2024-25", "2024", "2023", "2022", "2021", "2020", "2019", "2018", "2017", "2016", "Spring"]],
  ])("seasonLabelOptions for %s", (sport, date, extraSeasons, labels) => {
    expect(seasonLabelOptions(sport, { date, extraSeasons })).toEqual(labels);
  });

  it("starts basketball options at the season of the day", () => {
    const labels = seasonLabelOptions("basketball", { date: new Date(2024, 5, 30) });
    expect(labels[0]).toBe("2024-25");
    expect(labels[labels.length - 1]).toBe("2015-16");
  });

  it("sorts later years first, year labels before others, the rest descending", () => {
    expect(["Spring", "2023", "2024", "2024-25", "Archive", "1999"].sort(compareSeasonLabels)).toEqual([
      "2024-25",
      "2024",
      "2023",
      "1999",
      "Spring",
      "Archive",
    ]);
  });
});

describe("content types", () => {
  it("labels and game-likeness", () => {
    expect(contentTypeLabel("cutup")).toBe("Cutup / Scout");
    expect(contentTypeLabel(undefined)).toBe("Unknown");
    expect(["game", "scrimmage", "practice", "clinic", "unknown", undefined].map(isGameLikeCategory)).toEqual([
      true,
      true,
      true,
      false,
      false,
      false,
    ]);
  });

  const clips = (count: number) => Array.from({ length: count }, (_, index) => ({ clipNumber: index + 1 }));
  it.each([
    ["a numbered game with one clip", "Game 4", clips(1), [], "game"],
    ["a leading game number", "3 Central", clips(1), [], "game"],
    ["many clips and a breakdown", "Eagles Week Four", clips(8), [{}], "game"],
    ["generic media name", "Clips", clips(20), [{}], "unknown"],
    ["two-word proper name", "John Smith", clips(20), [{}], "unknown"],
    ["clips without breakdown", "Eagles Week Four", clips(20), [], "unknown"],
    ["source videos only", "Game 4", [{}], [], "unknown"],
  ])("contentTypeFallback: %s", (_, name, videos, breakdowns, expected) => {
    expect(contentTypeFallback("unknown", name, videos, breakdowns)).toBe(expected);
  });

  it("keeps any type other than unknown", () => {
    expect(contentTypeFallback("practice", "Game 4", clips(3), [])).toBe("practice");
  });
});
