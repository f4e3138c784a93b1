// The library sidebar's own view state: which sections are open, the season choice, the team
// view, the sport filter and the tree groups opened or closed by hand (the last two kept in
// local storage), and the section a rail button asked for.
import { useEffect, useRef, useState } from "react";
import { samePath } from "../primitives/paths";
import {
  readGroupCollapsePrefs,
  readSportFilter,
  toggleGroupCollapse,
  writeGroupCollapsePrefs,
  writeSportFilter,
  type LibraryGroupCollapsePrefs,
} from "./libraryState";

export type RailSection = "favorites" | "playlists";

export interface SidebarViewInputs {
  activeTeamId?: string;
  currentGamePath: string;
  isSidebarCollapsed: boolean;
}

export function useSidebarView({ activeTeamId, currentGamePath, isSidebarCollapsed }: SidebarViewInputs) {
  const [isFavoritesOpen, setIsFavoritesOpen] = useState(true);
  const [isPlaylistsOpen, setIsPlaylistsOpen] = useState(true);
  const [isRecentOpen, setIsRecentOpen] = useState(false);
  // Null: the season follows the open game (or the team's); "": all seasons.
  const [seasonChoice, setSeasonChoice] = useState<string | null>(null);
  const [teamView, setTeamView] = useState<string>(activeTeamId ? "active" : "all");
  const [sportFilter, setSportFilter] = useState<string>(readSportFilter);
  const [groupPrefs, setGroupPrefs] = useState<LibraryGroupCollapsePrefs>(readGroupCollapsePrefs);
  const [pendingSection, setPendingSection] = useState<RailSection | null>(null);
  const favoritesHeadingRef = useRef<HTMLButtonElement>(null);
  const playlistsHeadingRef = useRef<HTMLButtonElement>(null);

  // A new active team shows its film and picks its season anew.
  const previousActiveTeam = useRef(activeTeamId);
  useEffect(() => {
    if (previousActiveTeam.current === activeTeamId) return;
    previousActiveTeam.current = activeTeamId;
    setTeamView(activeTeamId ? "active" : "all");
    setSeasonChoice(null);
  }, [activeTeamId]);

  // Opening another game picks its season, unless the user chose all seasons.
  const previousGame = useRef(currentGamePath);
  useEffect(() => {
    if (samePath(previousGame.current, currentGamePath)) return;
    previousGame.current = currentGamePath;
    setSeasonChoice((choice) => (choice === "" ? choice : null));
  }, [currentGamePath]);

  // A rail button asked for a section: open it, bring its heading into view and focus it.
  useEffect(() => {
    if (isSidebarCollapsed || pendingSection === null) return;
    const heading = pendingSection === "favorites" ? favoritesHeadingRef.current : playlistsHeadingRef.current;
    if (pendingSection === "favorites") setIsFavoritesOpen(true);
    else setIsPlaylistsOpen(true);
    heading?.scrollIntoView?.({ block: "nearest" });
    heading?.focus({ preventScroll: true });
    setPendingSection(null);
  }, [isSidebarCollapsed, pendingSection]);

  // A tree group opened or closed by hand is stored at once.
  const toggleGroup = (key: string, collapsed: boolean) => {
    const next = toggleGroupCollapse(groupPrefs, key, collapsed);
    setGroupPrefs(next);
    writeGroupCollapsePrefs(next);
  };

  return {
    isFavoritesOpen,
    toggleFavorites: () => setIsFavoritesOpen((open) => !open),
    isPlaylistsOpen,
    togglePlaylists: () => setIsPlaylistsOpen((open) => !open),
    isRecentOpen,
    toggleRecent: () => setIsRecentOpen((open) => !open),
    favoritesHeadingRef,
    playlistsHeadingRef,
    /** Opens and focuses a section once the sidebar is expanded. */
    requestSection: setPendingSection,
    seasonChoice,
    chooseSeason: setSeasonChoice,
    teamView,
    /** A team view of its own picks its season anew. */
    chooseTeamView: (view: string) => {
      setTeamView(view);
      setSeasonChoice(null);
    },
    sportFilter,
    /** A validated sport filter, kept and stored at once. */
    chooseSportFilter: (filter: string) => {
      setSportFilter(filter);
      writeSportFilter(filter);
    },
    groupPrefs,
    toggleGroup,
  };
}
