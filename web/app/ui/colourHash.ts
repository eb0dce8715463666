/**
 * The hash that picks a colour for an id or a name: hash × 31 + character code
 * for each character, kept to 32 unsigned bits, so one person or organization
 * keeps one colour everywhere.
 */
export function colourHash(text: string): number {
  let hash = 0;
  for (let index = 0; index < text.length; index += 1) hash = (Math.imul(hash, 31) + text.charCodeAt(index)) >>> 0;
  return hash;
}
