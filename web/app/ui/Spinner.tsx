import { Loader2 } from "lucide-react";
import { cn } from "./cn";

export function Spinner({ className }: { className?: string }) {
  return <Loader2 aria-hidden="true" strokeWidth={1.75} className={cn("size-4 animate-spin motion-reduce:animate-none", className)} />;
}
