// The Add Game(s) flow and the Edit Zizi Details flow as the root component uses them. Their code
// (card detection, the details form, the team matching) loads when a flow is first asked for, so
// the first paint does not carry it; until then both flows read as closed. Their states are read
// through useSyncExternalStore, and the root's own state (settings, sidebar summaries) is reached
// through the latest callbacks.
import { useRef, useState, useSyncExternalStore } from "react";
import type { ZiziDetailsFilm, ZiziDetailsForm } from "../add-games/ziziDetailsForm";
import type { ZiziDetailsState } from "../add-games/ziziDetailsFlow";
import type { AddGameCard } from "../add-games/cards";
import type { AddGamesReviewState } from "../library/addGamesFlow";
import { createSubscribers } from "../primitives/subscribers";
import type { AddGamesFlowsOptions, FilmFlows } from "./filmFlows";
import { loadFilmFlows } from "./lazyViews";
import type { AppServices } from "./services";

/** What the root component calls of the Add Game(s) flow. */
export interface AddGamesActions {
  startAddGames(): Promise<void>;
  closeAddGamesReview(): void;
  addReadyGames(readyCards: AddGameCard[], allCards: AddGameCard[]): Promise<void>;
}

/** What the root component calls of the Edit Zizi Details flow. */
export interface ZiziDetailsActions {
  openZiziDetails(film: ZiziDetailsFilm): void;
  closeZiziDetails(): void;
  saveZiziDetails(form: ZiziDetailsForm): Promise<void>;
}

const closedReview: AddGamesReviewState = { isOpen: false, pickedFolder: "", cards: [], notice: null, isAdding: false };
const closedDetails: ZiziDetailsState = { film: null, isSaving: false, message: null };

interface DeferredFilmFlows {
  addGames: AddGamesActions;
  ziziDetails: ZiziDetailsActions;
  subscribe(callback: () => void): () => void;
  reviewSnapshot(): AddGamesReviewState;
  detailsSnapshot(): ZiziDetailsState;
}

/**
 * The flows behind their first use: every action waits for the code, then runs in call order.
 * A failed load is not kept, so the next action tries again.
 */
function deferredFilmFlows(load: () => Promise<FilmFlows>): DeferredFilmFlows {
  const subscribers = createSubscribers();
  let loaded: FilmFlows | null = null;
  let loading: Promise<FilmFlows> | null = null;
  const flows = () => {
    loading ??= load().then(
      (made) => {
        loaded = made;
        made.addGames.subscribe(subscribers.notify);
        made.ziziDetails.subscribe(subscribers.notify);
        return made;
      },
      (error: unknown) => {
        loading = null;
        throw error;
      },
    );
    return loading;
  };
  const run = (action: (made: FilmFlows) => unknown) => {
    if (loaded) action(loaded);
    else void flows().then(action, (error: unknown) => console.warn("Add Game(s) could not load", error));
  };
  return {
    addGames: {
      startAddGames: async () => (await flows()).addGames.startAddGames(),
      closeAddGamesReview: () => run((made) => made.addGames.closeAddGamesReview()),
      addReadyGames: async (ready, all) => (await flows()).addGames.addReadyGames(ready, all),
    },
    ziziDetails: {
      openZiziDetails: (film) => run((made) => made.ziziDetails.openZiziDetails(film)),
      closeZiziDetails: () => run((made) => made.ziziDetails.closeZiziDetails()),
      saveZiziDetails: async (form) => (await flows()).ziziDetails.saveZiziDetails(form),
    },
    subscribe: subscribers.subscribe,
    reviewSnapshot: () => loaded?.addGames.getSnapshot() ?? closedReview,
    detailsSnapshot: () => loaded?.ziziDetails.getSnapshot() ?? closedDetails,
  };
}

export function useAddGamesFlows(services: AppServices, options: AddGamesFlowsOptions) {
  const latest = useRef(options);
  latest.current = options;
  const [flows] = useState(() =>
    deferredFilmFlows(async () => (await loadFilmFlows()).createFilmFlows(services, () => latest.current)),
  );
  const addGamesReview = useSyncExternalStore(flows.subscribe, flows.reviewSnapshot);
  const ziziDetailsState = useSyncExternalStore(flows.subscribe, flows.detailsSnapshot);
  return { addGames: flows.addGames, ziziDetails: flows.ziziDetails, addGamesReview, ziziDetailsState };
}
