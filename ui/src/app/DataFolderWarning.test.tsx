import { render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { installFakeHost, type FakeHost } from "../shell/fakeHost";
import { DataFolderWarning } from "./DataFolderWarning";

const sentence =
  "Velic Zizi cannot save to /home/coach/.local/share/com.morvane.app: Not a directory (os error 20). Changes will not be kept.";

describe("DataFolderWarning", () => {
  let host: FakeHost | undefined;
  afterEach(() => host?.uninstall());

  function withShellInfo(info: Record<string, unknown>) {
    host = installFakeHost(() => null);
    (globalThis as Record<string, unknown>).__VELIC_SHELL__ = { assetOrigin: "http://127.0.0.1:1/test", ...info };
  }

  it("shows the program's sentence when it cannot save", () => {
    withShellInfo({ dataFolderWarning: sentence });
    render(<DataFolderWarning />);
    expect(screen.getByRole("alert")).toHaveTextContent(sentence);
  });

  it.each([{}, { dataFolderWarning: "" }, { dataFolderWarning: 3 }])("shows nothing for %j", (info) => {
    withShellInfo(info);
    render(<DataFolderWarning />);
    expect(screen.queryByRole("alert")).toBeNull();
  });
});
