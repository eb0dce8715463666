/*
 * Defines the database schema as an ordered list of versioned SQL scripts and brings a connection
 * up to the newest version. schema_version records each applied version with its name and the time
 * it was applied in seconds. migrate reads the highest recorded version and then runs every later
 * script in list order. Each script runs in its own write transaction together with its
 * schema_version row, so a script is either fully applied and recorded, or neither. Scripts build
 * on one another, adding columns to earlier tables, renaming them and rewriting their rows, so
 * each assumes that all earlier entries have already run.
 */
#include "db/migrations.hpp"

#include <spdlog/spdlog.h>

#include <array>

#include "db/database.hpp"
#include "search/index_schema.hpp"
#include "search/scoped_index_schema.hpp"

namespace corvane::db {

namespace {

// First schema: accounts, workspaces, membership, invitations and revoked session ids. Times are
// milliseconds except revoked_tokens.expires_at, which is in seconds. org_members is keyed by
// (org_id, user_id), so a person holds exactly one role per workspace, restricted by CHECK to
// owner, admin or member. Deleting an organization cascades to its members and invitations.
// Deleting a user removes their memberships but only clears created_by and invited_by, so
// workspaces and invitations outlive their creators. These ON DELETE rules only act because every
// Connection turns foreign_keys on. invitations.token is later renamed to token_hash by the
// organization administration script.
constexpr const char* kAccountsAndOrganizations = R"sql(
CREATE TABLE users (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,          -- stored trimmed and lower-cased
  password_hash TEXT NOT NULL,
  first_name TEXT NOT NULL DEFAULT '',
  last_name TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL          -- ms since the epoch
);
CREATE TABLE organizations (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  plan TEXT,                           -- NULL until a plan is chosen
  setup_state TEXT NOT NULL DEFAULT 'ready' CHECK (setup_state IN ('ready', 'pending', 'failed')),
  created_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE org_members (
  org_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  role TEXT NOT NULL CHECK (role IN ('owner', 'admin', 'member')),
  joined_at INTEGER NOT NULL,
  PRIMARY KEY (org_id, user_id)
);
CREATE INDEX org_members_by_user ON org_members(user_id, joined_at);
CREATE TABLE invitations (
  id TEXT PRIMARY KEY,
  token TEXT NOT NULL UNIQUE,
  org_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  email TEXT NOT NULL,                 -- lower-cased
  role TEXT NOT NULL DEFAULT 'member',
  invited_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  accepted_at INTEGER
);
CREATE INDEX invitations_by_email ON invitations(email);
CREATE TABLE revoked_tokens (
  jti TEXT PRIMARY KEY,
  expires_at INTEGER NOT NULL          -- seconds; rows may be pruned after this
);
)sql";

// Channels belong to one organization and go when it is deleted. is_public and is_dm are 0/1
// integers that default to a public, non-direct channel. UNIQUE (channel_id, seq) keeps two
// messages of one channel from sharing a sequence number, while different channels may reuse the
// same numbers. channel_members.last_read_seq starts at 0 and last_read_at stays NULL until the
// first read. messages.user_id is SET NULL on user deletion, so a channel's history stays when its
// author's account is removed. Deleting a channel cascades to its members and messages.
constexpr const char* kChannels = R"sql(
CREATE TABLE channels (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT,
  is_public INTEGER NOT NULL DEFAULT 1,
  is_dm INTEGER NOT NULL DEFAULT 0,
  created_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX channels_by_org ON channels(org_id, created_at);
CREATE TABLE channel_members (
  channel_id TEXT NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  joined_at INTEGER NOT NULL,
  last_read_seq INTEGER NOT NULL DEFAULT 0,
  last_read_at INTEGER,                -- ms; NULL until first read
  PRIMARY KEY (channel_id, user_id)
);
CREATE INDEX channel_members_by_user ON channel_members(user_id);
-- Messages carry a per-channel sequence number; read state and unread counts
-- are derived from it.
CREATE TABLE messages (
  id TEXT PRIMARY KEY,
  channel_id TEXT NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  text TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  UNIQUE (channel_id, seq)
);
)sql";

// Message bodies gain edit/delete marks; uploaded files become attachments
// once a message claims them; profiles gain a time zone, the last time the
// user was seen and a per-workspace status.
constexpr const char* kMessagesAttachmentsProfiles = R"sql(
ALTER TABLE messages ADD COLUMN edited_at INTEGER;
ALTER TABLE messages ADD COLUMN deleted_at INTEGER;
CREATE TABLE files (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  uploaded_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  storage_key TEXT NOT NULL UNIQUE,    -- path below the cdn folder
  url TEXT,                            -- NULL: served from the cdn under storage_key
  name TEXT NOT NULL,
  size INTEGER NOT NULL,
  content_type TEXT NOT NULL,
  bucket TEXT,
  created_at INTEGER NOT NULL,
  transcoded_url TEXT,
  transcoded_content_type TEXT,
  transcode_status TEXT,
  transcode_error TEXT,
  message_id TEXT REFERENCES messages(id) ON DELETE SET NULL,
  position INTEGER NOT NULL DEFAULT 0  -- order within the message
);
CREATE INDEX files_by_message ON files(message_id, position);
ALTER TABLE users ADD COLUMN timezone TEXT;
ALTER TABLE users ADD COLUMN last_seen_at INTEGER;
CREATE TABLE workspace_statuses (
  org_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  status_text TEXT,
  status_emoji TEXT,
  pause_notifications INTEGER NOT NULL DEFAULT 0,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (org_id, user_id)
);
)sql";

// Reactions (on messages and on thread replies), thread replies, pins,
// private bookmarks and polls with one vote per member.
constexpr const char* kMessageOperations = R"sql(
CREATE TABLE reactions (
  id INTEGER PRIMARY KEY AUTOINCREMENT, -- insertion order: chips keep the first reaction's place
  channel_id TEXT NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
  target_id TEXT NOT NULL,             -- a message or a thread reply of the channel
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  emoji TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  UNIQUE (target_id, user_id, emoji)
);
CREATE INDEX reactions_by_channel ON reactions(channel_id, target_id);
CREATE TABLE thread_replies (
  id TEXT PRIMARY KEY,
  channel_id TEXT NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
  parent_message_id TEXT NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
  user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  text TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  edited_at INTEGER,
  deleted_at INTEGER
);
CREATE INDEX thread_replies_by_parent ON thread_replies(parent_message_id, created_at);
CREATE TABLE pins (
  id TEXT PRIMARY KEY,
  channel_id TEXT NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
  message_id TEXT NOT NULL UNIQUE REFERENCES messages(id) ON DELETE CASCADE,
  pinned_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  pinned_at INTEGER NOT NULL
);
CREATE INDEX pins_by_channel ON pins(channel_id, pinned_at);
CREATE TABLE bookmarks (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  channel_id TEXT NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
  message_id TEXT NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  UNIQUE (user_id, message_id)
);
CREATE TABLE polls (
  message_id TEXT PRIMARY KEY REFERENCES messages(id) ON DELETE CASCADE,
  question TEXT NOT NULL
);
CREATE TABLE poll_options (
  message_id TEXT NOT NULL REFERENCES polls(message_id) ON DELETE CASCADE,
  option_id TEXT NOT NULL,
  label TEXT NOT NULL,
  position INTEGER NOT NULL,
  PRIMARY KEY (message_id, option_id)
);
CREATE TABLE poll_votes (
  message_id TEXT NOT NULL,
  option_id TEXT NOT NULL,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  voted_at INTEGER NOT NULL,
  PRIMARY KEY (message_id, user_id),
  FOREIGN KEY (message_id, option_id) REFERENCES poll_options(message_id, option_id) ON DELETE CASCADE
);
)sql";

