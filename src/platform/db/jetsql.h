// The SQL dialect of the callers (the original engine's) turned into SQLite's,
// and the text rules of that engine: comparison regardless of case and its
// LIKE patterns.
//
// What the translation handles:
//  - "..." is a string literal (as in the original), written as '...'.
//  - True / False (any case, not after ".") become -1 / 0.
//  - & (string concatenation) becomes ||.
//  - DELETE * FROM t becomes DELETE FROM t.
//  - CREATE TABLE: the original's type names become the engine's declared
//    types (TEXT(n), LONGTEXT, TINYINT, SMALLINT, INT, REAL, DOUBLE, CURRENCY,
//    BIT, DATETIME, COUNTER, BINARY(n), LONGBINARY), and text columns get
//    COLLATE NOCASE.
//  - CREATE [UNIQUE] INDEX name ON t (...) [WITH PRIMARY | DISALLOW NULL |
//    IGNORE NULL]: the index is stored as "t:name" (index names are per table
//    in the original, per file in SQLite), or under the name an IndexNamer
//    gives (names.h); WITH PRIMARY makes it unique. DROP INDEX name ON t
//    likewise.
//  - CREATE TABLE of a name the engine keeps for itself (names.h) raises 3125.
//  - [brackets], `backticks`, '...', ?, <>, AND/OR/NOT, IS NULL, IN, BETWEEN,
//    DISTINCT, ORDER BY, GROUP BY, COUNT/SUM/MIN/MAX are the same in both.
//  - LIKE takes the original's patterns (see JetLike).
// Not handled (raise a syntax or parameter error): #date# literals, TOP n,
// DISTINCTROW, PARAMETERS declarations, IIf/Nz and the other VBA functions.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

enum class TokKind { Space, Word, Quoted, String, Number, Param, Punct };

struct Token {
    TokKind kind;
    std::string text;   // as written (String tokens: with their quotes)
    int depth = 0;      // parenthesis depth at the token
};

// Splits SQL text into tokens; throws plat::RtError 3075 on an unterminated
// literal or bracket.
std::vector<Token> Tokenize(std::string_view sql);

// Unquoted name of a Word or Quoted token ("[a b]" -> "a b").
std::string Unquote(const Token& t);
// A name written as an identifier for SQLite ("a b" -> "\"a b\"").
std::string QuoteName(std::string_view name);
bool IsWord(const Token& t, std::string_view word);   // ignores case

// The stored name of index `index` of table `table`, for a statement that
// creates it (creating true) or drops it.
using IndexNamer = std::function<std::string(const std::string& table, const std::string& index, bool creating)>;

// The statement of the original's dialect in SQLite's. Throws 3075 (syntax),
// 3142 (characters after the end of the statement) or 3125 (a table of a name
// the engine keeps). Without a namer an index is stored as "table:index".
std::string Translate(std::string_view sql, const IndexNamer& namer = {});

// What an updatable dynaset needs to know about a SELECT.
struct SelectShape {
    bool isSelect = false;
    bool singleTable = false;   // one table, no DISTINCT / GROUP BY / UNION / join
    std::string table;          // the table's name
    std::string qualifier;      // the name or alias that qualifies its columns
    size_t selectListPos = 0;   // byte position in the translated text after SELECT [ALL]
};
SelectShape AnalyzeSelect(std::string_view translatedSql);

// Compares two UTF-8 texts regardless of case, by the case fold of
// unicode.h (a byte that is not part of well-formed UTF-8 counts as Latin-1):
// equal exactly when their folded characters are (FoldText). The order is that
// of the folded characters, but for I with dot above, which sorts with dotless
// i and before it only where the texts are otherwise equal: indexes written
// when the two were folded alike keep their order.
int CompareNoCase(std::string_view a, std::string_view b);
// The characters of a text as CompareNoCase compares them: two texts compare
// equal exactly when these are equal.
std::u32string FoldText(std::string_view s);
// The original's LIKE: "*" any run, "?" one character, "#" one digit,
// "[abc]", "[a-z]", "[!abc]" one character of / not of a set; regardless of case.
bool JetLike(std::string_view pattern, std::string_view text);

// The engine's declared type for a type name of the original ("MEMO" ->
// "LONGTEXT", "YESNO" -> "BIT", "TEXT" -> "TEXT(255)", "TEXT(50)" unchanged,
// "OLEOBJECT" -> "LONGBINARY").
// Empty when the name is not a type the engine knows.
std::string CanonicalType(std::string_view typeName, std::string_view sizeArg);

}  // namespace db
