/*
 * Holds the database schema as SQL text, one script for each version, and gathers the scripts into
 * an array in the order they must run. The order matters because later scripts build on earlier
 * ones: script 3, for example, adds columns to events and viewer_identities, which script 1
 * creates, and script 7 fills its new column from data already stored. Rules such as uniqueness
 * and value ranges are written into the tables, so a write that breaks one fails in SQLite.
 */
#include "store/db/schema.hpp"

namespace corvalith::store {

namespace {

// The unique index on events skips rows whose source_id is NULL, so many events without one can
// share a platform. The CHECK on alert_queue leaves room for a single row, with id 1. The key of
// goal_contributions lets one source event count once towards each goal, though it may count
// towards several goals. AUTOINCREMENT keeps the numbers of deleted events, quotes and viewers
// from being given out again. The REFERENCES clauses, with their cascades, act only where foreign
// key enforcement is switched on for the connection.
constexpr std::string_view kScript1 = R"sql(
-- Configuration objects (overlays, rules, goals and the like) are stored as
-- JSON documents whose form is fixed by the program's record types; only
-- tables that need lookups or uniqueness rules get real columns.
CREATE TABLE settings (
  key        TEXT PRIMARY KEY,
  value      TEXT NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE accounts (
  platform     TEXT PRIMARY KEY,
  user_id      TEXT NOT NULL,
  login        TEXT NOT NULL,
  display_name TEXT NOT NULL,
  avatar_url   TEXT,
  scopes       TEXT NOT NULL DEFAULT '[]',
  connected_at INTEGER NOT NULL
);
CREATE TABLE overlays (
  id         TEXT PRIMARY KEY,
  name       TEXT NOT NULL,
  token      TEXT NOT NULL UNIQUE,
  width      INTEGER NOT NULL,
  height     INTEGER NOT NULL,
  widgets    TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE alert_rules (
  id         TEXT PRIMARY KEY,
  position   INTEGER NOT NULL,
  rule       TEXT NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE media (
  id         TEXT PRIMARY KEY,
  kind       TEXT NOT NULL,
  name       TEXT NOT NULL,
  mime       TEXT NOT NULL,
  bytes      INTEGER NOT NULL,
  sha256     TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE events (
  seq         INTEGER PRIMARY KEY AUTOINCREMENT,
  id          TEXT NOT NULL UNIQUE,
  platform    TEXT NOT NULL,
  source_id   TEXT,
  kind        TEXT NOT NULL,
  origin      TEXT NOT NULL,
  occurred_at INTEGER NOT NULL,
  received_at INTEGER NOT NULL,
  actor_id    TEXT,
  actor_name  TEXT,
  data        TEXT NOT NULL
);
-- A platform's event id is stored once, ever: the second line of
-- de-duplication after the in-memory window.
CREATE UNIQUE INDEX events_source ON events(platform, source_id) WHERE source_id IS NOT NULL;
CREATE INDEX events_kind_seq ON events(kind, seq);
CREATE INDEX events_actor ON events(platform, actor_id);
CREATE TABLE alert_queue (
  id    INTEGER PRIMARY KEY CHECK (id = 1),
  state TEXT NOT NULL
);
CREATE TABLE goals (
  id   TEXT PRIMARY KEY,
  goal TEXT NOT NULL
);
CREATE TABLE goal_contributions (
  goal_id   TEXT NOT NULL REFERENCES goals(id) ON DELETE CASCADE,
  platform  TEXT NOT NULL,
  source_id TEXT NOT NULL,
  amount    INTEGER NOT NULL,
  PRIMARY KEY (goal_id, platform, source_id)
);
CREATE TABLE commands (
  id      TEXT PRIMARY KEY,
  command TEXT NOT NULL
);
CREATE TABLE timers (
  id    TEXT PRIMARY KEY,
  timer TEXT NOT NULL
);
CREATE TABLE counters (
  name  TEXT PRIMARY KEY,
  value INTEGER NOT NULL
);
CREATE TABLE quotes (
  id       INTEGER PRIMARY KEY AUTOINCREMENT,
  text     TEXT NOT NULL,
  added_by TEXT NOT NULL,
  at       INTEGER NOT NULL
);
CREATE TABLE viewers (
  id   INTEGER PRIMARY KEY AUTOINCREMENT,
  note TEXT NOT NULL DEFAULT ''
);
CREATE TABLE viewer_identities (
  platform     TEXT NOT NULL,
  user_id      TEXT NOT NULL,
  viewer_id    INTEGER NOT NULL REFERENCES viewers(id) ON DELETE CASCADE,
  login        TEXT NOT NULL,
  display_name TEXT NOT NULL,
  first_seen   INTEGER NOT NULL,
  last_seen    INTEGER NOT NULL,
  messages     INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (platform, user_id)
);
CREATE TABLE tts_pending (
  id         TEXT PRIMARY KEY,
  event_id   TEXT NOT NULL,
  text       TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
)sql";

// SQLite adds a NOT NULL column only with a non-null default, and that default gives the events
// already stored hidden = 0. With kind and hidden fixed, the index returns rows in seq order
// without a sort.
constexpr std::string_view kScript2 = R"sql(
-- Moderation survives reloads: a removed message never returns to snapshots.
ALTER TABLE events ADD COLUMN hidden INTEGER NOT NULL DEFAULT 0;
CREATE INDEX events_hidden_kind_seq ON events(kind, hidden, seq);
)sql";

// The partial index holds just the rows with held = 1, so it stays small, and SQLite considers it
// only for queries whose WHERE clause implies that condition. No constraint ties held to hidden,
// so the code that writes held has to keep the two in step.
constexpr std::string_view kScript3 = R"sql(
-- Held messages wait for a moderator across restarts; held implies hidden.
ALTER TABLE events ADD COLUMN held INTEGER NOT NULL DEFAULT 0;
CREATE INDEX events_held ON events(held) WHERE held = 1;
ALTER TABLE viewer_identities ADD COLUMN timeouts INTEGER NOT NULL DEFAULT 0;
)sql";

// The new columns have no default, so entries already waiting get NULL in all three and readers
// must accept that. Here amount is text, unlike the integer amount in goal_contributions.
constexpr std::string_view kScript4 = R"sql(
-- The approval list shows sender and amount without the event, which may be
-- a test event or pruned chat.
ALTER TABLE tts_pending ADD COLUMN platform TEXT;
ALTER TABLE tts_pending ADD COLUMN name TEXT;
ALTER TABLE tts_pending ADD COLUMN amount TEXT;
)sql";

// The balance belongs to the viewers row, so every identity with the same viewer_id draws on it.
// Taking 50 from a balance of 30 would store -20, so the CHECK fails that statement. In
// loyalty_awards a second insert of the same platform and source_id conflicts, which is how a
// repeat is noticed. The login index serves comparisons that use NOCASE, which ignores case for
// ASCII letters only.
constexpr std::string_view kScript5 = R"sql(
-- One balance per person, shared by linked accounts. The CHECK is the last
-- line of defence against a negative balance.
CREATE TABLE loyalty_balances (
  viewer_id  INTEGER PRIMARY KEY REFERENCES viewers(id) ON DELETE CASCADE,
  points     INTEGER NOT NULL DEFAULT 0 CHECK (points >= 0),
  updated_at INTEGER NOT NULL
);
CREATE INDEX loyalty_top ON loyalty_balances(points DESC);
-- Support events that already paid a bonus, so a redelivery pays once.
CREATE TABLE loyalty_awards (
  platform  TEXT NOT NULL,
  source_id TEXT NOT NULL,
  at        INTEGER NOT NULL,
  PRIMARY KEY (platform, source_id)
);
CREATE INDEX viewer_identities_login ON viewer_identities(platform, login COLLATE NOCASE);
)sql";

// The key allows one row for each viewer in a giveaway, so a second payment has to update that row
// or fail. A free entry can't be recorded here, because amount must be above zero.
constexpr std::string_view kScript6 = R"sql(
-- Points paid to enter a giveaway that has not finished; taken in the same
-- transaction as the balance, refunded at start when left behind.
CREATE TABLE giveaway_spend (
  giveaway_id TEXT NOT NULL,
  viewer_id   INTEGER NOT NULL REFERENCES viewers(id) ON DELETE CASCADE,
  amount      INTEGER NOT NULL CHECK (amount > 0),
  at          INTEGER NOT NULL,
  PRIMARY KEY (giveaway_id, viewer_id)
);
)sql";

// The UPDATE must follow the ALTER that creates its column. An identity with 12 messages and
// last_seen 5000 gets last_message_at 5000, an estimate that may be a little late; one with 0
// messages keeps NULL, meaning no chat is known.
constexpr std::string_view kScript7 = R"sql(
-- When each account last chatted (a follow also counts as seen, not as chat).
ALTER TABLE viewer_identities ADD COLUMN last_message_at INTEGER;
UPDATE viewer_identities SET last_message_at = last_seen WHERE messages > 0;
)sql";

