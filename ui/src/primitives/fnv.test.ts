import { describe, expect, it } from "vitest";
import { fnv1a64, fnv1a64Base36 } from "./fnv";

/** The hash by its definition, over big integers: XOR each UTF-16 unit, multiply by the prime modulo 2^64. */
function definition(text: string): bigint {
  let hash = 0xcbf29ce484222325n;
  for (let index = 0; index < text.length; index += 1) {
    hash ^= BigInt(text.charCodeAt(index));
    hash = (hash * 0x100000001b3n) & 0xffffffffffffffffn;
  }
  return hash;
}

describe("64-bit FNV-1a", () => {
  it.each([
    ["", 0xcbf29ce484222325n],
    ["a", 0xaf63dc4c8601ec8cn],
    ["foobar", 0x85944171f73967e8n],
  ])("gives the published value for %j", (text, expected) => {
    expect(fnv1a64(text)).toBe(expected);
  });

  it("matches the definition over long paths, accents, surrogate pairs and every unit value's high bits", () => {
    const texts = [
      "/media/coach/film/2024-25/01 North vs South",
      "c:/users/coach/fútbol/2023/partido ⚽ 😀 final",
      "\uffff\u8000\u00ff".repeat(40),
      "x".repeat(5_000),
      Array.from({ length: 300 }, (_, index) => String.fromCharCode((index * 2654435761) % 65536)).join(""),
    ];
    for (const text of texts) expect(fnv1a64(text)).toBe(definition(text));
    expect(fnv1a64Base36(texts[0] as string)).toBe(definition(texts[0] as string).toString(36));
  });
});
