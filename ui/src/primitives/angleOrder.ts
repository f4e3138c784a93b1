// The order camera angles are listed and played in.
import { naturalCollator } from "./naturalOrder";

const angleRanks = new Map<string, number>([
  ["wide", 0],
  ["sideline", 1],
  ["endzone", 3],
  ["tight", 4],
]);
const otherAngleRank = 2;

function angleRank(name: string): number {
  // A map, so that names such as "constructor" from a file name rank like any other name.
  return angleRanks.get(name.trim().toLowerCase()) ?? otherAngleRank;
}

/** Orders camera angles: Wide, Sideline, any other name, End zone, Tight; equal ranks in natural order. */
export function compareAngles(a: string, b: string): number {
  const byRank = angleRank(a) - angleRank(b);
  return byRank !== 0 ? byRank : naturalCollator.compare(a, b);
}
