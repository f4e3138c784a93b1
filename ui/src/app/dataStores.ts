// The workspace settings file with its one write chain, and season reconciliation over it and the
// game data files. Their code (the workspace's records, their normalising and the team inference)
// loads after the first paint, with their first use (see deferredStore.ts).
import type { GameDataStore } from "../data/gameDataStore";
import { createSeasonReconciliation } from "../data/seasonReconciliation";
import { createWorkspaceSettingsFileStore } from "../data/workspaceSettingsFile";
import { shellFileSystem } from "../shell/shellPorts";

export function createDataStores(gameData: GameDataStore) {
  const settingsFile = createWorkspaceSettingsFileStore(shellFileSystem);
  const seasons = createSeasonReconciliation({ gameData, settingsFile });
  return { settingsFile, seasons };
}

export type DataStores = ReturnType<typeof createDataStores>;
