// A workbook's shared texts, counted before the workbook is unpacked (the bound is in
// breakdownLimits.ts). Inflating a part needs the spreadsheet package, so this runs with the
// reader only: in the parsing worker, or on the page once the reader has loaded.
import { CFB } from "@e965/xlsx";
import { breakdownLimits, limitRefusals } from "./breakdownLimits";

const directoryEntrySignature = 0x02014b50;
const endOfDirectorySignature = 0x06054b50;
const sharedStringsName = /(^|\/)sharedstrings[^/]*\.xml$/i;

/** How many times an item tag (`<si>`, `<si ...>` or with a namespace prefix) opens in the bytes. */
function countItemTags(bytes: Uint8Array, stopAfter: number): number {
  let found = 0;
  for (let at = bytes.indexOf(0x3c); at >= 0 && at + 3 < bytes.length; at = bytes.indexOf(0x3c, at + 1)) {
    let name = at + 1;
    if (bytes[name] === 0x2f) continue;
    // A prefix such as "x:" before the name.
    let colon = name;
    while (colon < bytes.length && colon < name + 16 && bytes[colon] !== 0x3a && bytes[colon] !== 0x3e && bytes[colon] !== 0x20) colon += 1;
    if (bytes[colon] === 0x3a) name = colon + 1;
    if (bytes[name] === 0x73 && bytes[name + 1] === 0x69) {
      const after = bytes[name + 2];
      if (after === 0x3e || after === 0x20 || after === 0x2f || after === 0x09 || after === 0x0d || after === 0x0a) {
        found += 1;
        if (found > stopAfter) return found;
      }
    }
  }
  return found;
}

/**
 * The refusal for a ZIP workbook whose shared-text parts hold more items than a breakdown may
 * share, or undefined. Each such part is inflated by itself and its items counted; nothing else
 * of the workbook is unpacked. The directory must already have passed `zipWorkbookRefusal`.
 */
export function sharedStringsRefusal(bytes: Uint8Array): string | undefined {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let end = -1;
  for (let at = bytes.length - 22; at >= 0; at -= 1) {
    if (view.getUint32(at, true) === endOfDirectorySignature) {
      end = at;
      break;
    }
  }
  if (end < 0) return undefined;
  const entries = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  const names = new TextDecoder();
  for (let index = 0; index < entries; index += 1) {
    if (at + 46 > bytes.length || view.getUint32(at, true) !== directoryEntrySignature) return undefined;
    const method = view.getUint16(at + 10, true);
    const compressedSize = view.getUint32(at + 20, true);
    const nameLength = view.getUint16(at + 28, true);
    const extraLength = view.getUint16(at + 30, true);
    const commentLength = view.getUint16(at + 32, true);
    const local = view.getUint32(at + 42, true);
    const name = names.decode(bytes.subarray(at + 46, at + 46 + nameLength));
    at += 46 + nameLength + extraLength + commentLength;
    if (!sharedStringsName.test(name) || local + 30 > bytes.length) continue;
    const dataStart = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
    const stored = bytes.subarray(dataStart, Math.min(bytes.length, dataStart + compressedSize));
    let part: Uint8Array;
    try {
      part = method === 0 ? stored : (CFB.utils._inflateRaw(stored, 0) as unknown as Uint8Array);
    } catch {
      // A part that does not inflate is left to the reader, which reports it.
      continue;
    }
    if (countItemTags(part, breakdownLimits.maxSharedStrings) > breakdownLimits.maxSharedStrings) return limitRefusals.sharedStrings;
  }
  return undefined;
}
