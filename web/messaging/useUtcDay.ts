import { useEffect, useState } from "react";
import { msUntilNextUtcDay, startOfUtcDay } from "./dayGroups";

/**
 * Midnight UTC of today, moving on by itself at the next midnight, so a list left open
 * overnight turns its "Today" into "Yesterday" without waiting for a new message.
 */
export function useUtcDay(clock: () => number = Date.now): number {
  const [day, setDay] = useState(() => startOfUtcDay(clock()));
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout>;
    const arm = () => {
      timer = setTimeout(() => {
        // Timers may fire a little early; wait again until the clock has really moved on.
        const next = startOfUtcDay(clock());
        if (next !== day) setDay(next);
        else arm();
      }, msUntilNextUtcDay(clock()) + 20);
    };
    arm();
    return () => clearTimeout(timer);
  }, [day, clock]);
  return day;
}