// NOCASE on login also governs the primary key, so "Anna" and "anna" on one platform are the same
// entry. Since points must stay above zero, an entry that has been used up has to be deleted, not
// set to 0. The key of imported_tips makes a second import of the same tip conflict instead of
// counting it twice; a tip of zero is allowed.
constexpr std::string_view kScript8 = R"sql(
-- Imported points wait for people not seen yet: matched by user id, else by
-- login, never by display name; YouTube entries without an id need a match.
CREATE TABLE pending_points (
  platform    TEXT NOT NULL,
  login       TEXT NOT NULL COLLATE NOCASE,
  user_id     TEXT,
  needs_match INTEGER NOT NULL DEFAULT 0,
  points      INTEGER NOT NULL CHECK (points > 0),
  source      TEXT NOT NULL,
  updated_at  INTEGER NOT NULL,
  PRIMARY KEY (platform, login)
);
-- Tip history from other services, apart from the event log so old tips
-- never flood the feed, the recap or goals.
CREATE TABLE imported_tips (
  source       TEXT NOT NULL,
  source_id    TEXT NOT NULL,
  occurred_at  INTEGER NOT NULL,
  name         TEXT NOT NULL,
  amount_minor INTEGER NOT NULL CHECK (amount_minor >= 0),
  currency     TEXT NOT NULL,
  message      TEXT,
  provider     TEXT NOT NULL,
  imported_at  INTEGER NOT NULL,
  PRIMARY KEY (source, source_id)
);
)sql";

