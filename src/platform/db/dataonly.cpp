// The guards that keep a delivered database file from acting as a program.
#include "platform/db/dataonly.h"

#include <cctype>
#include <list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace db {

namespace {

// The progress handler is called every kStepsPerCall steps of the virtual
// machine; a statement's budget is counted in such calls.
constexpr int kStepsPerCall = 1000;
uint64_t gCallsPerStatement = kStatementBudget / kStepsPerCall;
// What the running statement has left. The engine is used by one thread, and
// the statements it runs do not interleave their work (a statement that
// starts while another one is paused gets a fresh budget of its own).
thread_local uint64_t tCallsLeft = gCallsPerStatement;
thread_local uint64_t tCallsTaken = 0;

// Called when a statement begins to run: it gets a full budget.
int OnStatementStart(unsigned type, void*, void*, void*) {
    if (type == SQLITE_TRACE_STMT) tCallsLeft = gCallsPerStatement;
    return 0;
}

// A non-zero answer interrupts the statement (SQLITE_INTERRUPT).
int OnProgress(void*) {
    ++tCallsTaken;
    if (tCallsLeft == 0) return 1;
    --tCallsLeft;
    return 0;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool EqualsWord(std::string_view s, std::string_view word) {
    if (s.size() != word.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[i])) != word[i]) return false;
    return true;
}

std::string_view TrimSpace(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// 'text' with '' for a quote inside, as one token.
bool IsQuotedText(std::string_view s) {
    if (s.size() < 2 || s.front() != '\'' || s.back() != '\'') return false;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] != '\'') continue;
        if (i + 2 < s.size() && s[i + 1] == '\'') {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// X'0a1b': an even number of hex digits.
bool IsBlob(std::string_view s) {
    if (s.size() < 3 || (s[0] != 'x' && s[0] != 'X') || s[1] != '\'' || s.back() != '\'') return false;
    std::string_view hex = s.substr(2, s.size() - 3);
    if (hex.size() % 2 != 0) return false;
    for (char c : hex)
        if (!IsHexDigit(c)) return false;
    return true;
}

// 12, 1.5, .5, 1e-3, 0x1F, with an optional sign before.
bool IsNumber(std::string_view s) {
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s = TrimSpace(s.substr(1));
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        for (char c : s.substr(2))
            if (!IsHexDigit(c)) return false;
        return true;
    }
    size_t i = 0, digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exp = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++exp;
        if (exp == 0) return false;
    }
    return i == s.size();
}

}  // namespace

