// A delivered database file is data, never code. Every connection the engine
// opens is guarded so that nothing stored in a file runs as a program:
//  - triggers never fire and views cannot be used, and functions with side
//    effects are barred from the schema;
//  - every statement has a budget of work; one that exceeds it stops and
//    fails as a damaged file does (3343).
// And a file is opened only when its schema holds data alone: no view and no
// trigger (the suite's databases use neither), no default but a literal
// value, no computed column. Any other file is taken as damaged (3343).
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

// Applies the guards to a new connection.
void GuardConnection(sqlite3* conn);

// What the check of a schema read of it: each table with its columns (as
// PRAGMA table_xinfo gives them, the hidden ones left out).
struct SchemaColumn {
    std::string name, type;
    bool notNull = false;
    std::optional<std::string> dflt;   // SQL text
};
struct SchemaTable {
    std::string name;
    std::vector<SchemaColumn> cols;
};

enum class SchemaCheck { OnlyData, NotData, Unreadable };

// Reads the schema of the connection's file and checks that it holds only
// data: no view, no trigger, literal defaults, no computed column. Unreadable
// when the list of the schema's objects cannot be read (readFailure gets
// SQLite's result code); a table whose columns cannot be read is NotData.
// tables, when given, gets the tables as read.
SchemaCheck CheckSchema(sqlite3* conn, std::vector<SchemaTable>* tables = nullptr, int* readFailure = nullptr);

// Whether the schema of the connection's file holds only data (CheckSchema);
// false as well when the schema cannot be read.
bool SchemaHoldsOnlyData(sqlite3* conn);

// Whether a default as the schema gives it (SQL text) is one literal value: a
// number with an optional sign, a quoted text, a blob, NULL, TRUE or FALSE,
// optionally in parentheses.
bool IsLiteralDefault(std::string_view sqlText);

// Virtual machine steps one statement may take.
inline constexpr uint64_t kStatementBudget = 500'000'000;

// Virtual machine steps all statements of this thread took so far, counted in
// the progress handler's units (a thousand steps): how the engine's work grows
// with the data, for tests and benchmarks.
uint64_t StepsTaken();

// Tests: a smaller budget for the lifetime of the object.
class ScopedStatementBudget {
public:
    explicit ScopedStatementBudget(uint64_t steps);
    ~ScopedStatementBudget();
    ScopedStatementBudget(const ScopedStatementBudget&) = delete;
    ScopedStatementBudget& operator=(const ScopedStatementBudget&) = delete;

private:
    uint64_t previous_;
};

}  // namespace db
