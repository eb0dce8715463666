import { X } from "lucide-react";
import type { ReactNode } from "react";
import { useStore } from "zustand";
import type { UserProfile } from "../api/users";
import { Avatar } from "./Avatar";
import { localTimeIn, memberSince, profileInitials, profileName, relativeTime, timeZoneLongName } from "./profileFormat";
import type { ProfilePanelStore } from "./profilePanelStore";

export interface ProfilePanelProps {
  store: ProfilePanelStore;
  currentUserId: string | null;
  /** Shown for one's own card as "Edit Profile"; the button closes the panel either way. */
  onEditProfile?(): void;
  /** Offered on a teammate's card only when the hosting view supplies it. */
  onMessageUser?(userId: string): void;
  now?: () => number;
}

export function ProfilePanel({ store, currentUserId, onEditProfile, onMessageUser, now = Date.now }: ProfilePanelProps) {
  const { userId, loading, profile, error } = useStore(store.state);
  const isSelf = userId !== null && userId === currentUserId;
  const close = () => store.close();

  return (
    <aside aria-label="Profile" className="flex h-full w-full flex-col overflow-y-auto border-l border-hair bg-surface">
      <header className="flex items-start justify-between gap-3 border-b border-hair px-5 py-4">
        <div>
          <h2 className="text-base font-semibold text-ink">Profile</h2>
          <p className="text-xs text-ink-muted">{isSelf ? "Your profile in this workspace" : "A closer look at who you are chatting with"}</p>
        </div>
        <button type="button" aria-label="Close panel" onClick={close} className="rounded-md p-1 text-ink-muted hover:bg-accent-soft hover:text-ink">
          <X aria-hidden="true" strokeWidth={1.75} className="size-4" />
        </button>
      </header>
      <div className="flex-1 space-y-4 p-5">
        {!userId && (
          <div className="space-y-1 text-center">
            <p className="text-sm font-medium text-ink">No user selected</p>
            <p className="text-xs text-ink-muted">Click a name or avatar in chat to view profile details here.</p>
          </div>
        )}
        {userId && loading && <ProfileSkeleton />}
        {userId && error && (
          <p role="alert" className="text-sm text-danger">
            {error}
          </p>
        )}
        {userId && profile && <ProfileDetails profile={profile} userId={userId} isSelf={isSelf} now={now()} />}
      </div>
      {userId && (isSelf || onMessageUser) && (
        <footer className="border-t border-hair p-4">
          {isSelf ? (
            <FootButton
              onClick={() => {
                onEditProfile?.();
                close();
              }}
            >
              Edit Profile
            </FootButton>
          ) : (
            <FootButton
              onClick={() => {
                onMessageUser?.(userId);
                close();
              }}
            >
              Message {profile?.firstName?.trim() || "User"}
            </FootButton>
          )}
        </footer>
      )}
    </aside>
  );
}

function FootButton({ onClick, children }: { onClick(): void; children: ReactNode }) {
  return (
    <button type="button" onClick={onClick} className="h-9 w-full rounded-md bg-accent text-sm font-medium text-ink-inverse hover:bg-accent-hover">
      {children}
    </button>
  );
}

function ProfileDetails({ profile, userId, isSelf, now }: { profile: UserProfile; userId: string; isSelf: boolean; now: number }) {
  const status = profile.workspaceStatus;
  const statusText = status?.statusText?.trim();
  const lastActive = profile.lastSeenAt !== null ? relativeTime(profile.lastSeenAt, now) : null;
  const since = memberSince(profile.createdAt);
  return (
    <>
      <div className="flex items-center gap-3">
        <Avatar userId={userId} initials={profileInitials(profile)} kind={isSelf ? "self" : "member"} size={56} />
        <div className="min-w-0">
          <p className="text-[11px] uppercase tracking-wide text-ink-subtle">{isSelf ? "Profile" : "Teammate"}</p>
          <p className="truncate text-base font-semibold text-ink">{profileName(profile)}</p>
          {profile.email && <p className="truncate text-xs text-ink-muted">{profile.email}</p>}
        </div>
      </div>
      <div className="flex flex-wrap gap-2 text-xs">
        {isSelf && <Chip>You</Chip>}
        {lastActive && <Chip>Active {lastActive}</Chip>}
        {profile.timezone && <Chip>{localTimeIn(profile.timezone, now)}</Chip>}
      </div>
      <section className="rounded-lg border border-hair p-3">
        <div className="flex items-center gap-2">
          <span aria-hidden="true" className="text-lg">
            {status?.statusEmoji || "💬"}
          </span>
          <div>
            <p className="text-[11px] uppercase tracking-wide text-ink-subtle">Workspace status</p>
            <p className="text-sm text-ink">{statusText || "No status set"}</p>
          </div>
        </div>
        {!statusText && <p className="mt-2 text-xs text-ink-muted">This teammate has not set a status in this workspace.</p>}
        {status?.pauseNotifications && <p className="mt-2 text-xs text-warning">Notifications paused while this status is active</p>}
      </section>
      <dl className="grid gap-2">
        <Card term="Email">{profile.email ?? "Unknown"}</Card>
        {since && <Card term="Member Since">{since}</Card>}
        <Card term="Timezone">{profile.timezone ? timeZoneLongName(profile.timezone, now) : "Unknown"}</Card>
        <Card term="Local Time">{profile.timezone ? localTimeIn(profile.timezone, now) : "Unknown"}</Card>
        <Card term="Last Active">{lastActive ?? "Unknown"}</Card>
      </dl>
    </>
  );
}

function Chip({ children }: { children: ReactNode }) {
  return <span className="rounded-full bg-surface-sunken px-2 py-0.5 text-ink-muted">{children}</span>;
}

function Card({ term, children }: { term: string; children: ReactNode }) {
  return (
    <div className="rounded-md border border-hair px-3 py-2">
      <dt className="text-[11px] uppercase tracking-wide text-ink-subtle">{term}</dt>
      <dd className="text-sm text-ink">{children}</dd>
    </div>
  );
}

function ProfileSkeleton() {
  return (
    <div aria-busy="true" aria-label="Loading profile" className="animate-pulse space-y-3 motion-reduce:animate-none">
      <div className="flex items-center gap-3">
        <div className="size-14 rounded-md bg-surface-sunken" />
        <div className="flex-1 space-y-2">
          <div className="h-3 w-1/3 rounded bg-surface-sunken" />
          <div className="h-4 w-2/3 rounded bg-surface-sunken" />
        </div>
      </div>
      <div className="h-16 rounded-lg bg-surface-sunken" />
      <div className="h-24 rounded-lg bg-surface-sunken" />
    </div>
  );
}
