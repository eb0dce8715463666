/*
 * Holds the SQL script that builds the search index: a plain table search_entries with one row per
 * message, thread reply, post or file, an external-content FTS5 table search_text over its title
 * and body, and triggers that mirror every change. The order matters: the base table and indexes
 * come first, then the triggers that copy search_entries into search_text, then the backfill of
 * existing rows (which reaches search_text through those triggers), and only then the triggers on
 * the source tables. Source triggers replace an entry by deleting and inserting it again rather
 * than updating it, so the search_text triggers always see the old title and body. The backfill
 * calls corvane_search_text, so that function must be registered on the connection before the
 * script runs.
 */
#pragma once

// The search index's schema, applied once by the migrations. Triggers keep it
// in step with messages, thread replies, posts and files inside the very
// statement that changes them, so every writer (routes, seeds, apps) is
// covered and nothing found can be older than the transaction reading it.
// The text column is reduced from HTML by corvane_search_text (see
// index_text.hpp), registered on every connection.

namespace corvane::search {

inline constexpr const char* kSearchIndexSchema = R"sql(
CREATE TABLE search_entries (
  id INTEGER PRIMARY KEY,             -- the row of search_text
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
  UNIQUE (kind, source_id)
);
CREATE INDEX search_entries_by_org ON search_entries(org_id, created_at);
CREATE INDEX search_entries_by_channel ON search_entries(channel_id, created_at);
CREATE INDEX search_entries_by_author ON search_entries(author_id, created_at);
CREATE INDEX search_entries_by_message ON search_entries(message_id);
CREATE VIRTUAL TABLE search_text USING fts5(
  title, body, content='search_entries', content_rowid='id',
  tokenize='unicode61 remove_diacritics 2', prefix='2 3');

CREATE TRIGGER search_entries_ai AFTER INSERT ON search_entries BEGIN
  INSERT INTO search_text(rowid, title, body) VALUES (NEW.id, NEW.title, NEW.body);
END;
CREATE TRIGGER search_entries_ad AFTER DELETE ON search_entries BEGIN
  INSERT INTO search_text(search_text, rowid, title, body) VALUES ('delete', OLD.id, OLD.title, OLD.body);
END;
CREATE TRIGGER search_entries_au AFTER UPDATE OF title, body ON search_entries BEGIN
  INSERT INTO search_text(search_text, rowid, title, body) VALUES ('delete', OLD.id, OLD.title, OLD.body);
  INSERT INTO search_text(rowid, title, body) VALUES (NEW.id, NEW.title, NEW.body);
END;

-- What exists now, oldest first.
INSERT INTO search_entries (kind, source_id, org_id, channel_id, message_id, author_id, created_at, has_link, has_file, body)
  SELECT 'message', m.id, c.org_id, m.channel_id, m.id, m.user_id, m.created_at,
         m.text LIKE '%http://%' OR m.text LIKE '%https://%',
         EXISTS (SELECT 1 FROM files f WHERE f.message_id = m.id), corvane_search_text(m.text)
  FROM messages m JOIN channels c ON c.id = m.channel_id
  WHERE m.deleted_at IS NULL ORDER BY m.created_at, m.seq;
INSERT INTO search_entries (kind, source_id, org_id, channel_id, message_id, author_id, created_at, has_link, body)
  SELECT 'thread_reply', r.id, c.org_id, r.channel_id, r.parent_message_id, r.user_id, r.created_at,
         r.text LIKE '%http://%' OR r.text LIKE '%https://%', corvane_search_text(r.text)
  FROM thread_replies r JOIN channels c ON c.id = r.channel_id
  JOIN messages p ON p.id = r.parent_message_id AND p.deleted_at IS NULL
  WHERE r.deleted_at IS NULL ORDER BY r.created_at;
INSERT INTO search_entries (kind, source_id, org_id, author_id, created_at, has_link, title, body)
  SELECT 'post', id, org_id, author_id, created_at,
         content LIKE '%http://%' OR content LIKE '%https://%', title, corvane_search_text(content)
  FROM posts ORDER BY created_at;
INSERT INTO search_entries (kind, source_id, org_id, channel_id, message_id, author_id, created_at, has_file, title)
  SELECT 'file', f.id, f.org_id, m.channel_id, m.id, f.uploaded_by, m.created_at, 1, f.name
  FROM files f JOIN messages m ON m.id = f.message_id AND m.deleted_at IS NULL
  ORDER BY m.created_at, f.position;

CREATE TRIGGER search_message_ai AFTER INSERT ON messages WHEN NEW.deleted_at IS NULL BEGIN
  INSERT INTO search_entries (kind, source_id, org_id, channel_id, message_id, author_id, created_at, has_link, has_file, body)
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
  INSERT INTO search_entries (kind, source_id, org_id, channel_id, message_id, author_id, created_at, has_link, has_file, body)
    SELECT 'message', NEW.id, c.org_id, NEW.channel_id, NEW.id, NEW.user_id, NEW.created_at,
           NEW.text LIKE '%http://%' OR NEW.text LIKE '%https://%',
           EXISTS (SELECT 1 FROM files f WHERE f.message_id = NEW.id), corvane_search_text(NEW.text)
    FROM channels c WHERE c.id = NEW.channel_id AND NEW.deleted_at IS NULL;
END;
CREATE TRIGGER search_message_ad AFTER DELETE ON messages BEGIN
  DELETE FROM search_entries WHERE message_id = OLD.id;
END;

CREATE TRIGGER search_reply_ai AFTER INSERT ON thread_replies WHEN NEW.deleted_at IS NULL BEGIN
  INSERT INTO search_entries (kind, source_id, org_id, channel_id, message_id, author_id, created_at, has_link, body)
    SELECT 'thread_reply', NEW.id, c.org_id, NEW.channel_id, NEW.parent_message_id, NEW.user_id, NEW.created_at,
           NEW.text LIKE '%http://%' OR NEW.text LIKE '%https://%', corvane_search_text(NEW.text)
    FROM channels c WHERE c.id = NEW.channel_id;
END;
CREATE TRIGGER search_reply_au AFTER UPDATE OF text, deleted_at ON thread_replies BEGIN
  DELETE FROM search_entries WHERE kind = 'thread_reply' AND source_id = OLD.id;
  INSERT INTO search_entries (kind, source_id, org_id, channel_id, message_id, author_id, created_at, has_link, body)
    SELECT 'thread_reply', NEW.id, c.org_id, NEW.channel_id, NEW.parent_message_id, NEW.user_id, NEW.created_at,
           NEW.text LIKE '%http://%' OR NEW.text LIKE '%https://%', corvane_search_text(NEW.text)
    FROM channels c WHERE c.id = NEW.channel_id AND NEW.deleted_at IS NULL;
END;
CREATE TRIGGER search_reply_ad AFTER DELETE ON thread_replies BEGIN
  DELETE FROM search_entries WHERE kind = 'thread_reply' AND source_id = OLD.id;
END;

CREATE TRIGGER search_post_ai AFTER INSERT ON posts BEGIN
  INSERT INTO search_entries (kind, source_id, org_id, author_id, created_at, has_link, title, body)
    VALUES ('post', NEW.id, NEW.org_id, NEW.author_id, NEW.created_at,
            NEW.content LIKE '%http://%' OR NEW.content LIKE '%https://%', NEW.title, corvane_search_text(NEW.content));
END;
CREATE TRIGGER search_post_au AFTER UPDATE OF title, content ON posts BEGIN
  DELETE FROM search_entries WHERE kind = 'post' AND source_id = OLD.id;
  INSERT INTO search_entries (kind, source_id, org_id, author_id, created_at, has_link, title, body)
    VALUES ('post', NEW.id, NEW.org_id, NEW.author_id, NEW.created_at,
            NEW.content LIKE '%http://%' OR NEW.content LIKE '%https://%', NEW.title, corvane_search_text(NEW.content));
END;
CREATE TRIGGER search_post_ad AFTER DELETE ON posts BEGIN
  DELETE FROM search_entries WHERE kind = 'post' AND source_id = OLD.id;
END;

-- A file is found once a live message holds it, under that message's time.
CREATE TRIGGER search_file_ai AFTER INSERT ON files WHEN NEW.message_id IS NOT NULL BEGIN
  INSERT INTO search_entries (kind, source_id, org_id, channel_id, message_id, author_id, created_at, has_file, title)
    SELECT 'file', NEW.id, NEW.org_id, m.channel_id, m.id, NEW.uploaded_by, m.created_at, 1, NEW.name
    FROM messages m WHERE m.id = NEW.message_id AND m.deleted_at IS NULL;
  UPDATE search_entries SET has_file = 1 WHERE kind = 'message' AND source_id = NEW.message_id;
END;
CREATE TRIGGER search_file_au AFTER UPDATE OF message_id, name ON files BEGIN
  DELETE FROM search_entries WHERE kind = 'file' AND source_id = OLD.id;
  INSERT INTO search_entries (kind, source_id, org_id, channel_id, message_id, author_id, created_at, has_file, title)
    SELECT 'file', NEW.id, NEW.org_id, m.channel_id, m.id, NEW.uploaded_by, m.created_at, 1, NEW.name
    FROM messages m WHERE m.id = NEW.message_id AND m.deleted_at IS NULL;
  UPDATE search_entries SET has_file = 1 WHERE kind = 'message' AND source_id = NEW.message_id;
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

}  // namespace corvane::search
