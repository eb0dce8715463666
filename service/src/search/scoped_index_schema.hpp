/*
 * Holds two SQL scripts and the two numbers the first script writes out as literals.
 * kScopedSearchIndexSchema drops the earlier triggers and tables and creates search_entries, which
 * has a generated scope column. It also creates the external-content FTS5 table search_text, which
 * AFTER triggers on search_entries keep in step. It then fills search_entries from messages,
 * thread_replies, posts and files through the view search_entry_writes, and only after that adds
 * the triggers that keep the index current. The script calls corvane_search_text, so that SQL
 * function has to be registered on the connection before the script runs. kSearchVocabularySchema
 * reads search_text, which the first script creates.
 */
#pragma once

// The search index rebuilt so that a search touches only what it may find,
// newest first, without sorting:
// - Entry ids follow time: created_at (ms, clamped to 0..8e12) times 2^20,
//   plus the entries already made in that millisecond. Walking the full-text
//   index by rowid is walking the entries newest first, and before:/after:
//   become rowid ranges.
// - A third full-text column, scope, holds where an entry lives and what it
//   carries as tokens (its channel, or its workspace for posts; its author;
//   a link; a file), so the channels a member may read and the in:, from:
//   and has: filters are applied by the full-text index itself.
// Every write still goes through triggers, now into the view
// search_entry_writes, whose INSTEAD OF trigger is the one place that gives
// out ids. Replaces the tables and triggers of the first search index and
// fills the new one from what exists.

