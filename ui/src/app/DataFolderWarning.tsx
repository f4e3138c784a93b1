import { useState } from "react";
import { FeedbackNotice } from "../primitives/FeedbackNotice";
import { getDataFolderWarning } from "../shell/dataFolder";

/** A warning that stays in the window while the program cannot save to its data folder. */
export function DataFolderWarning() {
  const [warning] = useState(getDataFolderWarning);
  if (warning === null) return null;
  return (
    <FeedbackNotice className="data-folder-warning" tone="warning" role="alert">
      {warning}
    </FeedbackNotice>
  );
}
