// FNV-1a hashes over the UTF-16 code units of a text: every unit is XORed in whole,
// so a character outside the Basic Multilingual Plane contributes its two surrogates.

const OFFSET_BASIS_32 = 0x811c9dc5;
const PRIME_32 = 0x01000193;
const OFFSET_BASIS_64 = 0xcbf29ce484222325n;
const PRIME_64 = 0x100000001b3n;
const MASK_64 = 0xffffffffffffffffn;

/** 32-bit FNV-1a as an unsigned number. */
export function fnv1a32(text: string): number {
  let hash = OFFSET_BASIS_32;
  for (let index = 0; index < text.length; index += 1) {
    hash ^= text.charCodeAt(index);
    hash = Math.imul(hash, PRIME_32);
  }
  return hash >>> 0;
}

/** 64-bit FNV-1a as an unsigned big integer. */
export function fnv1a64(text: string): bigint {
  let hash = OFFSET_BASIS_64;
  for (let index = 0; index < text.length; index += 1) {
    hash ^= BigInt(text.charCodeAt(index));
    hash = (hash * PRIME_64) & MASK_64;
  }
  return hash;
}

/** 32-bit FNV-1a written in base 36 (0-9, a-z, no leading zeros). */
export function fnv1a32Base36(text: string): string {
  return fnv1a32(text).toString(36);
}

/** 64-bit FNV-1a written in base 36 (0-9, a-z, no leading zeros). */
export function fnv1a64Base36(text: string): string {
  return fnv1a64(text).toString(36);
}
