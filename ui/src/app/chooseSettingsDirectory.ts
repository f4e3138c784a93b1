import { open } from "../shell/dialog";

/** The folder picker for one folder with the given title; "" when the user cancels. */
export async function chooseSettingsDirectory(title: string): Promise<string> {
  const chosen = await open({ title, directory: true, multiple: false });
  if (Array.isArray(chosen)) return chosen[0] ?? "";
  return chosen ?? "";
}
