// The Add Game(s) Review: one card per proposed film folder, where the user corrects the guessed
// details, chooses a breakdown, marks cards Ready or excludes them and hands the ready cards to
// the root component's add handler. The dialog writes no file; it only remembers the last-used
// seasons.
import { memo, useCallback, useEffect, useId, useMemo, useRef, useState } from "react";
import { sportProfileFor } from "../breakdown/sportProfiles";
import { Button } from "../primitives/Button";
import { Dialog } from "../primitives/Dialog";
import { FeedbackNotice, type FeedbackTone } from "../primitives/FeedbackNotice";
import { normalizePath } from "../primitives/paths";
import type { StatusMessage } from "../records/statusMessage";
import type { AddGameCard } from "./cards";
import { isReadyForAdding, readyBlocker } from "./cardReadiness";
import {
  lastUsedSeasonForCard,
  loadLastUsedSeasons,
  prepareCardForReview,
  rememberCardSeasons,
  type LastUsedSeasons,
} from "./cardSeasons";
import { CardFieldGrid } from "./AddGameCardFields";
import { contentTypeLabel, isGameLikeCategory, matchupTitle } from "./detection";
import { chooseBreakdown, excludeCard, includeCard, setMarkReady, type SeasonEdit } from "./reviewEdits";
import "./addGamesReview.css";

export const defaultReviewFooterNote = "Review detected film folders before adding. Source files stay where they are.";

export interface AddGamesReviewDialogProps {
  isOpen: boolean;
  candidates: readonly AddGameCard[];
  existingGamePaths?: readonly string[];
  existingLibraryRoots?: readonly string[];
  actionMessage: StatusMessage | null;
  footerNote?: string;
  /** True while an add runs: the add button is disabled. */
  isAdding?: boolean;
  onClose(): void;
  onAddReadyGames?(readyCards: AddGameCard[], allCards: AddGameCard[]): void;
}

type BadgeTone = "info" | "success" | "warning" | "error" | "muted";

/** A badge of a card's summary; a plain element, not a component, as a card draws three or four. */
function badge(tone: BadgeTone, text: string) {
  return <span className={`add-game-badge ${tone}`}>{text}</span>;
}

/** True when a folder with the comparison key `pathKey` lies inside one of the roots (given by their keys). */
function insideAnyRoot(rootKeys: readonly string[], pathKey: string): boolean {
  return rootKeys.some((rootKey) => rootKey !== "" && pathKey.startsWith(`${rootKey}/`));
}

const noPaths: readonly string[] = [];

function breakdownText(card: AddGameCard): string {
  if (card.portableMetadata !== undefined) return "Package breakdown";
  const count = card.breakdownFiles.length;
  if (count === 0) return "No breakdown";
  if (count === 1) return "1 breakdown";
  return card.selectedBreakdownFilePath ? `${count} breakdowns - 1 selected` : `${count} breakdowns - choose one`;
}

function statusBadge(card: AddGameCard): { text: string; tone: BadgeTone } {
  const excluded = card.isExcluded || card.status === "excluded";
  const noVideo = card.videoFiles.length === 0;
  const text = excluded
    ? "Excluded"
    : noVideo
      ? "Invalid"
      : card.status === "needsReview"
        ? "Needs Review"
        : card.isReady
          ? "Ready"
          : "Needs Review";
  const tone: BadgeTone = excluded
    ? "muted"
    : noVideo || card.status === "invalid"
      ? "error"
      : card.status === "ready" && card.isReady
        ? "success"
        : "warning";
  return { text, tone };
}

function fileBadge(card: AddGameCard): { text: string; tone: BadgeTone } {
  if (card.videoFiles.length === 0) return { text: "No Videos Found", tone: "error" };
  if (card.portableMetadata !== undefined) return { text: "Velic Zizi Package", tone: "success" };
  if (card.breakdownFiles.length === 0) return { text: "Video Only", tone: "info" };
  if (card.breakdownFiles.length === 1) return { text: "Breakdown Found", tone: "success" };
  return { text: "Multiple Breakdowns", tone: "warning" };
}

