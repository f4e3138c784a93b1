// The film dialogs, fetched ahead after the first paint, open without showing their fallback
// first: a fallback shown even for a moment makes React hold the dialog back afterwards.
import { render, screen } from "@testing-library/react";
import { Suspense } from "react";
import { describe, expect, it } from "vitest";
import { AddGamesReviewDialog, loadFilmDialogs } from "./lazyViews";

describe("film dialogs loaded ahead", () => {
  it("draw the Add Game(s) review in its first render, the fallback never shown", async () => {
    await loadFilmDialogs();
    render(
      <Suspense fallback={<p>Loading dialog</p>}>
        <AddGamesReviewDialog
          isOpen
          candidates={[]}
          recentGames={[]}
          gameMetadataByPath={new Map()}
          actionMessage={null}
          onClose={() => undefined}
        />
      </Suspense>,
    );
    expect(screen.queryByText("Loading dialog")).toBeNull();
    expect(screen.getByText("Add Game(s) Review")).toBeInTheDocument();
  });
});
