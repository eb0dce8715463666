import logoLight from "../../assets/logo-light.svg";
import logoDark from "../../assets/logo-dark.svg";
import { cn } from "./cn";

/** The product logo; `dark` picks the variant drawn for dark surfaces. */
export function Logo({ dark, className }: { dark: boolean; className?: string }) {
  return <img src={dark ? logoDark : logoLight} alt="Corvane" className={cn("size-10", className)} />;
}