function readinessNote(card: AddGameCard, alreadyAdded: boolean): string {
  const blocker = readyBlocker(card);
  const category = card.detectedMetadata.ziziCategory;
  if (card.isExcluded || card.status === "excluded") return "Excluded. It will not be added.";
  if (blocker) return blocker;
  if (alreadyAdded) {
    return card.isReady
      ? "Ready to reconnect or update saved metadata."
      : "Saved metadata found. Mark Ready to reconnect or update this film.";
  }
  if (card.isReady) return "Ready to add.";
  if (card.mediaKind === "mixed") {
    return "Mixed clipped and long video. Mark Ready if these supported videos are the film you want to review.";
  }
  if (category === undefined || category === "unknown") return "Content Type is unknown. Mark Ready if these are supported videos.";
  if (isGameLikeCategory(category)) return "Review the fields, then mark Ready.";
  return `Recognized as ${contentTypeLabel(category)} film. This can be added as reviewable film.`;
}

function sourceVideosText(card: AddGameCard): string {
  const count = card.videoFiles.length;
  if (count === 0) return "No source videos detected in this folder.";
  const names = card.videoFiles.slice(0, 5).map((video) => video.name).join(", ");
  const more = count > 5 ? ` and ${count - 5} more` : "";
  return `${count} source video${count === 1 ? "" : "s"}: ${names}${more}.`;
}

interface CardViewProps {
  card: AddGameCard;
  isExpanded: boolean;
  isAlreadyAdded: boolean;
  isInLibraryRoot: boolean;
  isCustomSeason: boolean;
  /** The remembered season for this card's sport and team; a card depends on no other. */
  lastUsedSeason: string | undefined;
  cardRef(id: string, element: HTMLElement | null): void;
  onToggle(id: string): void;
  onChange(card: AddGameCard): void;
  onSeasonChange(edit: (lastUsed: LastUsedSeasons) => SeasonEdit): void;
  onCustomSeason(id: string, isCustom: boolean): void;
}

