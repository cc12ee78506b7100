#pragma once

#include <functional>

#include "SqlScript.h"

class QIODevice;
struct sqlite3;

// Writes the whole database as an SQL script: the table definitions with all
// rows, the AUTOINCREMENT counters, then indexes, views and triggers, inside
// one transaction. The text is plain SQLite SQL, so the command-line shell
// restores it too ("sqlite3 new.db < file.bk").
//
// progress(done, total) is called after each object; returning false stops
// the dump.
using TDumpProgress = std::function<bool(int done, int total)>;
TSqlScriptResult DumpDatabase(sqlite3 *handle, QIODevice &out, const TDumpProgress &progress);
