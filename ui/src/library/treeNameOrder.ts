// The library tree's name order: "newest numbers first", then natural order (numeric digit
// runs, case and accents ignored); and the compact form of a name.
import { compareNatural } from "../primitives/naturalOrder";

// The numbers of the names compared, kept while the sidebar sorts a large library again and
// again (a sort compares each name many times); dropped all at once when many names gathered.
const numbersOfName = new Map<string, number[]>();
const mostNamesKept = 50_000;

function numbersIn(text: string): number[] {
  let numbers = numbersOfName.get(text);
  if (numbers === undefined) {
    numbers = (text.match(/\d+/g) ?? []).map((run) => Number(run));
    if (numbersOfName.size >= mostNamesKept) numbersOfName.clear();
    numbersOfName.set(text, numbers);
  }
  return numbers;
}

/** The larger number first at the first difference; 0 when either text has no number. */
export function compareNumbersNewestFirst(a: string, b: string): number {
  const left = numbersIn(a);
  const right = numbersIn(b);
  if (left.length === 0 || right.length === 0) return 0;
  const length = Math.max(left.length, right.length);
  for (let index = 0; index < length; index += 1) {
    const x = left[index];
    const y = right[index];
    if (x === y) continue;
    if (x === undefined) return 1;
    if (y === undefined) return -1;
    return y - x;
  }
  return 0;
}

export function compareTreeNames(a: string, b: string): number {
  return compareNumbersNewestFirst(a, b) || compareNatural(a, b);
}

/** Trimmed, lower case, only a-z and 0-9 kept. */
export function compactText(text: string): string {
  return text.trim().toLowerCase().replace(/[^a-z0-9]/g, "");
}
