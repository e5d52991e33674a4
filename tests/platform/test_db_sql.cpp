// The engine's SQL dialect, text rules and password hashing, without files.
#include <gtest/gtest.h>

#include "platform/db/dao.h"
#include "platform/db/jetsql.h"
#include "platform/db/sha256.h"
#include "platform/rterror.h"

namespace {

using namespace db;

// Runs f and returns the number of the RtError it throws, or 0 when it throws nothing. Any other
// exception passes through.
template <class F>
int32_t ErrOf(F f) {
    try {
        f();
    } catch (const plat::RtError& e) {
        return e.number;
    }
    return 0;
}

// Pairs an input statement with the exact text Translate must produce for it.
struct TranslateCase {
    const char* in;
    const char* out;
};

// In the rewrites, double-quoted strings become single-quoted with inner quotes doubled, and
// True/False outside strings become -1/0. The & operator becomes ||, and "DELETE *" loses only its
// star, which leaves two spaces. A trailing semicolon is dropped, and index names get their table
// as a prefix, with WITH PRIMARY turning into UNIQUE. Column types are mapped, text columns get
// COLLATE NOCASE, and a bare TEXT gets length 255.
TEST(DbSqlTranslate, DialectOfTheCallers) {
    const TranslateCase cases[] = {
        {"SELECT * FROM [tbl X] WHERE [Art] = \"N\"", "SELECT * FROM [tbl X] WHERE [Art] = 'N'"},
        {"SELECT a FROM t WHERE b = \"it's \"\"q\"\"\"", "SELECT a FROM t WHERE b = 'it''s \"q\"'"},
        {"SELECT fldReorg FROM tblReorg WHERE fldReorg = True OR x = false",
         "SELECT fldReorg FROM tblReorg WHERE fldReorg = -1 OR x = 0"},
        {"SELECT 'True' FROM t", "SELECT 'True' FROM t"},
        {"SELECT a & 'x' FROM t", "SELECT a || 'x' FROM t"},
        {"DELETE * FROM t WHERE a = ?", "DELETE  FROM t WHERE a = ?"},
        {"SELECT * FROM t;", "SELECT * FROM t"},
        {"CREATE INDEX PrimaryKey ON GText (Nr, Sprache) WITH PRIMARY",
         "CREATE UNIQUE INDEX \"GText:PrimaryKey\" ON \"GText\" (Nr, Sprache)"},
        {"CREATE INDEX ix ON [t] ([a])", "CREATE INDEX \"t:ix\" ON \"t\" ([a])"},
        {"DROP INDEX ix ON t", "DROP INDEX \"t:ix\""},
        {"CREATE TABLE t (a TEXT(10), b MEMO, c YESNO DEFAULT True, d SHORT, e LONG, f INTEGER)",
         "CREATE TABLE t (a TEXT(10) COLLATE NOCASE, b LONGTEXT COLLATE NOCASE, c BIT DEFAULT -1, d SMALLINT, "
         "e INT, f INT)"},
        {"CREATE TABLE t (a TEXT, CONSTRAINT pk PRIMARY KEY (a))",
         "CREATE TABLE t (a TEXT(255) COLLATE NOCASE, CONSTRAINT pk PRIMARY KEY (a))"},
    };
    for (const auto& c : cases) EXPECT_EQ(sql::Translate(c.in), c.out) << c.in;
}

TEST(DbSqlTranslate, RefusesWhatItCannotRead) {
    // An unclosed string, bracket or parenthesis gives errSyntax.
    EXPECT_EQ(ErrOf([] { sql::Translate("SELECT * FROM t WHERE a = 'x"); }), errSyntax);
    EXPECT_EQ(ErrOf([] { sql::Translate("SELECT * FROM [t"); }), errSyntax);
    EXPECT_EQ(ErrOf([] { sql::Translate("SELECT (a FROM t"); }), errSyntax);
    // A second statement after a semicolon gives 3142, not errSyntax, while a lone trailing
    // semicolon is accepted above.
    EXPECT_EQ(ErrOf([] { sql::Translate("SELECT * FROM t; DROP TABLE t"); }), 3142);
}

// For a one-table SELECT, AnalyzeSelect gives the table name without brackets and the alias as
// qualifier.
TEST(DbSqlTranslate, SelectShape) {
    auto s = sql::AnalyzeSelect("SELECT fldReorg FROM tblReorg");
    EXPECT_TRUE(s.isSelect);
    EXPECT_TRUE(s.singleTable);
    EXPECT_EQ(s.table, "tblReorg");
    s = sql::AnalyzeSelect("SELECT * FROM [tbl X] AS k WHERE a = ? ORDER BY b");
    EXPECT_TRUE(s.singleTable);
    EXPECT_EQ(s.table, "tbl X");
    EXPECT_EQ(s.qualifier, "k");
    // DISTINCT, several tables, joins, grouping, UNION and subqueries all count as SELECT, but
    // none as single-table.
    for (const char* ro : {"SELECT DISTINCT a FROM t", "SELECT a FROM t, u", "SELECT a FROM t JOIN u ON 1",
                           "SELECT a, count(*) FROM t GROUP BY a", "SELECT a FROM t UNION SELECT a FROM u",
                           "SELECT a FROM (SELECT a FROM t)"}) {
        s = sql::AnalyzeSelect(ro);
        EXPECT_TRUE(s.isSelect) << ro;
        EXPECT_FALSE(s.singleTable) << ro;
    }
    EXPECT_FALSE(sql::AnalyzeSelect("UPDATE t SET a = 1").isSelect);
}

struct LikeCase {
    const char* pattern;
    const char* text;
    bool match;
};

// The wildcards are * ? # [..] and [!..], and case is ignored, ä against Ä included. % and _ are
// plain characters, so "100%" matches itself and "a_c" does not match "abc". Brackets make *
// literal, and a trailing unclosed [ matches itself.
TEST(DbSqlText, LikeOfTheOriginal) {
    const LikeCase cases[] = {
        {"abc*", "ABCdef", true},   {"*def", "abcDEF", true},  {"a?c", "aXc", true},   {"a?c", "ac", false},
        {"#x", "5x", true},         {"#x", "ax", false},       {"[a-c]x", "Bx", true}, {"[!a-c]x", "bx", false},
        {"[!a-c]x", "dx", true},    {"*ä*", "XÄY", true},      {"100%", "100%", true}, {"a_c", "abc", false},
        {"a[*]c", "a*c", true},     {"*", "", true},           {"", "", true},         {"a", "", false},
        {"N*", "n241", true},       {"*[", "x[", true},        {"a*b*c", "aXbYbZc", true},
    };
    // Both the pattern and the text are printed when a case fails.
    for (const auto& c : cases) EXPECT_EQ(sql::JetLike(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

TEST(DbSqlText, ComparisonIgnoresCase) {
    // Case is folded beyond ASCII as well, including Š and Œ.
    EXPECT_EQ(sql::CompareNoCase("Ärger", "äRGER"), 0);
    EXPECT_EQ(sql::CompareNoCase("ŠKODA", "škoda"), 0);
    EXPECT_EQ(sql::CompareNoCase("Œuvre", "œUVRE"), 0);
    // Ordering also ignores case, so "a" sorts before "B". When one text is a prefix of the other,
    // as "A" is of "ab", the longer one sorts after.
    EXPECT_LT(sql::CompareNoCase("a", "B"), 0);
    EXPECT_GT(sql::CompareNoCase("ab", "A"), 0);
    EXPECT_NE(sql::CompareNoCase("a", "á"), 0);   // accents still count
}

// The second argument is the size. TEXT without a size becomes TEXT(255), and a type with no
// mapping, such as BLOB, gives an empty string.
TEST(DbSqlText, CanonicalTypes) {
    EXPECT_EQ(sql::CanonicalType("text", ""), "TEXT(255)");
    EXPECT_EQ(sql::CanonicalType("VARCHAR", "40"), "TEXT(40)");
    EXPECT_EQ(sql::CanonicalType("memo", ""), "LONGTEXT");
    EXPECT_EQ(sql::CanonicalType("YesNo", ""), "BIT");
    EXPECT_EQ(sql::CanonicalType("short", ""), "SMALLINT");
    EXPECT_EQ(sql::CanonicalType("Long", ""), "INT");
    EXPECT_EQ(sql::CanonicalType("counter", ""), "COUNTER");
    EXPECT_EQ(sql::CanonicalType("BLOB", ""), "");
}

// Fixed expected digests are compared as lower-case hex, covering the empty input, a 1000-byte
// input, HMAC and PBKDF2.
TEST(DbCrypto, KnownVectors) {
    EXPECT_EQ(crypto::ToHex(crypto::Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(crypto::ToHex(crypto::Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(crypto::ToHex(crypto::Sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(crypto::ToHex(crypto::Sha256(std::string(1000, 'a'))),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
    EXPECT_EQ(crypto::ToHex(crypto::HmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // The third argument is the iteration count. One and two iterations must give different
    // 32-byte results, each shown as 64 hex digits.
    EXPECT_EQ(crypto::ToHex(crypto::Pbkdf2Sha256("password", "salt", 1)),
              "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    EXPECT_EQ(crypto::ToHex(crypto::Pbkdf2Sha256("password", "salt", 2)),
              "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
    // Only the results are checked: equal texts and texts differing in their last character.
    EXPECT_TRUE(crypto::ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(crypto::ConstantTimeEquals("abc", "abd"));
}

}  // namespace