// Task boards: lists and cards ordered by sparse real positions, and the
// card details (labels, checklists, comments, activity, attached files).
constexpr const char* kTaskBoards = R"sql(
CREATE TABLE task_boards (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  created_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX task_boards_by_org ON task_boards(org_id, created_at);
CREATE TABLE task_lists (
  id TEXT PRIMARY KEY,
  board_id TEXT NOT NULL REFERENCES task_boards(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  position REAL NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX task_lists_by_board ON task_lists(board_id, position);
CREATE TABLE task_cards (
  id TEXT PRIMARY KEY,
  board_id TEXT NOT NULL REFERENCES task_boards(id) ON DELETE CASCADE,
  list_id TEXT NOT NULL REFERENCES task_lists(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  description TEXT,
  assignee_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  due_date INTEGER,
  position REAL NOT NULL,
  created_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX task_cards_by_list ON task_cards(list_id, position);
CREATE INDEX task_cards_by_board ON task_cards(board_id);
CREATE TABLE task_labels (
  id TEXT PRIMARY KEY,
  board_id TEXT NOT NULL REFERENCES task_boards(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  color TEXT NOT NULL,
  created_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX task_labels_by_board ON task_labels(board_id, created_at);
CREATE TABLE task_card_labels (
  card_id TEXT NOT NULL REFERENCES task_cards(id) ON DELETE CASCADE,
  label_id TEXT NOT NULL REFERENCES task_labels(id) ON DELETE CASCADE,
  added_at INTEGER NOT NULL,
  PRIMARY KEY (card_id, label_id)
);
CREATE TABLE task_checklists (
  id TEXT PRIMARY KEY,
  card_id TEXT NOT NULL REFERENCES task_cards(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  position REAL NOT NULL,
  created_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX task_checklists_by_card ON task_checklists(card_id, position);
CREATE TABLE task_checklist_items (
  id TEXT PRIMARY KEY,
  checklist_id TEXT NOT NULL REFERENCES task_checklists(id) ON DELETE CASCADE,
  text TEXT NOT NULL,
  checked INTEGER NOT NULL DEFAULT 0,
  position REAL NOT NULL,
  created_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX task_checklist_items_by_checklist ON task_checklist_items(checklist_id, position);
CREATE TABLE task_card_comments (
  id TEXT PRIMARY KEY,
  card_id TEXT NOT NULL REFERENCES task_cards(id) ON DELETE CASCADE,
  body TEXT NOT NULL,
  created_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX task_card_comments_by_card ON task_card_comments(card_id, created_at);
CREATE TABLE task_card_activities (
  id TEXT PRIMARY KEY,
  card_id TEXT NOT NULL REFERENCES task_cards(id) ON DELETE CASCADE,
  created_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL,
  message TEXT NOT NULL
);
CREATE INDEX task_card_activities_by_card ON task_card_activities(card_id, created_at);
-- Files uploaded for a card (upload kind "task-card"); only these may be
-- attached to it, by their uploader, and each only once.
CREATE TABLE task_card_uploads (
  file_id TEXT PRIMARY KEY REFERENCES files(id) ON DELETE CASCADE,
  card_id TEXT NOT NULL REFERENCES task_cards(id) ON DELETE CASCADE
);
CREATE TABLE task_card_attachments (
  file_id TEXT PRIMARY KEY REFERENCES files(id) ON DELETE CASCADE,
  card_id TEXT NOT NULL REFERENCES task_cards(id) ON DELETE CASCADE,
  attached_at INTEGER NOT NULL
);
CREATE INDEX task_card_attachments_by_card ON task_card_attachments(card_id, attached_at);
)sql";

// Workspace posts with flat comment lists; the personal activity feed (one
// entry per person and message, reactions one per reactor and emoji, told
// apart by dedupe_key) and each member's notification keywords.
constexpr const char* kPostsAndActivity = R"sql(
CREATE TABLE posts (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  author_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  title TEXT NOT NULL,
  content TEXT NOT NULL,               -- HTML of the post editor
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL          -- equals created_at until the first edit
);
CREATE INDEX posts_by_org ON posts(org_id, created_at);
CREATE TABLE post_comments (
  id TEXT PRIMARY KEY,
  post_id TEXT NOT NULL REFERENCES posts(id) ON DELETE CASCADE,
  author_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  content TEXT NOT NULL,               -- plain text
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX post_comments_by_post ON post_comments(post_id, created_at);
CREATE TABLE activity_entries (
  n INTEGER PRIMARY KEY AUTOINCREMENT, -- tie-breaker for paging
  id TEXT NOT NULL UNIQUE,
  org_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  source_type TEXT NOT NULL,           -- 'message' or 'thread_reply'
  source_id TEXT NOT NULL,
  channel_id TEXT NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
  message_id TEXT,
  thread_id TEXT,
  actor_user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  emoji TEXT,
  occurred_at INTEGER NOT NULL,        -- ms
  read_at INTEGER,
  dedupe_key TEXT NOT NULL,
  UNIQUE (user_id, dedupe_key)
);
CREATE INDEX activity_by_reader ON activity_entries(user_id, org_id, occurred_at, n);
CREATE TABLE notification_keywords (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  keyword TEXT NOT NULL,
  folded TEXT NOT NULL,                -- lower-cased, for duplicates and matching
  created_at INTEGER NOT NULL,
  UNIQUE (org_id, user_id, folded)
);
)sql";

// Organization administration. Invitation tokens are no longer kept in clear:
// the column becomes the token's SHA-256 hash and the token itself is kept
// sealed; rows from before (token_sealed NULL, clear token in token_hash) are
// hashed and sealed at start-up, where the key is at hand
// (store::sealLegacyInvitationTokens). Organizations gain a slug (filled in
// at start-up from the name) and people can ask to join a workspace.
constexpr const char* kOrganizationAdministration = R"sql(
ALTER TABLE invitations RENAME COLUMN token TO token_hash;
ALTER TABLE invitations ADD COLUMN token_sealed TEXT;
ALTER TABLE invitations ADD COLUMN status TEXT NOT NULL DEFAULT 'pending'
  CHECK (status IN ('pending', 'accepted', 'revoked', 'replaced'));
UPDATE invitations SET status = 'accepted' WHERE accepted_at IS NOT NULL;
CREATE INDEX invitations_by_org ON invitations(org_id, status, created_at);
ALTER TABLE organizations ADD COLUMN slug TEXT;
CREATE UNIQUE INDEX organizations_by_slug ON organizations(slug);
CREATE TABLE workspace_access_requests (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  requester_email TEXT NOT NULL,       -- lower-cased
  status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'approved', 'denied')),
  created_at INTEGER NOT NULL,         -- ms
  updated_at INTEGER NOT NULL,         -- ms; moved by every repeat
  notified_at INTEGER,                 -- ms; managers are mailed at most hourly per requester
  reviewed_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  reviewed_at INTEGER
);
CREATE UNIQUE INDEX workspace_access_requests_pending
  ON workspace_access_requests(org_id, requester_email) WHERE status = 'pending';
)sql";

// Plans and payments: checkouts as the main API and the payment provider see
// them, each delivered payment event once, and short-lived portal links.
constexpr const char* kPlansAndPayments = R"sql(
CREATE TABLE checkout_sessions (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  plan_id TEXT NOT NULL,
  amount INTEGER NOT NULL,             -- minor units
  currency TEXT NOT NULL,
  return_url TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'succeeded', 'failed', 'cancelled')),
  created_at INTEGER NOT NULL,         -- ms
  expires_at INTEGER NOT NULL,         -- ms
  completed_at INTEGER,                -- ms; when the main API applied the outcome
  payer_outcome TEXT CHECK (payer_outcome IN ('succeeded', 'failed', 'cancelled'))
);
CREATE INDEX checkout_sessions_by_org ON checkout_sessions(org_id, created_at);
CREATE TABLE payment_webhook_events (
  id TEXT PRIMARY KEY,                 -- the sender's webhook-id
  type TEXT NOT NULL,
  received_at INTEGER NOT NULL         -- ms
);
CREATE TABLE payment_portal_sessions (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL          -- ms
);
)sql";

// Messages posted by apps and bots: who they speak as, and the structured
// blocks (cards) they carry. `blocks` holds the JSON list as posted; polls keep
// building theirs from their own tables.
constexpr const char* kBotMessages = R"sql(
ALTER TABLE messages ADD COLUMN is_bot INTEGER NOT NULL DEFAULT 0;
ALTER TABLE messages ADD COLUMN bot_name TEXT;
ALTER TABLE messages ADD COLUMN bot_avatar_url TEXT;
ALTER TABLE messages ADD COLUMN blocks TEXT;
)sql";

// App integrations: pending consent round trips (each state usable once),
// private connections with their provider token and webhook secret kept
// sealed, and the subscriptions that route a resource's events into a
// channel (grouped into routes; a NULL route_id is a legacy subscription).
constexpr const char* kAppIntegrations = R"sql(
CREATE TABLE app_install_states (
  state TEXT PRIMARY KEY,
  provider TEXT NOT NULL,
  org_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  return_url TEXT NOT NULL,
  grant_code TEXT,                     -- code, installation id or token issued on consent
  account_login TEXT,
  created_at INTEGER NOT NULL,         -- ms
  expires_at INTEGER NOT NULL,         -- ms
  used_at INTEGER                      -- ms; set once completed
);
CREATE TABLE app_connections (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  provider TEXT NOT NULL,
  account_login TEXT NOT NULL,
  token_sealed TEXT NOT NULL,
  webhook_secret_sealed TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  UNIQUE (org_id, user_id, provider, account_login)
);
CREATE TABLE app_subscriptions (
  id TEXT PRIMARY KEY,
  connection_id TEXT NOT NULL REFERENCES app_connections(id) ON DELETE CASCADE,
  route_id TEXT,
  channel_id TEXT NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
  resource_id TEXT NOT NULL,
  resource_name TEXT NOT NULL,
  events TEXT NOT NULL,                -- JSON list of event ids
  target TEXT,                         -- deployment target of a Vercel route
  list_ids TEXT NOT NULL DEFAULT '[]', -- Trello lists; empty means every list
  created_at INTEGER NOT NULL,
  position INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX app_subscriptions_by_connection ON app_subscriptions(connection_id, created_at, position);
)sql";

// Sign-up and account recovery: a per-account cut-off that ends every
// session issued before a password reset, reset codes (hashed, with a count of
// wrong tries), the last time each address asked for its invitations again,
// and the optional answers given at sign-up.
constexpr const char* kSignupAndRecovery = R"sql(
ALTER TABLE users ADD COLUMN sessions_valid_after INTEGER;   -- seconds; tokens issued at or before are refused
ALTER TABLE organizations ADD COLUMN team_size TEXT;
CREATE TABLE password_reset_codes (
  user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  code_hash TEXT NOT NULL,
  expires_at INTEGER NOT NULL,         -- ms
  failed_attempts INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE invitation_recoveries (
  email TEXT PRIMARY KEY,              -- lower-cased
  last_sent_at INTEGER NOT NULL        -- ms
);
CREATE TABLE signup_answers (
  user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  team_size TEXT,
  primary_use_case TEXT,
  role_in_company TEXT,
  referral_source TEXT
);
)sql";

// Calls in channels and direct conversations, and who took part. A channel
// holds at most one ringing or live call.
constexpr const char* kCalls = R"sql(
CREATE TABLE calls (
  id TEXT PRIMARY KEY,
  channel_id TEXT NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
  created_by TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  kind TEXT NOT NULL CHECK (kind IN ('audio', 'video')),
  status TEXT NOT NULL CHECK (status IN ('ringing', 'live', 'ended', 'missed')),
  started_at INTEGER NOT NULL,         -- ms
  ring_expires_at INTEGER NOT NULL,    -- ms
  ended_at INTEGER                     -- ms
);
CREATE UNIQUE INDEX calls_one_active_per_channel ON calls(channel_id) WHERE status IN ('ringing', 'live');
CREATE INDEX calls_by_channel ON calls(channel_id, started_at);
CREATE TABLE call_participants (
  call_id TEXT NOT NULL REFERENCES calls(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  status TEXT NOT NULL CHECK (status IN ('joined', 'left', 'declined')),
  joined_at INTEGER,
  left_at INTEGER,
  declined_at INTEGER,
  PRIMARY KEY (call_id, user_id)
);
CREATE INDEX call_participants_by_user ON call_participants(user_id, status);
)sql";

// Each member gets an assistant conversation of their own. A shared
// assistant channel becomes its creator's (when they still belong to the
// workspace) and stops being readable by everyone else; the others get
// theirs on first use.
constexpr const char* kAssistantConversations = R"sql(
ALTER TABLE channels ADD COLUMN assistant_for TEXT REFERENCES users(id) ON DELETE CASCADE;
UPDATE channels SET assistant_for = created_by
 WHERE is_dm = 0 AND lower(name) = 'assistant' AND created_by IS NOT NULL
   AND EXISTS (SELECT 1 FROM org_members m WHERE m.org_id = channels.org_id AND m.user_id = channels.created_by)
   AND id = (SELECT c2.id FROM channels c2
              WHERE c2.org_id = channels.org_id AND c2.is_dm = 0 AND lower(c2.name) = 'assistant'
                AND c2.created_by = channels.created_by
              ORDER BY c2.created_at, c2.id LIMIT 1);
UPDATE channels SET is_public = 0 WHERE is_dm = 0 AND lower(name) = 'assistant';
DELETE FROM channel_members
 WHERE channel_id IN (SELECT id FROM channels WHERE is_dm = 0 AND lower(name) = 'assistant')
   AND user_id IS NOT (SELECT c.assistant_for FROM channels c WHERE c.id = channel_members.channel_id);
INSERT OR IGNORE INTO channel_members (channel_id, user_id, joined_at)
 SELECT id, assistant_for, created_at FROM channels WHERE assistant_for IS NOT NULL;
CREATE UNIQUE INDEX channels_assistant_of_member ON channels(org_id, assistant_for) WHERE assistant_for IS NOT NULL;
)sql";

// The order of this list is the order in which migrate applies scripts, and it must rise by
// version. Once a database has recorded version N, any entry at or below N is skipped for good. So
// a new entry goes at the end with a number above the last one. Changing the SQL of an entry that
// has already run has no effect on databases that recorded it, because only the number is
// compared. Versions 17, 19 and 20 take their SQL from the search headers. Version 18 rewrites
// channel and membership rows as well as adding a column and index.
constexpr std::array kMigrations{
    Migration{1, "accounts and organizations", kAccountsAndOrganizations},
    Migration{2, "channels and read state", kChannels},
    Migration{3, "message bodies, attachments and profiles", kMessagesAttachmentsProfiles},
    Migration{4, "reactions, threads, pins, bookmarks and polls", kMessageOperations},
    Migration{5, "organization administration", kOrganizationAdministration},
    Migration{6, "task boards", kTaskBoards},
    Migration{7, "posts, comments, activity feed and keywords", kPostsAndActivity},
    Migration{10, "plans and payments", kPlansAndPayments},
    Migration{13, "bot messages and their blocks", kBotMessages},
    Migration{14, "calls and their participants", kCalls},
    Migration{15, "app integrations", kAppIntegrations},
    Migration{16, "sign-up and account recovery", kSignupAndRecovery},
    Migration{17, "full-text search index", search::kSearchIndexSchema},
    Migration{18, "assistant conversation per member", kAssistantConversations},
    Migration{19, "search index scoped and ordered by time", search::kScopedSearchIndexSchema},
    Migration{20, "search vocabulary", search::kSearchVocabularySchema},
};

}  // namespace

// Exposes the list in application order; migrate walks this, not the array directly.
std::span<const Migration> migrations() { return kMigrations; }

// Safe to call on a brand-new file: the bookkeeping table is created when absent, and an existing
// one is left untouched.
int schemaVersion(Connection& conn) {
  conn.execScript(
      "CREATE TABLE IF NOT EXISTS schema_version ("
      " version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at INTEGER NOT NULL)");
  // MAX over an empty table is NULL, so COALESCE turns a fresh database into version 0, and every
  // entry then counts as pending.
  auto st = conn.prepare("SELECT COALESCE(MAX(version), 0) FROM schema_version");
  // An aggregate without GROUP BY always yields exactly one row, so the result of step need not be
  // checked.
  st.step();
  return static_cast<int>(st.integer(0));
}

// Returns the version reached. A database at 7 runs 10, 13, 14, 15, 16, 17, 18, 19 and 20 in that
// order and returns 20. A fresh one runs all sixteen entries. A database already at 20 runs
// nothing and returns 20.
int migrate(Connection& conn) {
  int current = schemaVersion(conn);
  for (const auto& m : migrations()) {
    // Compared against the running value, which is updated after each success, so an entry placed
    // below one already applied would be skipped.
    if (m.version <= current) continue;
    // One transaction per script. If execScript or the insert throws, the destructor rolls back
    // both the script and its version row. The exception then leaves migrate, and the Database
    // constructor fails, while earlier scripts stay committed. The next start resumes from the
    // last committed version.
    Transaction tx(conn);
    // The scripts hold several statements, which execScript runs in one call. DDL, ALTER TABLE and
    // the data rewrites inside a script (the status backfill of version 5, the assistant-channel
    // updates, deletes and inserts of version 18) all belong to the surrounding transaction.
    conn.execScript(m.sql);
    // Version and name go to parameters 1 and 2. applied_at comes from SQLite's own clock as
    // seconds, not the milliseconds most tables use; the column's integer affinity stores
    // strftime's text result as a number.
    conn.prepare("INSERT INTO schema_version (version, name, applied_at) VALUES (?, ?, strftime('%s','now'))")
        .bindAll(m.version, m.name)
        .run();
    // The log line below is written only after the commit succeeds, so it never reports a version
    // that was rolled back.
    tx.commit();
    spdlog::info("database migrated to version {} ({})", m.version, m.name);
    // Advancing here means a later entry with a lower or equal number in the same run is skipped,
    // just as on a restart.
    current = m.version;
  }
  // Equals the starting version when nothing was pending.
  return current;
}

}  // namespace corvane::db
