// FNV-1a hashes over the UTF-16 code units of a text: every unit is XORed in whole,
// so a character outside the Basic Multilingual Plane contributes its two surrogates.

const OFFSET_BASIS_32 = 0x811c9dc5;
const PRIME_32 = 0x01000193;
// The 64-bit offset basis in two 32-bit halves; the prime is 2^40 + 0x1b3.
const OFFSET_BASIS_64_HIGH = 0xcbf29ce4;
const OFFSET_BASIS_64_LOW = 0x84222325;
const PRIME_64_LOW = 0x1b3;
const TWO_TO_32 = 4294967296;

/** 32-bit FNV-1a as an unsigned number. */
export function fnv1a32(text: string): number {
  let hash = OFFSET_BASIS_32;
  for (let index = 0; index < text.length; index += 1) {
    hash ^= text.charCodeAt(index);
    hash = Math.imul(hash, PRIME_32);
  }
  return hash >>> 0;
}

/**
 * 64-bit FNV-1a as an unsigned big integer. The hash is worked in two 32-bit halves with plain
 * numbers (every product stays below 2^53), so a library of thousands of game paths is hashed
 * without a big integer per character: times the prime is times 0x1b3 plus the low half shifted
 * 40 places, which lands in the high half shifted 8.
 */
export function fnv1a64(text: string): bigint {
  let high = OFFSET_BASIS_64_HIGH;
  let low = OFFSET_BASIS_64_LOW;
  for (let index = 0; index < text.length; index += 1) {
    low = (low ^ text.charCodeAt(index)) >>> 0;
    const lowProduct = low * PRIME_64_LOW;
    const carry = Math.floor(lowProduct / TWO_TO_32);
    high = (high * PRIME_64_LOW + carry + ((low << 8) >>> 0)) % TWO_TO_32;
    low = lowProduct % TWO_TO_32;
  }
  return (BigInt(high) << 32n) | BigInt(low);
}

/** 32-bit FNV-1a written in base 36 (0-9, a-z, no leading zeros). */
export function fnv1a32Base36(text: string): string {
  return fnv1a32(text).toString(36);
}

/** 64-bit FNV-1a written in base 36 (0-9, a-z, no leading zeros). */
export function fnv1a64Base36(text: string): string {
  return fnv1a64(text).toString(36);
}