// A new kind of design needs a migration that changes the CHECK list, or its inserts fail. The
// design column has no default and no foreign key: existing overlays get NULL, and SQLite doesn't
// verify that a value matches a row in designs.
constexpr std::string_view kScript9 = R"sql(
-- The streamer's own designs; built-in ones ship with the program.
CREATE TABLE designs (
  id         TEXT PRIMARY KEY,
  kind       TEXT NOT NULL CHECK (kind IN ('alert', 'theme', 'scene', 'widget')),
  name       TEXT NOT NULL,
  data       TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX designs_by_kind ON designs(kind, updated_at);
ALTER TABLE overlays ADD COLUMN design TEXT;
)sql";

// watch_time uses the same key as viewer_identities but doesn't refer to it, so minutes can be
// stored for an account that has no identity row, and they stay when that row is deleted.
constexpr std::string_view kScript10 = R"sql(
CREATE TABLE markers (
  id                INTEGER PRIMARY KEY AUTOINCREMENT,
  at                INTEGER NOT NULL,
  stream_started_at INTEGER,
  kind              TEXT NOT NULL,
  label             TEXT NOT NULL,
  platform          TEXT,
  clip              INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX markers_by_time ON markers(at);
CREATE TABLE watch_time (
  platform   TEXT NOT NULL,
  user_id    TEXT NOT NULL,
  minutes    INTEGER NOT NULL DEFAULT 0,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (platform, user_id)
);
)sql";

// position is indexed but not unique, so two rules may share a position while they are being
// reordered.
constexpr std::string_view kScript11 = R"sql(
CREATE TABLE autoreplies (
  id       TEXT PRIMARY KEY,
  position INTEGER NOT NULL,
  rule     TEXT NOT NULL
);
CREATE INDEX autoreplies_by_position ON autoreplies(position);
)sql";

