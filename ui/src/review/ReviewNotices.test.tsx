import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { infoMessage, warningMessage, type StatusMessage } from "../records/statusMessage";
import { ReviewNotices, type ReviewNoticesProps } from "./ReviewNotices";

const notices: StatusMessage[] = [
  warningMessage("breakdown-read-warning", "Velic Zizi could not read <b>Week 3.xlsx</b>."),
  warningMessage("no-breakdown-file", "No breakdown file found. Review clips now or select a breakdown to populate the table."),
  infoMessage("no-play-column", "No PLAY # column was detected, so metadata is being aligned by row and clip number."),
];

/** The notice areas with the root component's part of dismissal: a list of dismissed keys. */
function Harness(props: Partial<ReviewNoticesProps>) {
  const [dismissed, setDismissed] = useState<string[]>([]);
  return (
    <ReviewNotices
      importNotices={notices}
      dismissedNoticeKeys={dismissed}
      onDismissImportNotice={(key) => setDismissed((keys) => [...keys, key])}
      overlayWarning=""
      exportMessage={null}
      playlistMessage={null}
      {...props}
    />
  );
}

const importArea = () => screen.getByRole("region", { name: "Import messages" });

describe("the import notices", () => {
  it("show in order with their tone, as text, and go one by one when dismissed", async () => {
    render(<Harness />);
    const shown = () => within(importArea()).getAllByText(/./, { selector: ".import-notice-text" }).map((text) => text.textContent);
    expect(shown()).toEqual(notices.map((notice) => notice.message));
    const first = within(importArea()).getByText(notices[0]!.message).closest(".import-notice");
    expect(first).toHaveClass("import-notice", "warning", "ui-feedback");
    expect(first).toHaveAttribute("data-tone", "warning");
    expect(within(importArea()).getByText(notices[2]!.message).closest(".import-notice")).toHaveClass("info");

    const dismiss = within(importArea()).getByRole("button", { name: "Dismiss import message", description: notices[1]!.message });
    expect(dismiss).toHaveClass("notice-dismiss-button");
    expect(dismiss).toHaveAttribute("title", "Dismiss");
    expect(dismiss.querySelector("svg.ui-icon")).not.toBeNull();
    await userEvent.click(dismiss);
    expect(shown()).toEqual([notices[0]!.message, notices[2]!.message]);

    for (const button of within(importArea()).getAllByRole("button", { name: "Dismiss import message" })) await userEvent.click(button);
    expect(screen.queryByRole("region", { name: "Import messages" })).toBeNull();
  });

  it("leave out the keys dismissed before", () => {
    render(<Harness importNotices={notices} dismissedNoticeKeys={["no-play-column", "breakdown-read-warning"]} />);
    expect(within(importArea()).getAllByRole("button", { name: "Dismiss import message" })).toHaveLength(1);
    expect(within(importArea()).getByText(notices[1]!.message)).toBeInTheDocument();
  });
});

describe("the single-message notice areas", () => {
  it("show nothing while there is nothing to say", () => {
    const { container } = render(<Harness importNotices={[]} />);
    expect(container).toBeEmptyDOMElement();
  });

  it("show the saved data warning, the export message and the playlist message under their own labels", () => {
    render(
      <Harness
        importNotices={[]}
        overlayWarning="Velic Zizi could not save clip data. Your latest edit may not persist after restart."
        exportMessage={infoMessage("export-saved", "Exported 3 rows as Velic Zizi CSV to Game 1.csv.")}
        playlistMessage={warningMessage("playlist-edit-save-failed", "Velic Zizi could not save the playlist. Try again.")}
      />,
    );
    const areas = screen.getAllByRole("region").map((region) => {
      const notice = within(region).getByRole("status");
      return [region.getAttribute("aria-label"), notice.textContent, notice.className];
    });
    expect(areas).toEqual([
      [
        "Saved clip data messages",
        "Velic Zizi could not save clip data. Your latest edit may not persist after restart.",
        "ui-feedback import-notice warning",
      ],
      ["Export messages", "Exported 3 rows as Velic Zizi CSV to Game 1.csv.", "ui-feedback import-notice info"],
      ["Playlist messages", "Velic Zizi could not save the playlist. Try again.", "ui-feedback import-notice warning"],
    ]);
    for (const region of screen.getAllByRole("region")) expect(region).toHaveClass("import-notices");
    expect(screen.queryByRole("button")).toBeNull();
  });
});
