import { Check, Clock, Mail, ShieldCheck } from "lucide-react";
import { useEffect, useRef, useState, type FormEvent, type KeyboardEvent } from "react";
import { Link, useNavigate, useSearchParams } from "react-router-dom";
import { failureMessage } from "../../api/request";
import { pathWithParams } from "../../api/session/navigation";
import { Button } from "../ui/Button";
import { cn } from "../ui/cn";
import { backspaceCode, codeComplete, emptyCode, enterCode, CODE_LENGTH } from "./codeBoxes";
import { inputClass } from "./FormField";
import { resetPassword, sendResetCode, verifyResetCode } from "./passwordResetApi";

type Stage = "email" | "code" | "password" | "success";
const STAGES: Stage[] = ["email", "code", "password"];
const RESEND_SECONDS = 60;

function useCountdown(): [number, () => void] {
  const [until, setUntil] = useState(0);
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (until <= now) return;
    const timer = window.setTimeout(() => setNow(Date.now()), 1000);
    return () => window.clearTimeout(timer);
  }, [until, now]);
  const left = Math.max(0, Math.ceil((until - now) / 1000));
  return [left, () => {
    const start = Date.now();
    setNow(start);
    setUntil(start + RESEND_SECONDS * 1000);
  }];
}

export function ForgotPasswordPage() {
  const [params] = useSearchParams();
  const navigate = useNavigate();
  const inviteToken = params.get("inviteToken") || null;
  const emailParam = params.get("email") ?? "";
  const [stage, setStage] = useState<Stage>("email");
  const [email, setEmail] = useState(emailParam);
  const [digits, setDigits] = useState(emptyCode);
  const [password, setPassword] = useState("");
  const [confirm, setConfirm] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [secondsLeft, restartCountdown] = useCountdown();
  const boxes = useRef<(HTMLInputElement | null)[]>([]);
  const code = digits.join("");

  async function run(action: () => Promise<void>) {
    setError(null);
    setBusy(true);
    try {
      await action();
    } finally {
      setBusy(false);
    }
  }

  const handleSend = (event: FormEvent) => {
    event.preventDefault();
    void run(async () => {
      try {
        await sendResetCode(email);
        setDigits(emptyCode());
        setStage("code");
        restartCountdown();
      } catch (caught) {
        setError(failureMessage(caught, "Failed to send reset code"));
      }
    });
  };

  const handleResend = async () => {
    setError(null);
    restartCountdown();
    setDigits(emptyCode());
    try {
      // The answer is not read: the code either arrives or the user asks again.
      await sendResetCode(email).catch((caught: unknown) => {
        if (caught instanceof TypeError) throw caught;
      });
    } catch {
      setError("Failed to resend code");
    }
  };

  const handleVerify = (event: FormEvent) => {
    event.preventDefault();
    void run(async () => {
      try {
        await verifyResetCode(email, code);
        setStage("password");
      } catch (caught) {
        setError(failureMessage(caught, "Invalid or expired code"));
      }
    });
  };

  const handleReset = (event: FormEvent) => {
    event.preventDefault();
    if (password !== confirm) {
      setError("Passwords do not match");
      return;
    }
    void run(async () => {
      try {
        await resetPassword(email, code, password);
        setStage("success");
      } catch (caught) {
        setError(failureMessage(caught, "Failed to reset password"));
      }
    });
  };

  function applyCode(index: number, text: string) {
    const change = enterCode(digits, index, text);
    setDigits(change.digits);
    boxes.current[change.focus]?.focus();
  }

  function handleBoxKey(index: number, event: KeyboardEvent<HTMLInputElement>) {
    if (event.key !== "Backspace") return;
    const change = backspaceCode(digits, index);
    if (!change) return;
    event.preventDefault();
    boxes.current[change.focus]?.focus();
  }

  const loginPath = pathWithParams("/login", { inviteToken, email: email.trim().toLowerCase() || emailParam });
  const signupPath = pathWithParams("/signup", inviteToken ? { inviteToken, flow: "acceptInvite" } : {});
  const stageIndex = stage === "success" ? STAGES.length : STAGES.indexOf(stage);

  return (
    <div className="flex min-h-full bg-surface text-ink">
      <aside className="hidden w-[40%] flex-col justify-center gap-6 bg-surface-sunken p-12 lg:flex">
        <div>
          <p className="text-2xl font-semibold">Corvane</p>
          <p className="text-sm text-ink-muted">Secure account recovery</p>
        </div>
        {[
          [Clock, "Quick recovery", "Reset your password in minutes"],
          [ShieldCheck, "Secure verification", "Time-limited codes for safety"],
          [Mail, "Email confirmation", "Get notified when password changes"],
        ].map(([Icon, title, text]) => {
          const IconComponent = Icon as typeof Clock;
          return (
            <div key={title as string} className="flex items-start gap-3">
              <IconComponent size={18} strokeWidth={1.75} className="mt-0.5 text-accent" />
              <div>
                <p className="text-sm font-medium">{title as string}</p>
                <p className="text-sm text-ink-muted">{text as string}</p>
              </div>
            </div>
          );
        })}
      </aside>
      <main className="flex flex-1 items-center justify-center p-6">
        <div className="w-full max-w-[420px] space-y-6">
          <ol className="flex gap-4 text-xs" aria-label="Progress">
            {["Email", "Verify", "Reset"].map((label, i) => (
              <li key={label} className={cn("flex items-center gap-1", i <= stageIndex ? "text-ink" : "text-ink-subtle")}>
                {i < stageIndex ? <Check size={14} strokeWidth={1.75} aria-label="completed" /> : <span>{i + 1}</span>}
                {label}
              </li>
            ))}
          </ol>
          {error && (
            <p role="alert" className="rounded-md border border-danger/30 bg-danger/5 p-3 text-sm text-danger">
              {error}
            </p>
          )}
          {stage === "email" && (
            <form onSubmit={handleSend} className="space-y-4">
              <div>
                <h1 className="text-2xl font-semibold">Forgot password?</h1>
                <p className="text-sm text-ink-muted">Enter your email and we'll send you a code</p>
              </div>
              <label htmlFor="reset-email" className="block text-sm font-medium">
                Email address
              </label>
              <input id="reset-email" type="email" className={inputClass} value={email} onChange={(e) => setEmail(e.target.value)} />
              <Button type="submit" className="w-full" disabled={busy || !(email.includes("@") && email.includes("."))}>
                {busy ? "Sending..." : "Send reset code"}
              </Button>
              <div className="flex justify-between text-sm">
                <Link to={loginPath}>Back to sign in</Link>
                <span>
                  Need an account? <Link to={signupPath}>Create one</Link>
                </span>
              </div>
            </form>
          )}
          {stage === "code" && (
            <form onSubmit={handleVerify} className="space-y-4">
              <div>
                <h1 className="text-2xl font-semibold">Check your email</h1>
                <p className="text-sm text-ink-muted">Enter the 6-digit code sent to {email}</p>
              </div>
              <fieldset className="space-y-2">
                <legend className="text-sm font-medium">Verification code</legend>
                <p className="text-xs text-ink-muted">Enter the 6-digit code in order.</p>
                <div className="flex gap-2">
                  {digits.map((digit, i) => (
                    <input
                      key={i}
                      ref={(el) => {
                        boxes.current[i] = el;
                      }}
                      aria-label={`Verification code digit ${i + 1} of ${CODE_LENGTH}`}
                      inputMode="numeric"
                      autoComplete={i === 0 ? "one-time-code" : "off"}
                      className={cn(inputClass, "w-11 text-center")}
                      value={digit}
                      onChange={(e) => applyCode(i, e.target.value.replace(digit, "") || e.target.value)}
                      onPaste={(e) => {
                        e.preventDefault();
                        applyCode(i, e.clipboardData.getData("text"));
                      }}
                      onKeyDown={(e) => handleBoxKey(i, e)}
                    />
                  ))}
                </div>
              </fieldset>
              <Button type="submit" className="w-full" disabled={busy || !codeComplete(digits)}>
                {busy ? "Verifying..." : "Verify code"}
              </Button>
              <div className="flex items-center justify-between text-sm">
                <span>
                  Didn't receive the code?{" "}
                  {secondsLeft > 0 ? (
                    <span className="text-ink-muted">Resend in {secondsLeft}s</span>
                  ) : (
                    <Button variant="link" onClick={() => void handleResend()}>
                      Resend code
                    </Button>
                  )}
                </span>
                <Button variant="link" onClick={() => { setError(null); setStage("email"); }}>
                  Change email
                </Button>
              </div>
            </form>
          )}
          {stage === "password" && (
            <form onSubmit={handleReset} className="space-y-4">
              <div>
                <h1 className="text-2xl font-semibold">Create new password</h1>
                <p className="text-sm text-ink-muted">Choose a strong password for your account</p>
              </div>
              <div className="flex justify-between text-sm">
                <label htmlFor="reset-new-password" className="font-medium">New password</label>
                {password.length >= 6 && <span className="text-success">Valid</span>}
              </div>
              <input id="reset-new-password" type="password" className={inputClass} placeholder="At least 6 characters" value={password} onChange={(e) => setPassword(e.target.value)} />
              <div className="flex justify-between text-sm">
                <label htmlFor="reset-confirm-password" className="font-medium">Confirm password</label>
                {confirm !== "" && confirm === password && <span className="text-success">Match</span>}
              </div>
              <input id="reset-confirm-password" type="password" className={inputClass} placeholder="Confirm your password" value={confirm} onChange={(e) => setConfirm(e.target.value)} />
              <Button type="submit" className="w-full" disabled={busy || password.length < 6 || confirm !== password}>
                {busy ? "Resetting..." : "Reset password"}
              </Button>
            </form>
          )}
          {stage === "success" && (
            <div className="space-y-4">
              <h1 className="text-2xl font-semibold">Password reset!</h1>
              <p className="text-sm text-ink-muted">
                Your password has been successfully changed. You can now sign in with your new password.
              </p>
              <Button className="w-full" onClick={() => navigate("/login")}>
                Sign in
              </Button>
            </div>
          )}
        </div>
      </main>
    </div>
  );
}