// The order of the columns matters: origin, hidden and kind are matched by equality first, then
// occurred_at can be searched as a range, with seq ordering events of the same time.
constexpr std::string_view kScript12 = R"sql(
-- Period queries, latest-of-a-kind and reversal lookups without a full scan.
CREATE INDEX IF NOT EXISTS events_origin_hidden_kind_at ON events(origin, hidden, kind, occurred_at, seq);
)sql";

// The UNIQUE on key_hash also gives SQLite an index for finding a key by its hash. The audit table
// copies key_name and has no foreign key, so its entries stay readable after a key is renamed or
// deleted.
constexpr std::string_view kScript13 = R"sql(
CREATE TABLE api_keys (
  id          TEXT PRIMARY KEY,
  name        TEXT NOT NULL,
  prefix      TEXT NOT NULL,
  key_hash    TEXT NOT NULL UNIQUE,
  scopes_json TEXT NOT NULL,
  created_at  INTEGER NOT NULL,
  expires_at  INTEGER,
  last_used   INTEGER,
  revoked_at  INTEGER
);
CREATE INDEX idx_api_keys_created ON api_keys(created_at DESC);
CREATE TABLE api_key_audit (
  id       TEXT PRIMARY KEY,
  key_id   TEXT NOT NULL,
  key_name TEXT NOT NULL,
  method   TEXT NOT NULL,
  path     TEXT NOT NULL,
  status   INTEGER NOT NULL,
  at       INTEGER NOT NULL
);
CREATE INDEX idx_api_key_audit_at ON api_key_audit(at DESC);
)sql";

// IF NOT EXISTS skips a table that is already there without comparing its columns. store_undo
// keeps its own title and snapshot and has no foreign key to store_installs, so an undo entry can
// outlive the install row it describes. The default '[]' lets displaced_defaults be parsed as an
// empty list.
constexpr std::string_view kScript14 = R"sql(
CREATE TABLE IF NOT EXISTS store_installs (
  item_id            TEXT PRIMARY KEY,
  kind               TEXT NOT NULL,
  format             TEXT NOT NULL,
  title              TEXT NOT NULL,
  version            TEXT NOT NULL,
  creator_id         TEXT NOT NULL,
  creator_name       TEXT NOT NULL,
  package_sha256     TEXT NOT NULL,
  design_ids         TEXT NOT NULL,
  rule_ids           TEXT NOT NULL,
  plugin_id          TEXT,
  displaced_defaults TEXT NOT NULL DEFAULT '[]',
  installed_at       INTEGER NOT NULL,
  updated_at         INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS store_undo (
  token         TEXT PRIMARY KEY,
  action        TEXT NOT NULL,
  item_id       TEXT NOT NULL,
  item_title    TEXT NOT NULL,
  snapshot_json TEXT NOT NULL,
  created_at    INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS store_undo_created_at ON store_undo(created_at DESC);
)sql";

// value may be NULL, which keeps an unknown total apart from a real 0. The key leaves one row for
// each platform and metric, so a new reading replaces the last one and no history builds up.
constexpr std::string_view kScript15 = R"sql(
-- The last totals read from each channel, so a counter shows a number at once.
CREATE TABLE IF NOT EXISTS channel_totals (
  platform        TEXT NOT NULL,
  metric          TEXT NOT NULL,
  value           INTEGER,
  status          TEXT NOT NULL,
  reason          TEXT,
  rounded         INTEGER NOT NULL DEFAULT 0,
  since_connected INTEGER NOT NULL DEFAULT 0,
  updated_at      INTEGER,
  PRIMARY KEY (platform, metric)
);
)sql";

}  // namespace

// A new script goes at the end, together with a higher kSchemaVersion. Too many entries for the
// array don't compile, but too few do, and leave empty scripts at the end.
const std::array<std::string_view, kSchemaVersion> kMigrationScripts = {
    kScript1, kScript2, kScript3,  kScript4,  kScript5,  kScript6,  kScript7, kScript8,
    kScript9, kScript10, kScript11, kScript12, kScript13, kScript14, kScript15,
};

}  // namespace corvalith::store
