// The tour's sample of the Add Game(s) Review dialog, for the spotlight of the step about
// checking film details. Every control is disabled and no film is added.
import { Button } from "../primitives/Button";
import { useId } from "react";
import "./tour.css";

const emptyTextPlaceholder = "Detected after choosing film";

function PreviewTextField({ label }: { label: string }) {
  const id = useId();
  return (
    <div className="add-games-preview-field">
      <label htmlFor={id}>{label}</label>
      <input id={id} type="text" value="" placeholder={emptyTextPlaceholder} disabled readOnly />
    </div>
  );
}

function PreviewSelectField({ label }: { label: string }) {
  const id = useId();
  return (
    <div className="add-games-preview-field">
      <label htmlFor={id}>{label}</label>
      <select id={id} value="" disabled onChange={() => {}}>
        <option value="">Choose after selecting film</option>
      </select>
    </div>
  );
}

export function AddGamesReviewPreview() {
  const headingId = useId();
  return (
    <div className="add-games-preview-layer">
      <section
        className="ui-dialog add-games-preview"
        data-tour-id="add-games-review"
        aria-label="Tutorial preview of Add Game(s) Review"
      >
        <header className="add-games-preview-header">
          <div>
            <p className="eyebrow">Tutorial preview</p>
            <h2 id={headingId}>Add Game(s) Review</h2>
            <p>No film is being added. This is where you review detected details before adding film.</p>
          </div>
          <Button variant="secondary" disabled>
            Close
          </Button>
        </header>
        <div className="add-games-preview-chips">
          <span className="add-games-preview-chip">Preview only</span>
          <span className="add-games-preview-chip">Source files stay where they are</span>
        </div>
        <div className="add-games-preview-fields">
          <PreviewSelectField label="Content Type" />
          <PreviewSelectField label="Zizi Type" />
          <PreviewTextField label="Game/Event Title" />
          <PreviewTextField label="Display Name" />
          <PreviewSelectField label="Sport" />
          <PreviewTextField label="Season" />
          <PreviewTextField label="Opponent/Event" />
          <PreviewTextField label="Our Team" />
          <PreviewSelectField label="Level" />
          <PreviewSelectField label="Navigation Mode" />
        </div>
        <footer className="add-games-preview-footer">
          <p>Choose a film folder first. These fields are disabled in the tutorial preview.</p>
          <Button disabled>Add Ready Zizi</Button>
        </footer>
      </section>
    </div>
  );
}