function AddGameCardView(props: CardViewProps) {
  const { card, isExpanded, isAlreadyAdded, lastUsedSeason } = props;
  const details = card.detectedMetadata;
  const bodyId = useId();
  const category = details.ziziCategory;
  const blocker = readyBlocker(card);
  const isExcluded = card.isExcluded || card.status === "excluded";
  const title = details.displayName?.trim() || card.sourceFolderName;
  const line = [
    details.sportProfileId ? sportProfileFor(details.sportProfileId).label : "Sport not detected",
    details.seasonLabel?.trim(),
    details.gameDate?.trim(),
    matchupTitle(details),
  ]
    .filter((part): part is string => Boolean(part))
    .join(" - ");
  const videoCount = card.videoFiles.length;
  const status = statusBadge(card);
  const files = fileBadge(card);
  const categoryTone: BadgeTone =
    category === undefined || category === "unknown" ? "warning" : isGameLikeCategory(category) ? "info" : "muted";
  const readyClass = card.isReady && !isExcluded && !blocker ? "ready" : "needs-review";
  const classes = ["add-game-card", card.status, isExcluded ? "excluded" : "", isAlreadyAdded ? "already-added" : ""]
    .filter(Boolean)
    .join(" ");
  const change = props.onChange;

  return (
    <article className={classes} ref={(element) => props.cardRef(card.id, element)} data-card-id={card.id}>
      <button
        type="button"
        className="add-game-card-summary"
        aria-expanded={isExpanded}
        aria-controls={bodyId}
        onClick={() => props.onToggle(card.id)}
      >
        <span className="add-game-expand-mark" aria-hidden="true">
          {isExpanded ? "v" : ">"}
        </span>
        <span className="add-game-card-heading">
          <span className="add-game-card-title" title={card.sourceFolderPath}>
            {title}
          </span>
          <span className="add-game-card-line" title={card.sourceFolderPath}>
            {line}
          </span>
          <span className="add-game-card-path" title={card.sourceFolderPath}>
            {card.relativePath ?? card.sourceFolderPath}
          </span>
        </span>
        <span className="add-game-card-counts">
          {`${videoCount} ${videoCount === 1 ? "video" : "videos"} / ${breakdownText(card)}`}
        </span>
        <span className="add-game-card-badges" aria-label="Candidate status">
          {badge(categoryTone, contentTypeLabel(category))}
          {isAlreadyAdded ? badge("info", "Saved Metadata Found") : badge(status.tone, status.text)}
          {props.isInLibraryRoot && !isAlreadyAdded ? badge("muted", "In Library Root") : null}
          {badge(files.tone, files.text)}
        </span>
      </button>
      {isExpanded ? (
        <div className="add-game-card-body" id={bodyId}>
          {card.warnings.length > 0 ? (
            <div className="add-game-card-warnings" aria-label="Candidate messages">
              {card.warnings.map((warning) => (
                <FeedbackNotice key={warning.code} tone={warning.severity as FeedbackTone} className="add-game-warning">
                  {warning.message}
                </FeedbackNotice>
              ))}
            </div>
          ) : null}
          <CardFieldGrid
            card={card}
            seasonId={`${bodyId}-season`}
            isCustomSeason={props.isCustomSeason}
            lastUsedSeason={lastUsedSeason}
            onChange={change}
            onSeasonChange={props.onSeasonChange}
            onCustomSeason={props.onCustomSeason}
          />
          <section className="add-game-card-section">
            <h4>Breakdown</h4>
            {card.breakdownFiles.length > 1 ? (
              <label className="add-game-field">
                <span className="add-game-field-label">Choose breakdown</span>
                <select
                  value={card.selectedBreakdownFilePath ?? ""}
                  onChange={(event) => change(chooseBreakdown(card, event.target.value))}
                >
                  <option value="">Choose during review</option>
                  {card.breakdownFiles.map((file) => (
                    <option key={file.path} value={file.path}>
                      {file.name}
                    </option>
                  ))}
                </select>
              </label>
            ) : (
              <p>
                {card.portableMetadata !== undefined
                  ? "Velic Zizi Package: saved breakdown, media, and clip definitions."
                  : (card.breakdownFiles[0]?.name ?? "No breakdown file selected. Video-only games are okay.")}
              </p>
            )}
          </section>
          <section className="add-game-card-section">
            <h4>Source Videos</h4>
            <p>{sourceVideosText(card)}</p>
          </section>
          <section className="add-game-card-section">
            <h4>Storage</h4>
            <p>
              <strong>Link from current location:</strong> fastest. Use this if the videos will stay here.
            </p>
            <p>
              <strong>Copy into Velic Zizi storage:</strong> best for SD cards, USB drives, or temporary folders. Coming
              later.
            </p>
            <p>Current recommendation: Linked from current location</p>
          </section>
          <footer className="add-game-card-footer">
            <p className={`add-game-readiness-note ${readyClass}`}>{readinessNote(card, isAlreadyAdded)}</p>
            {blocker ? <p className="add-game-blocker">{blocker}</p> : null}
            <label className="add-game-ready-toggle" title={blocker ?? "Mark this candidate Ready to add or reconnect."}>
              <input
                type="checkbox"
                checked={card.isReady && !isExcluded}
                disabled={isExcluded || blocker !== undefined}
                onChange={(event) => change(setMarkReady(card, event.target.checked))}
              />
              Mark Ready
            </label>
            <Button variant="secondary" onClick={() => change(isExcluded ? includeCard(card) : excludeCard(card))}>
              {isExcluded ? "Include" : "Exclude"}
            </Button>
          </footer>
        </div>
      ) : null}
    </article>
  );
}

// A keystroke in one card renders that card only.
const MemoizedCardView = memo(AddGameCardView);

/** Keeps a card that was just opened in view inside the scrolling list. */
function useScrollCardIntoView() {
  const listRef = useRef<HTMLDivElement | null>(null);
  const cardElements = useRef(new Map<string, HTMLElement>());
  const [scrollTargetId, setScrollTargetId] = useState<string | null>(null);

  useEffect(() => {
    if (scrollTargetId === null) return;
    setScrollTargetId(null);
    const list = listRef.current;
    const element = cardElements.current.get(scrollTargetId);
    if (!list || !element) return;
    const listBox = list.getBoundingClientRect();
    const box = element.getBoundingClientRect();
    if (box.top < listBox.top + 8 || box.bottom > listBox.bottom - 8) {
      const top = Math.max(0, list.scrollTop + (box.top - listBox.top) - 8);
      list.scrollTo?.({ top, behavior: "smooth" });
    }
  }, [scrollTargetId]);

  const cardRef = useCallback((id: string, element: HTMLElement | null) => {
    if (element) cardElements.current.set(id, element);
    else cardElements.current.delete(id);
  }, []);

  return { listRef, cardRef, setScrollTargetId };
}

