// The six outside applications in their fixed order: the order of cards,
// groups and the automatic choice. Every per-provider text and request name
// comes from this one table.

export type ProviderKey = "github" | "google_drive" | "google_calendar" | "vercel" | "railway" | "trello";

/** Which list call a provider's resources come from and the field of its answer. */
export type ResourceKind = "repositories" | "resources" | "calendars" | "projects" | "boards";

export interface EventChoice {
  id: string;
  label: string;
}

export interface ProviderInfo {
  key: ProviderKey;
  name: string;
  segment: string;
  /** The word in the apps client's member names: createGitHubInstallUrl… */
  member: string;
  storageKey: string;
  resourceKind: ResourceKind;
  /** Member that lists the resources, and its failure text. */
  listMember: string;
  listFailure: string;
  loadingLine: string;
  /** Drive and Calendar allow 1..5 resources per route; 0: no limit. */
  limit: number;
  events: EventChoice[];
  description: string;
  routesLine: string;
  emptyDescription: string;
}

export const PROVIDERS: readonly ProviderInfo[] = [
  {
    key: "github",
    name: "GitHub",
    segment: "github",
    member: "GitHub",
    storageKey: "corvane.github.installState",
    resourceKind: "repositories",
    listMember: "listGitHubRepositories",
    listFailure: "Failed to load GitHub repositories",
    loadingLine: "Loading repositories",
    limit: 0,
    events: [
      { id: "push", label: "Push" },
      { id: "pull_request", label: "Pull requests" },
      { id: "issues", label: "Issues" },
    ],
    description: "Send repository activity into Corvane channels.",
    routesLine: "Route repository activity into channels.",
    emptyDescription: "Once connected, choose repositories, events, and a channel.",
  },
  {
    key: "google_drive",
    name: "Google Drive",
    segment: "google-drive",
    member: "GoogleDrive",
    storageKey: "corvane.googleDrive.installState",
    resourceKind: "resources",
    listMember: "listGoogleDriveResources",
    listFailure: "Failed to load Google Drive resources",
    loadingLine: "Loading Drive resources",
    limit: 5,
    events: [
      { id: "google.workspace.drive.file.v3.added", label: "Added" },
      { id: "google.workspace.drive.file.v3.moved", label: "Moved" },
      { id: "google.workspace.drive.file.v3.contentChanged", label: "Updated" },
      { id: "google.workspace.drive.file.v3.renamed", label: "Renamed" },
      { id: "google.workspace.drive.file.v3.trashed", label: "Trashed" },
      { id: "google.workspace.drive.file.v3.untrashed", label: "Restored" },
      { id: "google.workspace.drive.file.v3.deleted", label: "Deleted" },
      { id: "google.workspace.drive.comment.v3.created", label: "Comment added" },
      { id: "google.workspace.drive.comment.v3.edited", label: "Comment edited" },
    ],
    description: "Send Google Drive activity into Corvane channels.",
    routesLine: "Route Drive resource activity into channels.",
    emptyDescription: "Once connected, choose folders or shared drives, events, and a channel.",
  },
  {
    key: "google_calendar",
    name: "Google Calendar",
    segment: "google-calendar",
    member: "GoogleCalendar",
    storageKey: "corvane.googleCalendar.installState",
    resourceKind: "calendars",
    listMember: "listGoogleCalendars",
    listFailure: "Failed to load Google calendars",
    loadingLine: "Loading calendars",
    limit: 5,
    events: [
      { id: "created", label: "Created" },
      { id: "updated", label: "Updated" },
      { id: "cancelled", label: "Cancelled" },
    ],
    description: "Send Google Calendar activity into Corvane channels.",
    routesLine: "Route calendar event changes into channels.",
    emptyDescription: "Once connected, choose calendars, events, and a channel.",
  },
  {
    key: "vercel",
    name: "Vercel",
    segment: "vercel",
    member: "Vercel",
    storageKey: "corvane.vercel.installState",
    resourceKind: "projects",
    listMember: "listVercelProjects",
    listFailure: "Failed to load Vercel projects",
    loadingLine: "Loading Vercel projects",
    limit: 0,
    events: [
      { id: "deployment.created", label: "Created" },
      { id: "deployment.ready", label: "Ready" },
      { id: "deployment.error", label: "Failed" },
      { id: "deployment.canceled", label: "Canceled" },
      { id: "deployment.promoted", label: "Promoted" },
    ],
    description: "Send Vercel deployment activity into Corvane channels.",
    routesLine: "Route deployment activity into channels.",
    emptyDescription: "Once connected, choose projects, deployment events, and a channel.",
  },
  {
    key: "railway",
    name: "Railway",
    segment: "railway",
    member: "Railway",
    storageKey: "corvane.railway.installState",
    resourceKind: "projects",
    listMember: "listRailwayProjects",
    listFailure: "Failed to load Railway projects",
    loadingLine: "Loading Railway projects",
    limit: 0,
    events: [
      { id: "deployment_status", label: "Deployment status" },
      { id: "volume_alert", label: "Volume alerts" },
      { id: "resource_alert", label: "CPU/RAM alerts" },
    ],
    description: "Send Railway deployment and alert activity into Corvane channels.",
    routesLine: "Route Railway deployments and alerts into channels.",
    emptyDescription: "Once connected, choose projects, events, and a channel.",
  },
  {
    key: "trello",
    name: "Trello",
    segment: "trello",
    member: "Trello",
    storageKey: "corvane.trello.installState",
    resourceKind: "boards",
    listMember: "listTrelloBoards",
    listFailure: "Failed to load Trello boards",
    loadingLine: "Loading Trello boards",
    limit: 0,
    events: [
      { id: "card_created", label: "Card created" },
      { id: "card_moved", label: "Card moved" },
      { id: "card_updated", label: "Card updated" },
      { id: "comment_added", label: "Comment added" },
      { id: "member_changed", label: "Member changed" },
      { id: "attachment_added", label: "Attachment added" },
      { id: "due_date_changed", label: "Due date changed" },
      { id: "card_archived", label: "Card archived" },
    ],
    description: "Send Trello board and list activity into Corvane channels.",
    routesLine: "Route board and list activity into channels.",
    emptyDescription: "Once connected, choose boards, lists, events, and a channel.",
  },
];

export function providerInfo(key: ProviderKey): ProviderInfo {
  const found = PROVIDERS.find((provider) => provider.key === key);
  if (!found) throw new Error(`Unknown provider ${key}`);
  return found;
}

export function isProviderKey(value: unknown): value is ProviderKey {
  return PROVIDERS.some((provider) => provider.key === value);
}

/** Connection wording follows one pattern for every provider. */
export const wording = {
  fallbackName: (p: ProviderInfo) => `${p.name} connection`,
  connectedNotice: (p: ProviderInfo) => `${p.name} connection is ready. Create a route next.`,
  installButton: (p: ProviderInfo, count: number) => (count === 0 ? `Connect ${p.name}` : `Add ${p.name} connection`),
  emptyTitle: (p: ProviderInfo) => `Create ${p.name} connection`,
  groupTitle: (p: ProviderInfo) => `${p.name} connections`,
  selectorLabel: (p: ProviderInfo) => `${p.name} connection`,
  connectionCount: (p: ProviderInfo, n: number) =>
    n === 0 ? `No ${p.name} connections` : n === 1 ? `1 ${p.name} connection` : `${n} ${p.name} connections`,
};
