import type { DisplayItem } from "./callNotices";

export const DAY_MS = 86_400_000;
/** Messages from one author closer than this share the first one's header. */
export const HEADER_GAP_MS = 300_000;

export interface DayRow {
  item: DisplayItem;
  showHeader: boolean;
}

export interface DayGroup {
  /** Days since the epoch in UTC. */
  day: number;
  label: string;
  rows: DayRow[];
}

export function utcDay(timestamp: number): number {
  return Math.floor(timestamp / DAY_MS);
}

/** Midnight UTC at or before `now`: labels read the same all day, so the list regroups only when it moves. */
export function startOfUtcDay(now: number): number {
  return utcDay(now) * DAY_MS;
}

export function msUntilNextUtcDay(now: number): number {
  return startOfUtcDay(now) + DAY_MS - now;
}

const monthDay = new Intl.DateTimeFormat("en-US", { month: "long", day: "numeric", timeZone: "UTC" });
const monthDayYear = new Intl.DateTimeFormat("en-US", { month: "long", day: "numeric", year: "numeric", timeZone: "UTC" });

export function dayLabel(day: number, now: number): string {
  const today = utcDay(now);
  if (day === today) return "Today";
  if (day === today - 1) return "Yesterday";
  const date = new Date(day * DAY_MS);
  const sameYear = date.getUTCFullYear() === new Date(now).getUTCFullYear();
  return (sameYear ? monthDay : monthDayYear).format(date);
}

/** Whether a row starts a new author block rather than continuing the one above. */
export function needsHeader(previous: DisplayItem | undefined, current: DisplayItem): boolean {
  if (!previous) return true;
  if (previous.message.deleted) return true;
  if (previous.message.userId !== current.message.userId) return true;
  return current.message.timestamp - previous.message.timestamp > HEADER_GAP_MS;
}

export function groupByDay(items: readonly DisplayItem[], now: number): DayGroup[] {
  const groups: DayGroup[] = [];
  for (const item of items) appendRow(groups, item, now);
  return groups;
}

function appendRow(groups: DayGroup[], item: DisplayItem, now: number): void {
  const day = utcDay(item.message.timestamp);
  let group = groups[groups.length - 1];
  if (!group || group.day !== day) {
    group = { day, label: dayLabel(day, now), rows: [] };
    groups.push(group);
  }
  const previous = group.rows[group.rows.length - 1]?.item;
  group.rows.push({ item, showHeader: needsHeader(previous, item) });
}

export interface GroupedItems {
  items: readonly DisplayItem[];
  groups: DayGroup[];
  /** The clock the labels were made with; unknown means they may be stale. */
  now?: number;
}

/**
 * Regrouping a long channel for every new message is wasteful: when the only change is
 * one item appended at the end (everything before it unchanged), only the last group is
 * copied and extended. Anything else regroups from scratch, but a day whose rows came
 * out the same keeps its previous group object, so views memoised on a group (an older
 * page arriving above, an edit in another day) are not drawn again.
 */
export function regroup(previous: GroupedItems | null, items: readonly DisplayItem[], now: number): DayGroup[] {
  if (previous && isSingleAppend(previous.items, items)) {
    // Past midnight yesterday's "Today" must turn "Yesterday" before a new "Today" joins it.
    const sameDay = previous.now !== undefined && utcDay(previous.now) === utcDay(now);
    const groups = sameDay ? previous.groups.slice() : relabel(previous.groups, now);
    const last = groups[groups.length - 1];
    if (last) groups[groups.length - 1] = { ...last, rows: last.rows.slice() };
    appendRow(groups, items[items.length - 1] as DisplayItem, now);
    return groups;
  }
  if (previous && isPrepend(previous.items, items)) return prependGroups(previous, items, now);
  const groups = groupByDay(items, now);
  return previous ? keepUnchangedGroups(previous.groups, groups) : groups;
}

/**
 * An older page above a long history: only the page is grouped. Where its last day is the
 * first loaded day the two join, and the first old row's header is decided again (it may
 * now continue the page's last author); every other old group is kept as it was.
 */
function prependGroups(previous: GroupedItems, items: readonly DisplayItem[], now: number): DayGroup[] {
  const sameDay = previous.now !== undefined && utcDay(previous.now) === utcDay(now);
  const old = sameDay ? previous.groups : relabel(previous.groups, now);
  const head = groupByDay(items.slice(0, items.length - previous.items.length), now);
  const seam = head[head.length - 1];
  const first = old[0];
  if (!seam || !first || seam.day !== first.day) return head.concat(old);
  const [joined, ...rest] = first.rows as [DayRow, ...DayRow[]];
  const before = seam.rows[seam.rows.length - 1] as DayRow;
  head[head.length - 1] = { ...seam, rows: [...seam.rows, { item: joined.item, showHeader: needsHeader(before.item, joined.item) }, ...rest] };
  return head.concat(old.slice(1));
}

/** Groups whose label reads differently at `now` become new objects; the rest stay. */
export function relabel(groups: readonly DayGroup[], now: number): DayGroup[] {
  return groups.map((group) => {
    const label = dayLabel(group.day, now);
    return label === group.label ? group : { ...group, label };
  });
}

function keepUnchangedGroups(before: readonly DayGroup[], after: DayGroup[]): DayGroup[] {
  const byDay = new Map(before.map((group) => [group.day, group]));
  return after.map((group) => {
    const old = byDay.get(group.day);
    return old && sameRows(old, group) ? old : group;
  });
}

function sameRows(a: DayGroup, b: DayGroup): boolean {
  if (a.label !== b.label || a.rows.length !== b.rows.length) return false;
  return a.rows.every((row, index) => {
    const other = b.rows[index] as DayRow;
    return row.showHeader === other.showHeader && row.item.message === other.item.message && sameCall(row.item, other.item);
  });
}

/** Whether `after` is `before` with items added in front only. */
function isPrepend(before: readonly DisplayItem[], after: readonly DisplayItem[]): boolean {
  const added = after.length - before.length;
  if (added <= 0 || before.length === 0) return false;
  for (let index = 0; index < before.length; index += 1) {
    const a = before[index] as DisplayItem;
    const b = after[index + added] as DisplayItem;
    if (a.message !== b.message || !sameCall(a, b)) return false;
  }
  return true;
}

function isSingleAppend(before: readonly DisplayItem[], after: readonly DisplayItem[]): boolean {
  if (after.length !== before.length + 1 || before.length === 0) return false;
  for (let index = 0; index < before.length; index += 1) {
    const a = before[index] as DisplayItem;
    const b = after[index] as DisplayItem;
    if (a.message !== b.message || !sameCall(a, b)) return false;
  }
  return true;
}

function sameCall(a: DisplayItem, b: DisplayItem): boolean {
  if (a.call === b.call) return true;
  if (!a.call || !b.call) return false;
  return a.call.ended === b.call.ended && a.call.durationLabel === b.call.durationLabel && a.call.role === b.call.role;
}
