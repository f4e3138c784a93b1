// Small helpers shared by the records: tolerant reading of stored JSON, own-key access that
// is safe for keys such as "__proto__", time stamps, ids and file text.

export type JsonRecord = Record<string, unknown>;

/** True for a plain JSON object (not null, not an array). */
export function isRecord(value: unknown): value is JsonRecord {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function hasOwn(record: object, key: string): boolean {
  return Object.prototype.hasOwnProperty.call(record, key);
}

/** The record's own member under the key; never an inherited one. */
export function ownValue(record: unknown, key: string): unknown {
  return isRecord(record) && hasOwn(record, key) ? record[key] : undefined;
}

/** Sets an own, enumerable member, even for keys like "__proto__". */
export function setOwn<T>(record: Record<string, T>, key: string, value: T): void {
  // Only "__proto__" behaves differently from a plain own member when assigned.
  if (key === "__proto__") Object.defineProperty(record, key, { value, writable: true, enumerable: true, configurable: true });
  else record[key] = value;
}

/** A new object from entries in order; a later entry with the same key replaces the value in place. */
export function recordFromEntries<T>(entries: Iterable<readonly [string, T]>): Record<string, T> {
  const result: Record<string, T> = {};
  for (const [key, value] of entries) setOwn(result, key, value);
  return result;
}

/** A copy of the record with one key set (replaced in its position, else appended). */
export function withEntry<T>(record: Record<string, T>, key: string, value: T): Record<string, T> {
  const result = recordFromEntries(Object.entries(record));
  setOwn(result, key, value);
  return result;
}

/** A copy of the record without one key. */
export function withoutEntry<T>(record: Record<string, T>, key: string): Record<string, T> {
  return recordFromEntries(Object.entries(record).filter(([name]) => name !== key));
}

/** Drops members whose value is undefined, keeping the order of the rest. */
export function compact<T extends object>(record: T): T {
  const result = {} as Record<string, unknown>;
  for (const [key, value] of Object.entries(record)) {
    if (value !== undefined) setOwn(result, key, value);
  }
  return result as T;
}

/** A stored text trimmed, or undefined when it is not a text or blank. */
export function trimmedText(value: unknown): string | undefined {
  if (typeof value !== "string") return undefined;
  const text = value.trim();
  return text === "" ? undefined : text;
}

/** A stored text trimmed with every run of white space made one blank; undefined when blank. */
export function collapsedText(value: unknown): string | undefined {
  const text = trimmedText(value);
  return text === undefined ? undefined : text.replace(/\s+/g, " ");
}

/** A whole number >= 1 from a number or a numeric text, truncated towards zero. */
export function positiveWholeNumber(value: unknown): number | undefined {
  let number: number;
  if (typeof value === "number") number = value;
  else if (typeof value === "string" && value.trim() !== "") number = Number(value.trim());
  else return undefined;
  if (!Number.isFinite(number) || number < 1) return undefined;
  return Math.trunc(number);
}

/** A finite number >= 0 from a number or a numeric text. */
export function nonNegativeNumber(value: unknown): number | undefined {
  let number: number;
  if (typeof value === "number") number = value;
  else if (typeof value === "string" && value.trim() !== "") number = Number(value.trim());
  else return undefined;
  return Number.isFinite(number) && number >= 0 ? number : undefined;
}

/** Current time as ISO 8601 UTC with milliseconds ("2024-09-01T18:03:12.345Z"). */
export function nowIso(): string {
  return new Date().toISOString();
}

/**
 * Whether two JSON values have the same JSON text up to the order of object members: members
 * whose value is undefined do not count. Parts the two share are not walked, so a draft that
 * differs from the stored settings in one member costs little however large the settings are.
 */
export function sameJson(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a) || Array.isArray(b)) {
    if (!Array.isArray(a) || !Array.isArray(b) || a.length !== b.length) return false;
    return a.every((item, index) => sameJson(item, b[index]));
  }
  const first = a as Record<string, unknown>;
  const second = b as Record<string, unknown>;
  const keys = Object.keys(first).filter((key) => first[key] !== undefined);
  if (keys.length !== Object.keys(second).filter((key) => second[key] !== undefined).length) return false;
  return keys.every((key) => Object.prototype.hasOwnProperty.call(second, key) && sameJson(first[key], second[key]));
}

/** Two-space JSON without a final line break. */
export function jsonText(value: unknown): string {
  return JSON.stringify(value, null, 2);
}

/** A random version-4 UUID in lower-case hyphenated form. */
export function uuidV4(): string {
  const cryptoApi = globalThis.crypto;
  if (cryptoApi && typeof cryptoApi.randomUUID === "function") {
    try {
      return cryptoApi.randomUUID();
    } catch {
      // Not a secure context: build it from random bytes below.
    }
  }
  const bytes = new Uint8Array(16);
  if (cryptoApi && typeof cryptoApi.getRandomValues === "function") cryptoApi.getRandomValues(bytes);
  else for (let index = 0; index < 16; index += 1) bytes[index] = Math.floor(Math.random() * 256);
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}
