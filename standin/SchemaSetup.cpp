// SPDX-License-Identifier: MIT
#include "standin/SchemaSetup.h"

#include "standin/Database.h"

namespace kovalt::standin {

namespace {

// Most collections keep each record as one JSON document; the columns a query filters or sorts on
// are generated from the document so they can never disagree with it. `scope` is the owning user,
// or the household for the shared ledger; `key` is the record's text id where it has one.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  username TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL,
  ledger_name TEXT NOT NULL,
  household INTEGER NOT NULL DEFAULT 0,
  pw_salt BLOB NOT NULL,
  pw_hash BLOB NOT NULL,
  pw_iterations INTEGER NOT NULL,
  created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS tokens(
  hash BLOB PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS relations(
  admin_id INTEGER NOT NULL REFERENCES users(id),
  member_id INTEGER NOT NULL UNIQUE REFERENCES users(id));
CREATE TABLE IF NOT EXISTS relay_calls(
  user_id INTEGER NOT NULL,
  day TEXT NOT NULL,
  calls INTEGER NOT NULL,
  PRIMARY KEY(user_id, day));
CREATE TABLE IF NOT EXISTS relay_tokens(
  hash BLOB PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS documents(
  scope INTEGER NOT NULL,
  name TEXT NOT NULL,
  doc TEXT NOT NULL CHECK(json_valid(doc)),
  PRIMARY KEY(scope, name));
CREATE TABLE IF NOT EXISTS time_categories(
  user_id INTEGER NOT NULL,
  id INTEGER NOT NULL,
  name TEXT NOT NULL,
  color TEXT NOT NULL,
  keywords TEXT NOT NULL DEFAULT '',
  sort_order INTEGER NOT NULL,
  value_dim TEXT NOT NULL,
  deleted INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(user_id, id));
CREATE TABLE IF NOT EXISTS timers(
  user_id INTEGER PRIMARY KEY,
  doc TEXT NOT NULL CHECK(json_valid(doc)));
CREATE TABLE IF NOT EXISTS asset_images(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  scope INTEGER NOT NULL,
  asset_id INTEGER NOT NULL,
  photo_key TEXT NOT NULL UNIQUE,
  kind TEXT NOT NULL,
  content_type TEXT NOT NULL,
  bytes BLOB NOT NULL,
  sort_order INTEGER NOT NULL,
  created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS chat_sessions(
  user_id INTEGER NOT NULL,
  id TEXT NOT NULL,
  doc TEXT NOT NULL CHECK(json_valid(doc)),
  next_seq INTEGER NOT NULL DEFAULT 1,
  last_active TEXT GENERATED ALWAYS AS (json_extract(doc, '$.last_active_at')) VIRTUAL,
  PRIMARY KEY(user_id, id));
CREATE TABLE IF NOT EXISTS chat_messages(
  user_id INTEGER NOT NULL,
  session_id TEXT NOT NULL,
  id TEXT NOT NULL,
  seq INTEGER NOT NULL,
  role TEXT NOT NULL,
  kind TEXT NOT NULL,
  content TEXT NOT NULL,
  ts TEXT NOT NULL,
  PRIMARY KEY(user_id, session_id, id));

CREATE TABLE IF NOT EXISTS finance_categories(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT, doc TEXT NOT NULL CHECK(json_valid(doc)),
  name TEXT GENERATED ALWAYS AS (json_extract(doc, '$.name')) VIRTUAL,
  sort_order INTEGER GENERATED ALWAYS AS (json_extract(doc, '$.sort_order')) VIRTUAL);
CREATE TABLE IF NOT EXISTS transactions(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT, doc TEXT NOT NULL CHECK(json_valid(doc)),
  day TEXT GENERATED ALWAYS AS (
    CASE WHEN substr(json_extract(doc, '$.date'), 3, 1) = '/'
      THEN substr(json_extract(doc, '$.date'), 7, 4) || '-' || substr(json_extract(doc, '$.date'), 4, 2) || '-'
           || substr(json_extract(doc, '$.date'), 1, 2)
      ELSE json_extract(doc, '$.date') END) VIRTUAL,
  account_id INTEGER GENERATED ALWAYS AS (json_extract(doc, '$.account_id')) VIRTUAL,
  reconciled_with TEXT GENERATED ALWAYS AS (json_extract(doc, '$.reconciled_with')) VIRTUAL);
CREATE INDEX IF NOT EXISTS transactions_day ON transactions(scope, day);
CREATE TABLE IF NOT EXISTS transaction_items(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT, doc TEXT NOT NULL CHECK(json_valid(doc)),
  transaction_id INTEGER GENERATED ALWAYS AS (json_extract(doc, '$.transaction_id')) VIRTUAL);
CREATE INDEX IF NOT EXISTS transaction_items_transaction ON transaction_items(scope, transaction_id);
CREATE TABLE IF NOT EXISTS review_rows(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT, doc TEXT NOT NULL CHECK(json_valid(doc)),
  state TEXT GENERATED ALWAYS AS (json_extract(doc, '$.state')) VIRTUAL);
CREATE TABLE IF NOT EXISTS reconcile_rules(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT, doc TEXT NOT NULL CHECK(json_valid(doc)));
CREATE TABLE IF NOT EXISTS reconcile_ignores(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT, doc TEXT NOT NULL CHECK(json_valid(doc)));
CREATE TABLE IF NOT EXISTS accounts(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT, doc TEXT NOT NULL CHECK(json_valid(doc)),
  archived INTEGER GENERATED ALWAYS AS (json_extract(doc, '$.archived_at') IS NOT NULL) VIRTUAL,
  sort_order INTEGER GENERATED ALWAYS AS (json_extract(doc, '$.sort_order')) VIRTUAL);
CREATE TABLE IF NOT EXISTS balance_snapshots(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT, doc TEXT NOT NULL CHECK(json_valid(doc)),
  account_id INTEGER GENERATED ALWAYS AS (json_extract(doc, '$.account_id')) VIRTUAL,
  as_of TEXT GENERATED ALWAYS AS (json_extract(doc, '$.as_of_date')) VIRTUAL);
CREATE TABLE IF NOT EXISTS physical_assets(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT, doc TEXT NOT NULL CHECK(json_valid(doc)),
  archived INTEGER GENERATED ALWAYS AS (json_extract(doc, '$.archived_at') IS NOT NULL) VIRTUAL,
  status TEXT GENERATED ALWAYS AS (json_extract(doc, '$.status')) VIRTUAL);
CREATE TABLE IF NOT EXISTS pending_items(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT NOT NULL, doc TEXT NOT NULL CHECK(json_valid(doc)),
  status TEXT GENERATED ALWAYS AS (json_extract(doc, '$.status')) VIRTUAL,
  domain TEXT GENERATED ALWAYS AS (json_extract(doc, '$.domain')) VIRTUAL);
CREATE TABLE IF NOT EXISTS time_entries(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT, doc TEXT NOT NULL CHECK(json_valid(doc)),
  date TEXT GENERATED ALWAYS AS (json_extract(doc, '$.date')) VIRTUAL,
  start_time TEXT GENERATED ALWAYS AS (json_extract(doc, '$.start_time')) VIRTUAL,
  confirmed INTEGER GENERATED ALWAYS AS (json_extract(doc, '$.confirmed')) VIRTUAL);
CREATE INDEX IF NOT EXISTS time_entries_date ON time_entries(scope, date);
CREATE TABLE IF NOT EXISTS body_metrics(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT, doc TEXT NOT NULL CHECK(json_valid(doc)),
  date TEXT GENERATED ALWAYS AS (json_extract(doc, '$.date')) VIRTUAL,
  metric_type TEXT GENERATED ALWAYS AS (json_extract(doc, '$.metric_type')) VIRTUAL,
  recorded_at TEXT GENERATED ALWAYS AS (json_extract(doc, '$.recorded_at')) VIRTUAL);
CREATE INDEX IF NOT EXISTS body_metrics_type ON body_metrics(scope, metric_type, date);
CREATE TABLE IF NOT EXISTS diet_entries(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT, doc TEXT NOT NULL CHECK(json_valid(doc)),
  date TEXT GENERATED ALWAYS AS (json_extract(doc, '$.date')) VIRTUAL);
CREATE TABLE IF NOT EXISTS diet_foods(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT NOT NULL, doc TEXT NOT NULL CHECK(json_valid(doc)));
CREATE TABLE IF NOT EXISTS diet_templates(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT NOT NULL, doc TEXT NOT NULL CHECK(json_valid(doc)));
CREATE TABLE IF NOT EXISTS diet_cards(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT NOT NULL, doc TEXT NOT NULL CHECK(json_valid(doc)),
  status TEXT GENERATED ALWAYS AS (json_extract(doc, '$.status')) VIRTUAL);
CREATE TABLE IF NOT EXISTS fitness_entries(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT, doc TEXT NOT NULL CHECK(json_valid(doc)),
  date TEXT GENERATED ALWAYS AS (json_extract(doc, '$.date')) VIRTUAL);
CREATE TABLE IF NOT EXISTS deadlines(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT NOT NULL, doc TEXT NOT NULL CHECK(json_valid(doc)),
  due_at TEXT GENERATED ALWAYS AS (json_extract(doc, '$.due_at')) VIRTUAL);
CREATE TABLE IF NOT EXISTS mails(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT, doc TEXT NOT NULL CHECK(json_valid(doc)),
  received_at TEXT GENERATED ALWAYS AS (json_extract(doc, '$.received_at')) VIRTUAL,
  status TEXT GENERATED ALWAYS AS (json_extract(doc, '$.status')) VIRTUAL,
  is_ad INTEGER GENERATED ALWAYS AS (json_extract(doc, '$.is_ad')) VIRTUAL);
CREATE TABLE IF NOT EXISTS reports(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT NOT NULL, doc TEXT NOT NULL CHECK(json_valid(doc)),
  period TEXT GENERATED ALWAYS AS (json_extract(doc, '$.period')) VIRTUAL,
  generated_at TEXT GENERATED ALWAYS AS (json_extract(doc, '$.generated_at')) VIRTUAL);
CREATE TABLE IF NOT EXISTS asset_pages(
  id INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, key TEXT NOT NULL, doc TEXT NOT NULL CHECK(json_valid(doc)));
)SQL";

// Every write to the ledger leaves the id of the row it touched (a split line counts for its
// transaction), so a client holding the ledger up to `seq` can ask for what changed after it. The
// epoch tells this database's sequence from that of a database made afresh.
constexpr const char* kLedgerChanges = R"SQL(
CREATE TABLE IF NOT EXISTS ledger_epoch(id INTEGER PRIMARY KEY CHECK(id = 1), value TEXT NOT NULL);
INSERT OR IGNORE INTO ledger_epoch VALUES(1, lower(hex(randomblob(8))));
CREATE TABLE IF NOT EXISTS ledger_changes(
  seq INTEGER PRIMARY KEY AUTOINCREMENT, scope INTEGER NOT NULL, transaction_id INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS ledger_changes_scope ON ledger_changes(scope, seq);
CREATE TRIGGER IF NOT EXISTS transactions_inserted AFTER INSERT ON transactions BEGIN
  INSERT INTO ledger_changes(scope, transaction_id) VALUES(NEW.scope, NEW.id); END;
CREATE TRIGGER IF NOT EXISTS transactions_updated AFTER UPDATE ON transactions BEGIN
  INSERT INTO ledger_changes(scope, transaction_id) VALUES(OLD.scope, OLD.id);
  INSERT INTO ledger_changes(scope, transaction_id) SELECT NEW.scope, NEW.id WHERE NEW.scope != OLD.scope OR NEW.id != OLD.id; END;
CREATE TRIGGER IF NOT EXISTS transactions_deleted AFTER DELETE ON transactions BEGIN
  INSERT INTO ledger_changes(scope, transaction_id) VALUES(OLD.scope, OLD.id); END;
CREATE TRIGGER IF NOT EXISTS transaction_items_inserted AFTER INSERT ON transaction_items BEGIN
  INSERT INTO ledger_changes(scope, transaction_id) VALUES(NEW.scope, json_extract(NEW.doc, '$.transaction_id')); END;
CREATE TRIGGER IF NOT EXISTS transaction_items_updated AFTER UPDATE ON transaction_items BEGIN
  INSERT INTO ledger_changes(scope, transaction_id) VALUES(OLD.scope, json_extract(OLD.doc, '$.transaction_id'));
  INSERT INTO ledger_changes(scope, transaction_id) VALUES(NEW.scope, json_extract(NEW.doc, '$.transaction_id')); END;
CREATE TRIGGER IF NOT EXISTS transaction_items_deleted AFTER DELETE ON transaction_items BEGIN
  INSERT INTO ledger_changes(scope, transaction_id) VALUES(OLD.scope, json_extract(OLD.doc, '$.transaction_id')); END;
)SQL";

// The time log's changes the same way, per user: an entry id for every write that touches a
// confirmed entry (before or after it), and a mark without one for every category write. Writes
// of unconfirmed segments leave none: no client copy holds them.
constexpr const char* kTimeChanges = R"SQL(
CREATE TABLE IF NOT EXISTS time_epoch(id INTEGER PRIMARY KEY CHECK(id = 1), value TEXT NOT NULL);
INSERT OR IGNORE INTO time_epoch VALUES(1, lower(hex(randomblob(8))));
CREATE TABLE IF NOT EXISTS time_changes(
  seq INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL, entry_id INTEGER);
CREATE INDEX IF NOT EXISTS time_changes_user ON time_changes(user_id, seq);
CREATE TRIGGER IF NOT EXISTS time_entries_inserted AFTER INSERT ON time_entries
  WHEN json_extract(NEW.doc, '$.confirmed') = 1 BEGIN
  INSERT INTO time_changes(user_id, entry_id) VALUES(NEW.scope, NEW.id); END;
CREATE TRIGGER IF NOT EXISTS time_entries_updated AFTER UPDATE ON time_entries
  WHEN json_extract(OLD.doc, '$.confirmed') = 1 OR json_extract(NEW.doc, '$.confirmed') = 1 BEGIN
  INSERT INTO time_changes(user_id, entry_id) VALUES(OLD.scope, OLD.id);
  INSERT INTO time_changes(user_id, entry_id) SELECT NEW.scope, NEW.id WHERE NEW.scope != OLD.scope OR NEW.id != OLD.id; END;
CREATE TRIGGER IF NOT EXISTS time_entries_deleted AFTER DELETE ON time_entries
  WHEN json_extract(OLD.doc, '$.confirmed') = 1 BEGIN
  INSERT INTO time_changes(user_id, entry_id) VALUES(OLD.scope, OLD.id); END;
CREATE TRIGGER IF NOT EXISTS time_categories_inserted AFTER INSERT ON time_categories BEGIN
  INSERT INTO time_changes(user_id) VALUES(NEW.user_id); END;
CREATE TRIGGER IF NOT EXISTS time_categories_updated AFTER UPDATE ON time_categories BEGIN
  INSERT INTO time_changes(user_id) VALUES(OLD.user_id);
  INSERT INTO time_changes(user_id) SELECT NEW.user_id WHERE NEW.user_id != OLD.user_id; END;
CREATE TRIGGER IF NOT EXISTS time_categories_deleted AFTER DELETE ON time_categories BEGIN
  INSERT INTO time_changes(user_id) VALUES(OLD.user_id); END;
)SQL";

// Text ids are unique within their owner.
constexpr const char* kKeyIndexes[] = {
    "pending_items", "diet_foods", "diet_templates", "diet_cards", "deadlines", "reports", "asset_pages",
    "reconcile_ignores",
};

// A data folder from when the ledger kept a day as the client wrote it may hold "dd/MM/yyyy" days;
// they become "yyyy-MM-dd", the one form it holds now. The rewrite is a change like any other: a
// client's copy of the ledger hears of it. It reads every row, so it runs once: the database's
// version says it has.
constexpr const char* kYearFirstDays = R"SQL(
UPDATE transactions SET doc = json_set(doc, '$.date', day) WHERE substr(json_extract(doc, '$.date'), 3, 1) = '/';
PRAGMA user_version = 1;
)SQL";

} // namespace

// Brings a new or existing database to the current layout in a fixed order: tables, the
// change-tracking triggers that hang on them, the one-time date rewrite, then the unique key
// indexes. The tables must come first because SQLite refuses a trigger or an index on a table that
// does not exist. The scripts rely on IF NOT EXISTS and INSERT OR IGNORE, so a second run leaves
// tables, rows and epochs as they are. The same rule means that editing a column in kSchema has no
// effect on a database that already has the table; such a change needs a versioned step like the
// date rewrite below.
void createSchema(Database& db)
{
    // The generated columns are VIRTUAL: SQLite computes them from doc when they are read, so
    // writers set doc and never the column. A ledger date of "05/03/2024" has '/' as its third
    // character, so day takes characters 7-10, 4-5 and 1-2 and yields "2024-03-05"; other forms
    // pass through unchanged. Year-first text sorts in calendar order, which is what the (scope,
    // day) index depends on. The archived columns give 0 both for a missing archived_at and for a
    // JSON null, since json_extract turns either into SQL NULL. A doc that is not valid JSON fails
    // its CHECK, so the write is refused.
    db.script(kSchema);
    // Has to run before the date rewrite, or the rows changed there would leave no trace for
    // clients. An update logs the old scope and id, and the new pair only if it differs: moving
    // transaction 7 from scope 1 to scope 2 logs (1, 7) and (2, 7), so both ledgers notice. An
    // updated split line logs its old and new transaction without comparing them, so readers must
    // expect the same id twice. Deletes are logged too, so an id here may no longer exist in
    // transactions. Because transaction_id is NOT NULL, a split line whose doc lacks that field
    // cannot be inserted.
    db.script(kLedgerChanges);
    // The triggers compare confirmed with 1, which a JSON true also satisfies, because
    // json_extract returns it as 1. A missing flag gives NULL, which a WHEN clause treats as not
    // true, so nothing is logged. The update trigger looks at both sides: if entry 12 goes from
    // confirmed to unconfirmed, its id is still logged, and a client holding it can learn that it
    // must go. Category writes leave entry_id NULL, so a reader must handle rows without an id as
    // "categories changed". The scope of a time entry is stored as user_id, which ties entries and
    // categories to the same per-user sequence.
    db.script(kTimeChanges);
    // The rewrite and its version mark belong in one transaction. SQLite keeps user_version in the
    // database header, so it commits or rolls back together with the rows; if the mark could land
    // alone, old dates would stay in place for good, as later runs would skip them. The statements
    // passed to script here must not contain their own BEGIN or COMMIT, since a transaction is
    // already open. The triggers made above are active by now, so each rewritten transaction adds
    // one row to ledger_changes: its scope and id stay the same, and the second insert of the
    // update trigger selects nothing.
    db.transaction([&] {
        if (db.query("PRAGMA user_version").front().integer(0) < 1)
            db.script(kYearFirstDays);
    });
    // The index covers (scope, key), so two owners may use the same text id, but a second row with
    // that id under one owner is rejected. SQLite counts NULLs as distinct in a unique index:
    // reconcile_ignores allows a NULL key and may hold several such rows, while the other listed
    // tables declare key NOT NULL. A name added to the list must be a table with both columns, and
    // creating the index fails if that table already holds a duplicate pair. The names are joined
    // into the SQL unquoted, which works because they are plain identifiers fixed at compile time.
    for (const char* table : kKeyIndexes)
        db.script(std::string("CREATE UNIQUE INDEX IF NOT EXISTS ") + table + "_key ON " + table + "(scope, key);");
}

} // namespace kovalt::standin