namespace corvane::search {

// The factor between a millisecond and an entry id, and the latest
// millisecond an id can stand for (later times share its slot).
inline constexpr long long kSearchIdsPerMillisecond = 1LL << 20;
// Both numbers appear again as 1048576 and 8000000000000 in the INSERT trigger of
// search_entry_writes, so a change here must be made there too. The clamp keeps every id inside a
// signed 64-bit integer: 8e12 × 1048576 is about 8.39e18, under the limit of about 9.22e18. For
// example, created_at 5 gives the slot 5,242,880 to 6,291,455. A negative created_at falls into
// slot 0, and anything after 8e12 shares the last slot.
inline constexpr long long kSearchLatestMillisecond = 8'000'000'000'000LL;

// Ids are given out only by search_entry_writes_insert. It clamps created_at and multiplies it
// into the first id of its slot. The LEFT JOIN with MAX finds the highest id already in that slot,
// so an entry gets slot.first when the slot is empty and one more otherwise: two entries at ms 5
// get 5,242,880 and then 5,242,881. An edit deletes the entry and inserts it again, so it comes
// back after the others of its millisecond. The backfill sorts by created_at and then by seq or
// position, so entries of one millisecond take ids in that order.
inline constexpr const char* kScopedSearchIndexSchema = R"sql(
DROP TRIGGER IF EXISTS search_entries_ai;
DROP TRIGGER IF EXISTS search_entries_ad;
DROP TRIGGER IF EXISTS search_entries_au;
DROP TRIGGER IF EXISTS search_message_ai;
DROP TRIGGER IF EXISTS search_message_au;
DROP TRIGGER IF EXISTS search_message_ad;
DROP TRIGGER IF EXISTS search_reply_ai;
DROP TRIGGER IF EXISTS search_reply_au;
DROP TRIGGER IF EXISTS search_reply_ad;
DROP TRIGGER IF EXISTS search_post_ai;
DROP TRIGGER IF EXISTS search_post_au;
DROP TRIGGER IF EXISTS search_post_ad;
DROP TRIGGER IF EXISTS search_file_ai;
DROP TRIGGER IF EXISTS search_file_au;
DROP TRIGGER IF EXISTS search_file_ad;
DROP TRIGGER IF EXISTS search_channel_ad;
DROP TRIGGER IF EXISTS search_org_ad;
DROP TABLE IF EXISTS search_text;
DROP TABLE IF EXISTS search_entries;

CREATE TABLE search_entries (
  id INTEGER PRIMARY KEY,             -- the row of search_text; ordered by created_at
  kind TEXT NOT NULL,                 -- 'message', 'thread_reply', 'post', 'file'
  source_id TEXT NOT NULL,
  org_id TEXT NOT NULL,
  channel_id TEXT,                    -- NULL for posts
  message_id TEXT,                    -- the message; a reply's parent; a file's message
  author_id TEXT,
  created_at INTEGER NOT NULL,        -- ms
  has_link INTEGER NOT NULL DEFAULT 0,
  has_file INTEGER NOT NULL DEFAULT 0,
  title TEXT NOT NULL DEFAULT '',     -- posts: the title; files: the name
  body TEXT NOT NULL DEFAULT '',      -- plain text
  -- Tokens of one word each (hex keeps any id in one token): c<channel> or
  -- p<workspace> for posts, a<author>, hlink, hfile.
  scope TEXT GENERATED ALWAYS AS (
    CASE WHEN channel_id IS NULL THEN 'p' || hex(org_id) ELSE 'c' || hex(channel_id) END
    || CASE WHEN author_id IS NULL THEN '' ELSE ' a' || hex(author_id) END
    || CASE WHEN has_link THEN ' hlink' ELSE '' END
    || CASE WHEN has_file THEN ' hfile' ELSE '' END) VIRTUAL,
  UNIQUE (kind, source_id)
);
CREATE INDEX search_entries_by_org ON search_entries(org_id);
CREATE INDEX search_entries_by_channel ON search_entries(channel_id);
CREATE INDEX search_entries_by_message ON search_entries(message_id);
CREATE VIRTUAL TABLE search_text USING fts5(
  title, body, scope, content='search_entries', content_rowid='id',
  tokenize='unicode61 remove_diacritics 2', prefix='2 3');

CREATE TRIGGER search_entries_ai AFTER INSERT ON search_entries BEGIN
  INSERT INTO search_text(rowid, title, body, scope) VALUES (NEW.id, NEW.title, NEW.body, NEW.scope);
END;
CREATE TRIGGER search_entries_ad AFTER DELETE ON search_entries BEGIN
  INSERT INTO search_text(search_text, rowid, title, body, scope) VALUES ('delete', OLD.id, OLD.title, OLD.body, OLD.scope);
END;
CREATE TRIGGER search_entries_au AFTER UPDATE OF title, body, has_link, has_file ON search_entries BEGIN
  INSERT INTO search_text(search_text, rowid, title, body, scope) VALUES ('delete', OLD.id, OLD.title, OLD.body, OLD.scope);
  INSERT INTO search_text(rowid, title, body, scope) VALUES (NEW.id, NEW.title, NEW.body, NEW.scope);
END;

CREATE VIEW search_entry_writes AS
  SELECT kind, source_id, org_id, channel_id, message_id, author_id, created_at, has_link, has_file, title, body
  FROM search_entries;
CREATE TRIGGER search_entry_writes_insert INSTEAD OF INSERT ON search_entry_writes BEGIN
  INSERT INTO search_entries (id, kind, source_id, org_id, channel_id, message_id, author_id, created_at,
                              has_link, has_file, title, body)
  SELECT COALESCE(MAX(e.id) + 1, slot.first), NEW.kind, NEW.source_id, NEW.org_id, NEW.channel_id, NEW.message_id,
         NEW.author_id, NEW.created_at, COALESCE(NEW.has_link, 0), COALESCE(NEW.has_file, 0),
         COALESCE(NEW.title, ''), COALESCE(NEW.body, '')
  FROM (SELECT min(max(NEW.created_at, 0), 8000000000000) * 1048576 AS first) AS slot
  LEFT JOIN search_entries e ON e.id >= slot.first AND e.id < slot.first + 1048576;
END;

-- What exists now, oldest first.
INSERT INTO search_entry_writes (kind, source_id, org_id, channel_id, message_id, author_id, created_at, has_link, has_file, body)
  SELECT 'message', m.id, c.org_id, m.channel_id, m.id, m.user_id, m.created_at,
         m.text LIKE '%http://%' OR m.text LIKE '%https://%',
         EXISTS (SELECT 1 FROM files f WHERE f.message_id = m.id), corvane_search_text(m.text)
  FROM messages m JOIN channels c ON c.id = m.channel_id
  WHERE m.deleted_at IS NULL ORDER BY m.created_at, m.seq;
INSERT INTO search_entry_writes (kind, source_id, org_id, channel_id, message_id, author_id, created_at, has_link, body)
  SELECT 'thread_reply', r.id, c.org_id, r.channel_id, r.parent_message_id, r.user_id, r.created_at,
         r.text LIKE '%http://%' OR r.text LIKE '%https://%', corvane_search_text(r.text)
  FROM thread_replies r JOIN channels c ON c.id = r.channel_id
  JOIN messages p ON p.id = r.parent_message_id AND p.deleted_at IS NULL
  WHERE r.deleted_at IS NULL ORDER BY r.created_at;
INSERT INTO search_entry_writes (kind, source_id, org_id, author_id, created_at, has_link, title, body)
  SELECT 'post', id, org_id, author_id, created_at,
         content LIKE '%http://%' OR content LIKE '%https://%', title, corvane_search_text(content)
  FROM posts ORDER BY created_at;
INSERT INTO search_entry_writes (kind, source_id, org_id, channel_id, message_id, author_id, created_at, has_file, title)
  SELECT 'file', f.id, f.org_id, m.channel_id, m.id, f.uploaded_by, m.created_at, 1, f.name
  FROM files f JOIN messages m ON m.id = f.message_id AND m.deleted_at IS NULL
  ORDER BY m.created_at, f.position;

CREATE TRIGGER search_message_ai AFTER INSERT ON messages WHEN NEW.deleted_at IS NULL BEGIN
  INSERT INTO search_entry_writes (kind, source_id, org_id, channel_id, message_id, author_id, created_at, has_link, has_file, body)
    SELECT 'message', NEW.id, c.org_id, NEW.channel_id, NEW.id, NEW.user_id, NEW.created_at,
           NEW.text LIKE '%http://%' OR NEW.text LIKE '%https://%',
           EXISTS (SELECT 1 FROM files f WHERE f.message_id = NEW.id), corvane_search_text(NEW.text)
    FROM channels c WHERE c.id = NEW.channel_id;
END;
-- An edit replaces the entry; a deletion takes the message's replies and
-- files with it, as none of them is shown any more.
CREATE TRIGGER search_message_au AFTER UPDATE OF text, deleted_at ON messages BEGIN
  DELETE FROM search_entries WHERE kind = 'message' AND source_id = OLD.id;
  DELETE FROM search_entries WHERE NEW.deleted_at IS NOT NULL AND message_id = OLD.id;
  INSERT INTO search_entry_writes (kind, source_id, org_id, channel_id, message_id, author_id, created_at, has_link, has_file, body)
    SELECT 'message', NEW.id, c.org_id, NEW.channel_id, NEW.id, NEW.user_id, NEW.created_at,
           NEW.text LIKE '%http://%' OR NEW.text LIKE '%https://%',
           EXISTS (SELECT 1 FROM files f WHERE f.message_id = NEW.id), corvane_search_text(NEW.text)
    FROM channels c WHERE c.id = NEW.channel_id AND NEW.deleted_at IS NULL;
END;
CREATE TRIGGER search_message_ad AFTER DELETE ON messages BEGIN
  DELETE FROM search_entries WHERE message_id = OLD.id;
END;

CREATE TRIGGER search_reply_ai AFTER INSERT ON thread_replies WHEN NEW.deleted_at IS NULL BEGIN
  INSERT INTO search_entry_writes (kind, source_id, org_id, channel_id, message_id, author_id, created_at, has_link, body)
    SELECT 'thread_reply', NEW.id, c.org_id, NEW.channel_id, NEW.parent_message_id, NEW.user_id, NEW.created_at,
           NEW.text LIKE '%http://%' OR NEW.text LIKE '%https://%', corvane_search_text(NEW.text)
    FROM channels c WHERE c.id = NEW.channel_id;
END;
CREATE TRIGGER search_reply_au AFTER UPDATE OF text, deleted_at ON thread_replies BEGIN
  DELETE FROM search_entries WHERE kind = 'thread_reply' AND source_id = OLD.id;
  INSERT INTO search_entry_writes (kind, source_id, org_id, channel_id, message_id, author_id, created_at, has_link, body)
    SELECT 'thread_reply', NEW.id, c.org_id, NEW.channel_id, NEW.parent_message_id, NEW.user_id, NEW.created_at,
           NEW.text LIKE '%http://%' OR NEW.text LIKE '%https://%', corvane_search_text(NEW.text)
    FROM channels c WHERE c.id = NEW.channel_id AND NEW.deleted_at IS NULL;
END;
CREATE TRIGGER search_reply_ad AFTER DELETE ON thread_replies BEGIN
  DELETE FROM search_entries WHERE kind = 'thread_reply' AND source_id = OLD.id;
END;

CREATE TRIGGER search_post_ai AFTER INSERT ON posts BEGIN
  INSERT INTO search_entry_writes (kind, source_id, org_id, author_id, created_at, has_link, title, body)
    VALUES ('post', NEW.id, NEW.org_id, NEW.author_id, NEW.created_at,
            NEW.content LIKE '%http://%' OR NEW.content LIKE '%https://%', NEW.title, corvane_search_text(NEW.content));
END;
CREATE TRIGGER search_post_au AFTER UPDATE OF title, content ON posts BEGIN
  DELETE FROM search_entries WHERE kind = 'post' AND source_id = OLD.id;
  INSERT INTO search_entry_writes (kind, source_id, org_id, author_id, created_at, has_link, title, body)
    VALUES ('post', NEW.id, NEW.org_id, NEW.author_id, NEW.created_at,
            NEW.content LIKE '%http://%' OR NEW.content LIKE '%https://%', NEW.title, corvane_search_text(NEW.content));
END;
CREATE TRIGGER search_post_ad AFTER DELETE ON posts BEGIN
  DELETE FROM search_entries WHERE kind = 'post' AND source_id = OLD.id;
END;

-- A file is found once a live message holds it, under that message's time.
CREATE TRIGGER search_file_ai AFTER INSERT ON files WHEN NEW.message_id IS NOT NULL BEGIN
  INSERT INTO search_entry_writes (kind, source_id, org_id, channel_id, message_id, author_id, created_at, has_file, title)
    SELECT 'file', NEW.id, NEW.org_id, m.channel_id, m.id, NEW.uploaded_by, m.created_at, 1, NEW.name
    FROM messages m WHERE m.id = NEW.message_id AND m.deleted_at IS NULL;
  UPDATE search_entries SET has_file = 1 WHERE kind = 'message' AND source_id = NEW.message_id AND has_file = 0;
END;
CREATE TRIGGER search_file_au AFTER UPDATE OF message_id, name ON files BEGIN
  DELETE FROM search_entries WHERE kind = 'file' AND source_id = OLD.id;
  INSERT INTO search_entry_writes (kind, source_id, org_id, channel_id, message_id, author_id, created_at, has_file, title)
    SELECT 'file', NEW.id, NEW.org_id, m.channel_id, m.id, NEW.uploaded_by, m.created_at, 1, NEW.name
    FROM messages m WHERE m.id = NEW.message_id AND m.deleted_at IS NULL;
  UPDATE search_entries SET has_file = 1 WHERE kind = 'message' AND source_id = NEW.message_id AND has_file = 0;
END;
CREATE TRIGGER search_file_ad AFTER DELETE ON files BEGIN
  DELETE FROM search_entries WHERE kind = 'file' AND source_id = OLD.id;
END;

-- Whatever a cascade leaves behind goes with its channel or workspace.
CREATE TRIGGER search_channel_ad AFTER DELETE ON channels BEGIN
  DELETE FROM search_entries WHERE channel_id = OLD.id;
END;
CREATE TRIGGER search_org_ad AFTER DELETE ON organizations BEGIN
  DELETE FROM search_entries WHERE org_id = OLD.id;
END;
)sql";

// The words of the index, so that a typed prefix can be searched as the few
// words it stands for instead of FTS5 gathering every match of the prefix
// into one list on each use.
inline constexpr const char* kSearchVocabularySchema = R"sql(
CREATE VIRTUAL TABLE search_vocabulary USING fts5vocab(search_text, 'row');
)sql";

}  // namespace corvane::search
