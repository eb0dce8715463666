import { useEffect, useState, type ReactNode } from "react";
import { usePrefersReducedMotion } from "../app/usePrefersReducedMotion";

/** Fades its content in with an 8-pixel upward slide (0.2 s) each time it mounts. */
export function FadeSlide({ children, className }: { children: ReactNode; className?: string }) {
  const reduced = usePrefersReducedMotion();
  const [shown, setShown] = useState(reduced);
  useEffect(() => {
    if (reduced) return;
    const frame = requestAnimationFrame(() => setShown(true));
    return () => cancelAnimationFrame(frame);
  }, [reduced]);
  return (
    <div
      className={className}
      style={{
        opacity: shown ? 1 : 0,
        transform: shown ? "none" : "translateY(8px)",
        transition: reduced ? undefined : "opacity 0.2s ease-out, transform 0.2s ease-out",
      }}
    >
      {children}
    </div>
  );
}