function ReviewHeader({
  cardCount,
  readyCount,
  excludedCount,
  hasNonGameLike,
  onClose,
}: {
  cardCount: number;
  readyCount: number;
  excludedCount: number;
  hasNonGameLike: boolean;
  onClose(): void;
}) {
  return (
    <>
      <header className="add-games-review-header">
        <div>
          <p className="add-games-review-eyebrow">Add Game(s)</p>
          <h2 id="add-games-review-title">Add Game(s) Review</h2>
          <p>Velic Zizi links to your source files and does not move, rename, or delete them.</p>
        </div>
        <Button variant="tertiary" className="app-info-close" title="Close" aria-label="Close Add Game review" onClick={onClose}>
          Close
        </Button>
      </header>
      <div className="add-games-review-summary" role="status">
        <span className="add-games-review-chip">{`${cardCount} detected`}</span>
        <span className="add-games-review-chip">{`${readyCount} ready`}</span>
        <span className="add-games-review-chip">{`${excludedCount} excluded`}</span>
      </div>
      {cardCount > 1 ? (
        <div className="add-games-review-notes">
          <p className="add-games-review-note">Velic Zizi found videos across multiple folders. Review each card before adding.</p>
          {hasNonGameLike ? (
            <p className="add-games-review-note warning">
              Some folders look like teaching, clinic, presentation, or cutup video. Content Type helps organize film.
            </p>
          ) : null}
        </div>
      ) : null}
    </>
  );
}

function ReviewFooter({
  note,
  sentence,
  actionMessage,
  addLabel,
  canAdd,
  onCancel,
  onAdd,
}: {
  note: string;
  sentence: string;
  actionMessage: StatusMessage | null;
  addLabel: string;
  canAdd: boolean;
  onCancel(): void;
  onAdd(): void;
}) {
  return (
    <footer className="add-games-review-footer">
      <p className="add-games-review-footer-note">
        {note}
        {sentence ? ` ${sentence}` : ""}
      </p>
      {actionMessage ? (
        <p
          className={`import-notice ${actionMessage.tone}`}
          role={actionMessage.tone === "warning" ? "alert" : "status"}
          data-key={actionMessage.key}
        >
          {actionMessage.message}
        </p>
      ) : null}
      <div className="add-games-review-actions">
        <Button variant="secondary" onClick={onCancel}>
          Cancel
        </Button>
        <Button variant="primary" disabled={!canAdd} onClick={onAdd}>
          {addLabel}
        </Button>
      </div>
    </footer>
  );
}