void GuardConnection(sqlite3* conn) {
    // A delivered file's schema may use no function with side effects.
    sqlite3_db_config(conn, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(conn, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(conn, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(conn, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_trace_v2(conn, SQLITE_TRACE_STMT, OnStatementStart, nullptr);
    sqlite3_progress_handler(conn, kStepsPerCall, OnProgress, nullptr);
}

bool IsLiteralDefault(std::string_view sqlText) {
    std::string_view s = TrimSpace(sqlText);
    while (s.size() >= 2 && s.front() == '(' && s.back() == ')') s = TrimSpace(s.substr(1, s.size() - 2));
    if (s.empty()) return false;
    return IsQuotedText(s) || IsBlob(s) || IsNumber(s) || EqualsWord(s, "NULL") || EqualsWord(s, "TRUE") ||
           EqualsWord(s, "FALSE");
}

namespace {

std::string TextOf(sqlite3_stmt* st, int i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
}

// The columns of one table, false when they cannot be read or one is
// computed or has a default that is no literal value. One PRAGMA statement
// for each table: a join of the schema with the table-valued pragma costs
// more to prepare than reading every table of a small file.
bool ReadColumns(sqlite3* conn, SchemaTable& table) {
    std::string quoted = "\"";
    for (char c : table.name) {
        quoted.push_back(c);
        if (c == '"') quoted.push_back(c);
    }
    quoted.push_back('"');
    sqlite3_stmt* st = nullptr;
    const std::string sql = "PRAGMA table_xinfo(" + quoted + ")";
    int rc = sqlite3_prepare_v2(conn, sql.c_str(), -1, &st, nullptr);
    bool ok = rc == SQLITE_OK && st;
    // cid, name, type, notnull, dflt_value, pk, hidden (2 and 3 mark computed columns)
    while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const int hidden = sqlite3_column_int(st, 6);
        if (hidden == 2 || hidden == 3) ok = false;
        SchemaColumn c;
        c.name = TextOf(st, 1);
        c.type = TextOf(st, 2);
        c.notNull = sqlite3_column_int(st, 3) != 0;
        if (sqlite3_column_type(st, 4) != SQLITE_NULL) {
            c.dflt = TextOf(st, 4);
            if (!IsLiteralDefault(*c.dflt)) ok = false;
        }
        if (hidden == 0) table.cols.push_back(std::move(c));
    }
    if (ok && rc != SQLITE_DONE) ok = false;
    sqlite3_finalize(st);
    return ok;
}

// Schemas found to hold only data, by their text. What the check reads of a
// table (its columns, their types, defaults and whether one is computed)
// follows from the statements that made the schema alone: a file whose
// schema is word for word one checked before (the chapters of a delivery,
// hundreds of files made alike) is known without its tables being read
// again. Bounded: a few schemas of modest size, the least used dropped.
class CheckedSchemas {
public:
    bool Find(const std::string& text, std::vector<SchemaTable>& tables) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = known_.begin(); it != known_.end(); ++it) {
            if (it->first != text) continue;
            known_.splice(known_.begin(), known_, it);
            tables = it->second;
            return true;
        }
        return false;
    }
    void Add(std::string text, const std::vector<SchemaTable>& tables) {
        if (text.size() > kMostText) return;
        std::lock_guard<std::mutex> lock(mutex_);
        known_.emplace_front(std::move(text), tables);
        if (known_.size() > kMostSchemas) known_.pop_back();
    }

private:
    static constexpr size_t kMostSchemas = 8;
    static constexpr size_t kMostText = 64 * 1024;
    std::mutex mutex_;
    std::list<std::pair<std::string, std::vector<SchemaTable>>> known_;   // the last used first
};

CheckedSchemas& Checked() {
    static auto* checked = new CheckedSchemas();   // for the whole process, also during its exit
    return *checked;
}

}  // namespace

SchemaCheck CheckSchema(sqlite3* conn, std::vector<SchemaTable>* tables, int* readFailure) {
    if (readFailure) *readFailure = 0;
    std::vector<SchemaTable> read;
    std::string text;   // every object of the schema: its type, name and statement
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(conn, "SELECT type, name, sql FROM sqlite_master", -1, &st, nullptr);
    bool onlyData = true;
    if (rc == SQLITE_OK && st) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const std::string type = TextOf(st, 0);
            if (type == "view" || type == "trigger") onlyData = false;
            if (type == "table") read.push_back({TextOf(st, 1), {}});
            for (int i = 0; i < 3; ++i) {
                const unsigned char* t = sqlite3_column_text(st, i);
                const int n = sqlite3_column_bytes(st, i);
                text += t ? std::to_string(n) + ":" : "-:";   // a length before each: one text, one schema
                if (t) text.append(reinterpret_cast<const char*>(t), static_cast<size_t>(n));
            }
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) {
        if (readFailure) *readFailure = rc;
        return SchemaCheck::Unreadable;
    }
    if (!onlyData) return SchemaCheck::NotData;
    std::vector<SchemaTable> known;
    if (Checked().Find(text, known)) {
        if (tables) *tables = std::move(known);
        return SchemaCheck::OnlyData;
    }
    for (SchemaTable& t : read)
        if (!ReadColumns(conn, t)) return SchemaCheck::NotData;
    Checked().Add(std::move(text), read);
    if (tables) *tables = std::move(read);
    return SchemaCheck::OnlyData;
}

bool SchemaHoldsOnlyData(sqlite3* conn) { return CheckSchema(conn) == SchemaCheck::OnlyData; }

uint64_t StepsTaken() { return tCallsTaken * kStepsPerCall; }

ScopedStatementBudget::ScopedStatementBudget(uint64_t steps) : previous_(gCallsPerStatement) {
    gCallsPerStatement = steps / kStepsPerCall;
    tCallsLeft = gCallsPerStatement;
}

ScopedStatementBudget::~ScopedStatementBudget() {
    gCallsPerStatement = previous_;
    tCallsLeft = gCallsPerStatement;
}

}  // namespace db