export function AddGamesReviewDialog(props: AddGamesReviewDialogProps) {
  const { isOpen, candidates, existingGamePaths = noPaths, existingLibraryRoots = noPaths, actionMessage, footerNote } = props;
  const [cards, setCards] = useState<AddGameCard[]>([]);
  const [expandedIds, setExpandedIds] = useState<ReadonlySet<string>>(new Set());
  const [customSeasonIds, setCustomSeasonIds] = useState<ReadonlySet<string>>(new Set());
  const [lastUsed, setLastUsed] = useState<LastUsedSeasons>(new Map());
  const [preparedFrom, setPreparedFrom] = useState<readonly AddGameCard[] | null>(null);
  const { listRef, cardRef, setScrollTargetId } = useScrollCardIntoView();

  // The cards are prepared when the dialog opens and when a new pick arrives, never on other
  // renders (a notice keeps the edits); this happens while rendering, so no empty frame shows.
  const wanted = isOpen ? candidates : null;
  if (preparedFrom !== wanted) {
    setPreparedFrom(wanted);
    if (wanted !== null) {
      const seasons = loadLastUsedSeasons();
      setLastUsed(seasons);
      setCards(wanted.map((card) => prepareCardForReview(card, seasons)));
      setCustomSeasonIds(new Set());
      setExpandedIds(wanted.length === 1 ? new Set([wanted[0]!.id]) : new Set());
    }
  }

  // Looked up by comparison key, so a render costs the same however many films the library holds.
  const existingGameKeys = useMemo(() => new Set(existingGamePaths.map(normalizePath)), [existingGamePaths]);
  const libraryRootKeys = useMemo(() => existingLibraryRoots.map(normalizePath), [existingLibraryRoots]);

  const readyCards = cards.filter(isReadyForAdding);
  const excludedCount = cards.filter((card) => card.isExcluded || card.status === "excluded").length;
  const hasNonGameLike = cards.some((card) => !isGameLikeCategory(card.detectedMetadata.ziziCategory));

  const lastUsedRef = useRef(lastUsed);
  lastUsedRef.current = lastUsed;
  const replaceCard = useCallback(
    (next: AddGameCard) => setCards((current) => current.map((card) => (card.id === next.id ? next : card))),
    [],
  );
  const applySeasonEdit = useCallback(
    (edit: (seasons: LastUsedSeasons) => SeasonEdit) => {
      const result = edit(lastUsedRef.current);
      replaceCard(result.card);
      if (result.lastUsed !== lastUsedRef.current) setLastUsed(result.lastUsed);
    },
    [replaceCard],
  );
  const toggle = useCallback((id: string) => {
    setExpandedIds((current) => {
      const opening = !current.has(id);
      if (opening) setScrollTargetId(id);
      // At most one card is open: opening one closes another.
      return opening ? new Set([id]) : new Set();
    });
  }, []);
  const setCustom = useCallback(
    (id: string, isCustom: boolean) =>
      setCustomSeasonIds((current) => {
        const next = new Set(current);
        if (isCustom) next.add(id);
        else next.delete(id);
        return next;
      }),
    [],
  );

  if (!isOpen) return null;

  const footerSentence =
    cards.length <= 1
      ? ""
      : readyCards.length === 0
        ? "Mark cards Ready to add them."
        : readyCards.length < cards.length
          ? "Only Ready cards will be added; the rest stay unchanged."
          : "All detected cards are Ready.";
  const addLabel = readyCards.length > 1 ? `Add ${readyCards.length} Ready Zizi` : "Add Ready Zizi";

  return (
    <Dialog
      titleId="add-games-review-title"
      className="add-games-review-dialog"
      backdropClassName="add-games-review-backdrop"
      tourId="add-games-review"
      closeOnBackdrop
      onClose={props.onClose}
    >
      <ReviewHeader
        cardCount={cards.length}
        readyCount={readyCards.length}
        excludedCount={excludedCount}
        hasNonGameLike={hasNonGameLike}
        onClose={props.onClose}
      />
      <div className="add-games-review-list" ref={listRef}>
        {cards.map((card) => {
          const pathKey = normalizePath(card.sourceFolderPath);
          return (
            <MemoizedCardView
              key={card.id}
              card={card}
              isExpanded={expandedIds.has(card.id)}
              isAlreadyAdded={existingGameKeys.has(pathKey)}
              isInLibraryRoot={insideAnyRoot(libraryRootKeys, pathKey)}
              isCustomSeason={customSeasonIds.has(card.id)}
              lastUsedSeason={lastUsedSeasonForCard(card, card.detectedMetadata.sportProfileId ?? "generic", lastUsed)}
              cardRef={cardRef}
              onToggle={toggle}
              onChange={replaceCard}
              onSeasonChange={applySeasonEdit}
              onCustomSeason={setCustom}
            />
          );
        })}
      </div>
      <ReviewFooter
        note={footerNote ?? defaultReviewFooterNote}
        sentence={footerSentence}
        actionMessage={actionMessage}
        addLabel={addLabel}
        canAdd={readyCards.length > 0 && props.isAdding !== true && Boolean(props.onAddReadyGames)}
        onCancel={props.onClose}
        onAdd={() => {
          setLastUsed(rememberCardSeasons(readyCards, lastUsed));
          props.onAddReadyGames?.(readyCards, cards);
        }}
      />
    </Dialog>
  );
}
