// The engine's SQL dialect, text rules and password hashing (sha256.cpp), without files.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dao.h"
#include "platform/db/jetsql.h"
#include "platform/db/sha256.h"
#include "platform/rterror.h"
#include "platform/unicode.h"
#include "support/dbfixture.h"
#include "support/error_of.h"
#include "support/utf8_cases.h"

namespace {

using namespace db;

using testutil::ErrorOf;

// One translation case: the dialect text the callers write, and the exact text Translate must
// produce.
struct TranslateCase {
    const char* in;
    const char* out;
};

// The cases cover several rewrites. Double-quoted literals become single-quoted, with inner quotes
// undoubled and apostrophes doubled. True and False become -1 and 0, but only outside literals. &
// becomes ||. DELETE * loses its star, leaving two spaces. A trailing semicolon is dropped. Index
// names get the table name and a colon as prefix, and WITH PRIMARY becomes UNIQUE. Text columns
// gain COLLATE NOCASE, and a bare TEXT gets length 255.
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
    // The output is compared byte for byte, so spacing, such as the double space after DELETE,
    // counts.
    for (const auto& c : cases) EXPECT_EQ(Translate(c.in), c.out) << c.in;
}

// An unterminated literal, bracket or parenthesis raises errSyntax. A second statement after a
// semicolon is refused with a code of its own, unlike a lone trailing semicolon, which is simply
// dropped.
TEST(DbSqlTranslate, RefusesWhatItCannotRead) {
    EXPECT_EQ(ErrorOf([] { Translate("SELECT * FROM t WHERE a = 'x"); }), errSyntax);
    EXPECT_EQ(ErrorOf([] { Translate("SELECT * FROM [t"); }), errSyntax);
    EXPECT_EQ(ErrorOf([] { Translate("SELECT (a FROM t"); }), errSyntax);
    EXPECT_EQ(ErrorOf([] { Translate("SELECT * FROM t; DROP TABLE t"); }), 3142);
}

// singleTable holds only for a plain SELECT from one table. The table name comes back without
// brackets, and an AS alias goes to qualifier.
TEST(DbSqlTranslate, SelectShape) {
    auto s = AnalyzeSelect("SELECT fldReorg FROM tblReorg");
    EXPECT_TRUE(s.isSelect);
    EXPECT_TRUE(s.singleTable);
    EXPECT_EQ(s.table, "tblReorg");
    s = AnalyzeSelect("SELECT * FROM [tbl X] AS k WHERE a = ? ORDER BY b");
    EXPECT_TRUE(s.singleTable);
    EXPECT_EQ(s.table, "tbl X");
    EXPECT_EQ(s.qualifier, "k");
    // Each of these forms is still reported as a SELECT, but DISTINCT, several tables, a join,
    // grouping, a union or a subquery each clears singleTable.
    for (const char* ro : {"SELECT DISTINCT a FROM t", "SELECT a FROM t, u", "SELECT a FROM t JOIN u ON 1",
                           "SELECT a, count(*) FROM t GROUP BY a", "SELECT a FROM t UNION SELECT a FROM u",
                           "SELECT a FROM (SELECT a FROM t)"}) {
        s = AnalyzeSelect(ro);
        EXPECT_TRUE(s.isSelect) << ro;
        EXPECT_FALSE(s.singleTable) << ro;
    }
    // A statement other than SELECT is not reported as one.
    EXPECT_FALSE(AnalyzeSelect("UPDATE t SET a = 1").isSelect);
}

// One LIKE case: the pattern, the text, and whether JetLike must report a match.
struct LikeCase {
    const char* pattern;
    const char* text;
    bool match;
};

// In these patterns * matches any run and ? exactly one character. # matches one digit. [..]
// matches a set or range, and ! negates it. Matching ignores case, including ä against Ä. % and _
// are plain characters. [*] matches a literal star, and an unclosed [ at the end is taken
// literally. An empty pattern matches only the empty text.
TEST(DbSqlText, LikeOfTheOriginal) {
    const LikeCase cases[] = {
        {"abc*", "ABCdef", true},   {"*def", "abcDEF", true},  {"a?c", "aXc", true},   {"a?c", "ac", false},
        {"#x", "5x", true},         {"#x", "ax", false},       {"[a-c]x", "Bx", true}, {"[!a-c]x", "bx", false},
        {"[!a-c]x", "dx", true},    {"*ä*", "XÄY", true},      {"100%", "100%", true}, {"a_c", "abc", false},
        {"a[*]c", "a*c", true},     {"*", "", true},           {"", "", true},         {"a", "", false},
        {"N*", "n241", true},       {"*[", "x[", true},        {"a*b*c", "aXbYbZc", true},
    };
    // The message names pattern and text, since the cases share one loop.
    for (const auto& c : cases) EXPECT_EQ(JetLike(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

// Case is folded, with letters beyond ASCII included, but accents are not. Order follows the
// folded letters first; when one text is a prefix of the other, the longer one sorts after.
TEST(DbSqlText, ComparisonIgnoresCase) {
    EXPECT_EQ(CompareNoCase("Ärger", "äRGER"), 0);
    EXPECT_EQ(CompareNoCase("ŠKODA", "škoda"), 0);
    EXPECT_EQ(CompareNoCase("Œuvre", "œUVRE"), 0);
    EXPECT_LT(CompareNoCase("a", "B"), 0);
    EXPECT_GT(CompareNoCase("ab", "A"), 0);
    EXPECT_NE(CompareNoCase("a", "á"), 0);   // accents still count
}

TEST(DbSqlText, IWithDotAndDotlessIAreLettersOfTheirOwn) {
    const struct {
        const char* a;
        const char* b;
        int vergleich;   // sign of CompareNoCase(a, b)
    } faelle[] = {
        {"İstanbul", "ıstanbul", -1},   // no longer one letter
        {"ıstanbul", "İstanbul", 1},
        {"İSTANBUL", "İstanbul", 0},
        {"ISTANBUL", "istanbul", 0},
        {"İstanbul", "istanbul", 1},    // neither is i
        {"ıstanbul", "Istanbul", 1},
        // Where the texts differ after it, the order is that of the letters
        // after: as indexes written when the two folded alike hold them.
        {"ıa", "İb", -1},
        {"İa", "ıb", -1},
        {"ıb", "İa", 1},
        {"İ", "ıa", -1},   // a longer text after a shorter one, as before
        {"Ĳssel", "ĳSSEL", 0},
        {"Łódź", "łÓDŹ", 0},
        {"Ŧ", "ŧ", 0},
        {"ĸ", "K", 1},
        {"ſ", "s", 1},
        {"ŉ", "N", 1},
    };
    // Each row checks only the sign of CompareNoCase, plus its agreement with FoldText equality.
    for (const auto& f : faelle) {
        const int r = CompareNoCase(f.a, f.b);
        // (r > 0) - (r < 0) reduces any result to -1, 0 or 1. For example, r = 7 gives 1 - 0 = 1,
        // which matches the vergleich column.
        EXPECT_EQ((r > 0) - (r < 0), f.vergleich) << f.a << " " << f.b;
        // Equal exactly when the folded texts are.
        EXPECT_EQ(r == 0, FoldText(f.a) == FoldText(f.b)) << f.a << " " << f.b;
    }
    // JetLike treats these two letters the same way: a pattern starting with the dotted capital
    // does not match the dotless small letter, but does match its own capital again. A bracket set
    // holding the dotless letter matches it.
    EXPECT_FALSE(JetLike("İ*", "ıstanbul"));
    EXPECT_TRUE(JetLike("İ*", "İSTANBUL"));
    EXPECT_TRUE(JetLike("[ı]*", "ıstanbul"));
}

// The expectation folds each element of CharsOrBytes(c, 0) with plat::FoldChar. FoldText must
// therefore give exactly that per-character folding of the case's decoding, for every case in
// Utf8Cases.
TEST(DbSqlText, AMalformedByteCountsAsItsLatin1Character) {
    for (const auto& c : testutil::Utf8Cases()) {
        SCOPED_TRACE(c.what);
        std::u32string want = testutil::CharsOrBytes(c, 0);
        for (char32_t& ch : want) ch = plat::FoldChar(ch);
        EXPECT_EQ(FoldText(c.bytes), want);
    }
    EXPECT_EQ(CompareNoCase("\xC4", "\xC3\xA4"), 0);   // the byte of "Ä" in Latin-1 is "ä"
    // Bytes the engine once read as characters though they are no UTF-8: an
    // overlong "A" is no "a", a surrogate's bytes and FF 80 80 are Latin-1
    // characters.
    EXPECT_NE(CompareNoCase("\xE0\x81\x81", "a"), 0);
    EXPECT_EQ(CompareNoCase("\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"), 0);
    EXPECT_EQ(FoldText("\xFF\x80\x80"), U"\u00FF\u0080\u0080");   // once U+F000
}

// The engine's comparison as it was, its own decoder included: the order of
// stored indexes rests on it.
int CompareNoCaseBefore(std::string_view a, std::string_view b) {
    // Decodes one character at i and advances i past it. The sequence length comes from the lead
    // byte. A lead that is ASCII, invalid (len 0), or whose sequence would run past the end yields
    // the lead byte's own value, and i moves by one. The same happens when any following byte is
    // not a continuation byte. For example, a three-byte lead followed by only one byte returns
    // just the lead byte.
    auto next = [](std::string_view s, size_t& i) -> char32_t {
        const auto c = static_cast<unsigned char>(s[i]);
        // 0xC0 and 0xC1 get length 0. Every lead from 0xE0 up that is not a four-byte lead, 0xF8
        // to 0xFF included, gets length 3.
        const int len = c < 0x80 ? 1 : (c >= 0xF0 && c < 0xF8) ? 4 : (c >= 0xE0) ? 3 : (c >= 0xC2 && c < 0xE0) ? 2 : 0;
        if (len <= 1 || i + len > s.size()) return s[i++] & 0xFF;
        // 0x7F >> len keeps the lead byte's payload bits: 0x1F for length 2, 0x0F for 3 and 0x07
        // for 4.
        char32_t cp = c & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return s[i++] & 0xFF;
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += len;
        return cp;
    };
    // place sends 0x130 to 0x131, so those two folded values sort at the same position and can
    // differ only through tie.
    auto place = [](char32_t f) { return f == 0x130 ? 0x131 : f; };
    size_t i = 0, j = 0;
    int tie = 0;
    // Equal folded characters are skipped. A difference in place decides at once. A difference
    // only between 0x130 and 0x131 records the first such result in tie, which counts only if the
    // rest of both texts matches. Example: for "ıa" against "İb" the first pair sets tie, then a
    // against b returns -1.
    while (i < a.size() && j < b.size()) {
        const char32_t x = plat::FoldChar(next(a, i)), y = plat::FoldChar(next(b, j));
        if (x == y) continue;
        if (place(x) != place(y)) return place(x) < place(y) ? -1 : 1;
        if (tie == 0) tie = x < y ? -1 : 1;
    }
    // A leftover tail decides before tie does. For "İ" against "ıa", tie is set, a runs out first,
    // and the result is -1.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return tie;
}

// Fixed-seed random pairs compare the shown reference comparison with CompareNoCase. The result
// signs must agree, and equality must agree with FoldText, for all 100000 pairs.
TEST(DbSqlText, ComparisonAndOrderAsBeforeForEveryTextButFormsThatAreNoUtf8) {
    // Random texts of letters in both cases, I with dot above and dotless i,
    // letters beyond Latin-1, and malformed bytes (lone, cut sequences): the
    // same answer as before. Only overlong forms, surrogates, code points
    // beyond U+10FFFF and bytes F8 to FF before continuation bytes, which the
    // old decoder read as characters, answer otherwise (above).
    const std::vector<std::string> alphabet = {
        "a", "A", "b", "i", "I", "\xC3\xA4", "\xC3\x84", "\xC4\xB0", "\xC4\xB1", "\xC5\x81", "\xC5\x82", "\xCF\x83",
        "\xCE\xA3", "\xCF\x82", "\xD0\x81", "\xD1\x91", "\xF0\x9F\x98\x80", "\xC4", "\xE4", "\x80", "\xE2\x82", "\xC1"};
    // The fixed seed makes every run draw the same pairs, so a failure can be reproduced.
    std::mt19937 rng(4242);
    // Lengths run from 0 to 6 pieces, so empty texts are drawn too. A piece can be several bytes,
    // and some pieces are malformed on purpose.
    std::uniform_int_distribution<size_t> len(0, 6), pick(0, alphabet.size() - 1);
    auto text = [&] {
        std::string s;
        for (size_t n = len(rng); n > 0; --n) s += alphabet[pick(rng)];
        return s;
    };
    int equal = 0;
    for (int k = 0; k < 100000; ++k) {
        const std::string a = text(), b = text();
        const int before = CompareNoCaseBefore(a, b), now = CompareNoCase(a, b);
        // ASSERT stops at the first mismatch rather than reporting every later pair.
        ASSERT_EQ((now > 0) - (now < 0), (before > 0) - (before < 0)) << a << " / " << b;
        ASSERT_EQ(now == 0, FoldText(a) == FoldText(b)) << a << " / " << b;
        equal += now == 0;
    }
    // Ensures enough equal pairs were drawn to exercise the equality branch.
    EXPECT_GT(equal, 1000);   // equal texts were among them
}

// Type names are matched without regard to case, and synonyms collapse to one name. A text type
// without a length gets 255, and a length given separately goes into the parentheses. An
// unrecognized name such as BLOB yields an empty result.
TEST(DbSqlText, CanonicalTypes) {
    EXPECT_EQ(CanonicalType("text", ""), "TEXT(255)");
    EXPECT_EQ(CanonicalType("VARCHAR", "40"), "TEXT(40)");
    EXPECT_EQ(CanonicalType("memo", ""), "LONGTEXT");
    EXPECT_EQ(CanonicalType("YesNo", ""), "BIT");
    EXPECT_EQ(CanonicalType("short", ""), "SMALLINT");
    EXPECT_EQ(CanonicalType("Long", ""), "INT");
    EXPECT_EQ(CanonicalType("counter", ""), "COUNTER");
    EXPECT_EQ(CanonicalType("BLOB", ""), "");
}

// Each digest is compared as a hex string against a fixed expected value.
TEST(DbCrypto, KnownVectors) {
    EXPECT_EQ(ToHex(Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(ToHex(Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ToHex(Sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(ToHex(Sha256(std::string(1000, 'a'))),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
    EXPECT_EQ(ToHex(HmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(ToHex(Pbkdf2Sha256("password", "salt", 1)),
              "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    EXPECT_EQ(ToHex(Pbkdf2Sha256("password", "salt", 2)),
              "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
    EXPECT_EQ(ToHex(Pbkdf2Sha256("password", "salt", 4096)),
              "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    EXPECT_EQ(ToHex(Pbkdf2Sha256("passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096)),
              "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1");
    // A key longer than a block is hashed first; no round at all counts as one.
    const Digest longKey = Sha256(std::string(100, 'k'));
    // 100 bytes is longer than the 64-byte SHA-256 block, so the derivation must give the same
    // result as when the pre-hashed digest is passed as the key.
    EXPECT_EQ(Pbkdf2Sha256(std::string(100, 'k'), "salt", 3),
              Pbkdf2Sha256(std::string(longKey.begin(), longKey.end()), "salt", 3));
    // A round count of 0 is treated as 1.
    EXPECT_EQ(Pbkdf2Sha256("password", "salt", 0), Pbkdf2Sha256("password", "salt", 1));
    // Against the library's own derivation: keys shorter than, as long as and
    // longer than a block, salts of any length.
    for (const size_t keyLength : {0, 1, 31, 63, 64, 65, 200}) {
        for (const size_t saltLength : {0, 16, 60, 64, 130}) {
            for (const uint32_t rounds : {1u, 2u, 3u, 1000u}) {
                // A non-empty key ends in a 0xff byte and the salt bytes are at least 0x80, so
                // bytes with the high bit set are checked.
                const std::string key = std::string(keyLength, 'p') + (keyLength ? "\xff" : "");
                const std::string salt(saltLength, static_cast<char>(0x80 + saltLength % 7));
                Digest want{};
                // The OpenSSL call returns 1 on success; anything else would leave want unusable,
                // hence ASSERT.
                ASSERT_EQ(PKCS5_PBKDF2_HMAC(key.data(), static_cast<int>(key.size()),
                                            reinterpret_cast<const unsigned char*>(salt.data()),
                                            static_cast<int>(salt.size()), static_cast<int>(rounds), EVP_sha256(),
                                            static_cast<int>(want.size()), want.data()),
                          1);
                EXPECT_EQ(Pbkdf2Sha256(key, salt, rounds), want) << keyLength << " " << saltLength << " " << rounds;
            }
        }
    }
    // Only the answer is checked here, not the timing.
    EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
}


// ---------------------------------------------------------------------------
// The SQL texts and table operations of the installer and the dialog texts,
// run unchanged on databases shaped like the suite's.

Variant Lv(int32_t v) { return Variant(v); }
// Each helper fixes the C++ type so the Variant holds the width the column expects: Lv for LONG,
// Iv for SHORT, Sv for text, and Nv for Null.
Variant Iv(int16_t v) { return Variant(v); }
Variant Sv(const char* v) { return Variant(v); }
Variant Nv() { return Variant(kNull); }

// Resetting the engine before and after each test means no open database or engine state carries
// over between tests.
class DbCallerSql : public ::testing::Test {
protected:
    void SetUp() override { Engine().Reset(); }
    void TearDown() override { Engine().Reset(); }

    // A catalogue list as delivered and as the suite holds it.
    static dbfix::TableBuilder& KapListe(dbfix::DbBuilder& b) {
        // Three columns have defaults: fldBenutzerKat False, fldLevel 0 and fldEigen 'eigen'. Row
        // values follow this column order.
        return b.Table("tblKapliste")
            .Col("Art", "TEXT(5)")
            .Col("VKapitel", "LONG")
            .Col("VSprache", "SHORT")
            .Col("Ausgabejahr", "SHORT")
            .Col("Versionsjahr", "SHORT")
            .Col("KapText", "TEXT(100)")
            .Col("KapKurzBez", "TEXT(20)")
            .Col("fldKGJahr", "SHORT")
            .Col("fldKalkArt", "SHORT")
            .Col("fldBenutzerKat", "YESNO", "False")
            .Col("fldLevel", "SHORT", "0")
            .Col("fldVerVerbSchni", "TEXT(10)")
            .Col("fldVerPosBeschr", "TEXT(10)")
            .Col("fldVerbKapNr", "LONG")
            .Col("fldLenLiefPos", "SHORT")
            .Col("fldEigen", "TEXT(10)", "'eigen'");
    }
    // Here Versionsjahr comes before Ausgabejahr, the reverse of the catalogue list, and Row
    // values follow this order.
    static dbfix::TableBuilder& GesamtKapLst(dbfix::DbBuilder& b) {
        return b.Table("tblGesamtKapLst")
            .Col("Art", "TEXT(5)")
            .Col("VKapitel", "LONG")
            .Col("VSprache", "SHORT")
            .Col("Versionsjahr", "SHORT")
            .Col("Ausgabejahr", "SHORT")
            .Col("KapText", "TEXT(100)")
            .Col("fldGrpBez", "TEXT(50)")
            .Col("fldVerbBez", "TEXT(50)");
    }

    // Every test writes its database files into this directory.
    dbfix::TempDir dir_;
};

// The table starts empty, so the first pass takes the AddNew branch and the second takes Edit,
// leaving one row. A plain single-table SELECT opened without a type comes back as a dynaset.
// fldDatum is never set, so it keeps its default 'leer'.
TEST_F(DbCallerSql, ReorgFlagQuery) {
    dbfix::DbBuilder b;
    b.Table("tblReorg").Col("fldReorg", "YESNO", "False").Col("fldDatum", "TEXT(20)", "'leer'");
    b.Write(dir_ / "Kapliste.mdb");
    // The path is joined with a backslash, and the connect string carries an empty password.
    Database d = Engine().OpenDatabase(dir_.Path() + "\\Kapliste.mdb", false, false, ";pwd=");
    for (int pass = 0; pass < 2; ++pass) {
        Recordset rs = d.OpenRecordset("SELECT fldReorg FROM tblReorg");
        EXPECT_EQ(rs.Type(), dbOpenDynaset);
        if (rs.RecordCount() > 0) {
            rs.Edit();
        } else {
            rs.AddNew();
        }
        rs.Fields("fldReorg").SetValue(Variant(true));
        rs.Update();
        rs.Close();
    }
    Recordset all = d.OpenRecordset("SELECT * FROM tblReorg", dbOpenSnapshot);
    ASSERT_EQ(all.RecordCount(), 1);   // added once, then edited
    // True reads back as the integer -1.
    EXPECT_EQ(all.Fields("fldReorg").Value().AsInteger(), -1);
    EXPECT_EQ(all.Fields("fldDatum").Value().AsString(), "leer");
    d.Close();
}

// Each source row is looked up in the target by its five key columns. A hit is edited; a miss is
// added with the keys copied, then the non-key columns are copied either way. Key matching ignores
// case, so source "N" finds target "n".
TEST_F(DbCallerSql, CatalogueListRenewal) {
    dbfix::DbBuilder src;
    KapListe(src)
        .Row({Sv("N"), Lv(241), Iv(1), Iv(2011), Iv(2012), Sv("Neu"), Sv("kurz"), Iv(11), Iv(1), Variant(true), Iv(2),
              Sv("a"), Sv("b"), Lv(7), Iv(40)})
        .Row({Sv("O'N"), Lv(5), Iv(1), Iv(2012), Iv(2012), Nv(), Sv("x")});
    GesamtKapLst(src)
        .Row({Sv("N"), Lv(241), Iv(1), Iv(2012), Iv(2011), Sv("Baustelle neu"), Sv("G"), Sv("V")});
    src.Write(dir_ / "KvLodrin.mdb");

    dbfix::DbBuilder kv;
    KapListe(kv)
        .Row({Sv("n"), Lv(241), Iv(1), Iv(2011), Iv(2012), Sv("Alt"), Sv("k"), Iv(1), Iv(1), Variant(false), Iv(1),
              Sv(""), Sv(""), Lv(1), Iv(1), Sv("behalten")});
    kv.Write(dir_ / "KvKaplst.mdb");
    dbfix::DbBuilder kapliz;
    GesamtKapLst(kapliz).Row({Sv("N"), Lv(241), Iv(1), Iv(2012), Iv(2010), Sv("Baustelle"), Sv("g"), Sv("v")});
    kapliz.Write(dir_ / "kapliz.mdb");

    const char* copied1[] = {"KapText", "KapKurzBez", "fldKGJahr", "fldKalkArt", "fldBenutzerKat",
                             "fldLevel", "fldVerVerbSchni", "fldVerPosBeschr", "fldVerbKapNr", "fldLenLiefPos"};
    Database source = Engine().OpenDatabase(dir_.Path() + "\\KvLodrin.mdb");
    Database target = Engine().OpenDatabase(dir_.Path() + "\\KvKaplst.mdb");
    // The table name's case differs from the built "tblKapliste"; the query must still find it.
    Recordset s = source.OpenRecordset("SELECT * FROM tblKapListe", dbOpenSnapshot);
    ASSERT_GT(s.RecordCount(), 0);
    for (s.MoveFirst(); !s.Eof(); s.MoveNext()) {
        // The key values are bound as parameters, so "O'N" needs no quote doubling.
        Recordset l = target.OpenRecordset(
            "SELECT * FROM tblKapliste WHERE Art = ? AND VKapitel = ? AND VSprache = ? AND Ausgabejahr = ? "
            "AND Versionsjahr = ?",
            dbOpenDynaset,
            {s.Fields("Art").Value(), s.Fields("VKapitel").Value(), s.Fields("VSprache").Value(),
             s.Fields("Ausgabejahr").Value(), s.Fields("Versionsjahr").Value()});
        if (l.RecordCount() > 0) {
            l.Edit();
        } else {
            l.AddNew();
            // Keys are copied only into added rows, so an edited row keeps its stored spelling,
            // such as "n".
            for (const char* k : {"Art", "VKapitel", "VSprache", "Ausgabejahr", "Versionsjahr"})
                l.Fields(k) = s.Fields(k).Value();
        }
        // fldEigen is not in copied1, so the edited row keeps "behalten", while the added row
        // takes the column default.
        for (const char* c : copied1) l.Fields(c) = s.Fields(c).Value();
        l.Update();
        l.Close();
    }
    s.Close();
    target.Close();

    Database check = Engine().OpenDatabase(dir_ / "KvKaplst.mdb");
    // Sorting VKapitel descending puts 241, the edited row, before 5, the added row.
    Recordset r = check.OpenRecordset("SELECT * FROM tblKapliste ORDER BY VKapitel DESC", dbOpenSnapshot);
    ASSERT_EQ(r.RecordCount(), 2);
    EXPECT_EQ(r.Fields("Art").Value().AsString(), "n");            // keys stay as they were
    EXPECT_EQ(r.Fields("KapText").Value().AsString(), "Neu");
    EXPECT_EQ(r.Fields("fldBenutzerKat").Value(), Variant(true));
    EXPECT_EQ(r.Fields("fldEigen").Value().AsString(), "behalten");  // not copied: unchanged
    r.MoveNext();
    EXPECT_EQ(r.Fields("Art").Value().AsString(), "O'N");
    EXPECT_TRUE(r.Fields("KapText").Value().IsNull());              // Null copied as Null
    EXPECT_EQ(r.Fields("fldEigen").Value().AsString(), "eigen");     // added row: default
    EXPECT_EQ(r.Fields("fldLevel").Value(), Variant(int16_t(0)));
    check.Close();

    // Second pass: the issue year is a copied column.
    Database liz = Engine().OpenDatabase(dir_.Path() + "\\kapliz.mdb");
    Recordset s2 = source.OpenRecordset("SELECT * FROM tblGesamtKapLst", dbOpenSnapshot);
    for (s2.MoveFirst(); !s2.Eof(); s2.MoveNext()) {
        Recordset l = liz.OpenRecordset(
            "SELECT * FROM tblGesamtKapLst WHERE Art = ? AND VKapitel = ? AND VSprache = ? AND Versionsjahr = ?",
            dbOpenDynaset,
            {s2.Fields("Art").Value(), s2.Fields("VKapitel").Value(), s2.Fields("VSprache").Value(),
             s2.Fields("Versionsjahr").Value()});
        if (l.RecordCount() > 0) {
            l.Edit();
        } else {
            l.AddNew();
        }
        for (const char* c : {"Ausgabejahr", "KapText", "fldGrpBez", "fldVerbBez"}) l.Fields(c) = s2.Fields(c).Value();
        l.Update();
        l.Close();
    }
    s2.Close();
    liz.Close();
    source.Close();
    Database liz2 = Engine().OpenDatabase(dir_ / "kapliz.mdb");
    Recordset r2 = liz2.OpenRecordset("SELECT * FROM tblGesamtKapLst", dbOpenSnapshot);
    ASSERT_EQ(r2.RecordCount(), 1);
    EXPECT_EQ(r2.Fields("Ausgabejahr").Value(), Variant(int16_t(2011)));
    EXPECT_EQ(r2.Fields("KapText").Value().AsString(), "Baustelle neu");
}

// Three rows have Versionsjahr 2012 in separate groups, plus the two 241 rows in languages 1 and
// 2. DISTINCT over columns that leave out VSprache collapses the two 241 rows into one, giving 3.
TEST_F(DbCallerSql, ChapterLoopQueries) {
    dbfix::DbBuilder b;
    GesamtKapLst(b)
        .Row({Sv("N"), Lv(241), Iv(1), Iv(2012), Iv(2011), Sv("Baustelle")})
        .Row({Sv("N"), Lv(241), Iv(2), Iv(2012), Iv(2011), Sv("Chantier")})
        .Row({Sv("L"), Lv(102), Iv(2), Iv(2012), Iv(2012), Sv("Fournisseur")})
        .Row({Sv("O'N"), Lv(5), Iv(1), Iv(2012), Iv(2012), Sv("Apostroph")})
        .Row({Sv("N"), Lv(300), Iv(1), Iv(2011), Iv(2011), Sv("Alt")});
    b.Write(dir_ / "kapliz.mdb");
    // The file name's case differs from the written "kapliz.mdb".
    Database d = Engine().OpenDatabase(dir_.Path() + "\\KapLiz.mdb", true, false, ";pwd=");
    Recordset k = d.OpenRecordset(
        "SELECT DISTINCT Art, VKapitel, Versionsjahr, Ausgabejahr FROM tblGesamtKapLst WHERE Versionsjahr = ?",
        dbOpenSnapshot, {Iv(2012)});
    EXPECT_EQ(k.RecordCount(), 3);

    // The title of a failed chapter: the dialog language, else German.
    auto title = [&](const char* art, int32_t kap, int16_t spr) {
        // Ausgabejahr is 2011 for Art starting with 'N', matching the built rows, and 2012
        // otherwise. For example, "L" with 102 in language 1 finds no row and gives "-".
        Recordset t = d.OpenRecordset(
            "SELECT KapText FROM tblGesamtKapLst WHERE Art = ? AND VKapitel = ? AND Versionsjahr = ? "
            "AND Ausgabejahr = ? AND VSprache = ?",
            dbOpenSnapshot, {Sv(art), Lv(kap), Iv(2012), Iv(art[0] == 'N' ? 2011 : 2012), Iv(spr)});
        // The comma operator moves to the first row before KapText is read.
        std::string r = t.RecordCount() > 0 ? (t.MoveFirst(), t.Fields("KapText").Value().AsString()) : "-";
        t.Close();
        return r;
    };
    EXPECT_EQ(title("N", 241, 2), "Chantier");
    EXPECT_EQ(title("O'N", 5, 1), "Apostroph");
    EXPECT_EQ(title("L", 102, 1), "-");
    d.Close();

    // A chapter file: "SELECT * FROM Info" with the default type.
    dbfix::DbBuilder c;
    c.Table("Info").Col("Sprache", "SHORT").Row({Iv(1)}).Row({Iv(3)});
    c.Write(dir_ / "L1021212.ka1");
    Database kf = Engine().OpenDatabase(dir_ / "L1021212.ka1");
    Recordset info = kf.OpenRecordset("SELECT * FROM Info");
    std::vector<int16_t> langs;
    // The RecordCount guard skips MoveFirst when the table has no rows.
    if (info.RecordCount() > 0)
        for (info.MoveFirst(); !info.Eof(); info.MoveNext()) langs.push_back(info.Fields("Sprache").Value().AsInteger());
    EXPECT_EQ(langs, (std::vector<int16_t>{1, 3}));
    Database empty = Engine().OpenDatabase(dir_ / "kapliz.mdb");   // no table Info: an engine error
    EXPECT_EQ(ErrorOf([&] { empty.OpenRecordset("SELECT * FROM Info"); }), errNoSuchTable);
}

// A table-type recordset with the PrimaryKey index is searched with Seek, using values in the
// index's column order (Nr, then Sprache). The database is opened with the third argument true,
// and Edit then fails with errReadOnly.
TEST_F(DbCallerSql, DialogTextSeek) {
    dbfix::DbBuilder b;
    b.Table("GText")
        .Col("Nr", "LONG")
        .Col("Sprache", "SHORT")
        .Col("Txt", "MEMO")
        .PrimaryKey({"Nr", "Sprache"})
        .Row({Lv(3629), Iv(1), Sv("Umwandeln")})
        .Row({Lv(11), Iv(2), Nv()});
    b.Write(dir_ / "ko_grund.mdb");
    Database d = Engine().OpenDatabase(dir_.Path() + "\\Ko_grund.mdb", false, true);
    Recordset rs = d.OpenRecordset("GText", dbOpenTable);
    rs.SetIndex("PrimaryKey");
    EXPECT_EQ(rs.Index(), "PrimaryKey");
    int32_t nr = 3629;
    int16_t lang = 2;
    // Nr 3629 exists only in language 1, so this Seek sets NoMatch.
    rs.Seek("=", {Variant(nr), Variant(lang)});
    EXPECT_TRUE(rs.NoMatch());
    rs.Seek("=", {Variant(nr), Variant(int16_t(1))});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Fields("Txt").Value().AsString(), "Umwandeln");
    rs.Seek("=", {Lv(11), Iv(2)});
    ASSERT_FALSE(rs.NoMatch());
    // A Null memo is found and read back as Null, not as empty text.
    EXPECT_TRUE(rs.Fields("Txt").Value().IsNull());
    EXPECT_EQ(ErrorOf([&] { rs.Edit(); }), errReadOnly);
    rs.Close();
    d.Close();
}

// The same four-key lookup is written three ways: with brackets, table-qualified with nested
// parentheses and a trailing semicolon, and with an alias. Each must find the row through the
// lowercase parameter "o'n" and stay updatable.
TEST_F(DbCallerSql, LookupWrittenInOtherForms) {
    dbfix::DbBuilder b;
    GesamtKapLst(b)
        .Row({Sv("O'N"), Lv(5), Iv(1), Iv(2012), Iv(2012), Sv("Apostroph")})
        .Row({Sv("N"), Lv(241), Iv(1), Iv(2012), Iv(2011), Sv("Baustelle")});
    b.Write(dir_ / "kapliz.mdb");
    Database d = Engine().OpenDatabase(dir_ / "kapliz.mdb");
    const char* forms[] = {
        "SELECT * FROM [tblGesamtKapLst] WHERE [Art]=? AND [VKapitel]=? AND [VSprache]=? AND [Versionsjahr]=?",
        "SELECT tblGesamtKapLst.* FROM tblGesamtKapLst WHERE (((tblGesamtKapLst.Art)=?) AND "
        "((tblGesamtKapLst.VKapitel)=?) AND ((tblGesamtKapLst.VSprache)=?) AND ((tblGesamtKapLst.Versionsjahr)=?));",
        "SELECT * FROM tblGesamtKapLst AS g WHERE g.Art = ? AND g.VKapitel = ? AND g.VSprache = ? AND g.Versionsjahr = ?",
    };
    for (const char* sqlText : forms) {
        // Each form edits the same row again, so each check sees its own write.
        Recordset rs = d.OpenRecordset(sqlText, dbOpenDynaset, {Sv("o'n"), Lv(5), Iv(1), Iv(2012)});
        ASSERT_EQ(rs.RecordCount(), 1) << sqlText;
        EXPECT_TRUE(rs.Updatable()) << sqlText;
        rs.Edit();
        rs.Fields("KapText") = Sv("neu");
        rs.Update();
        EXPECT_EQ(rs.Fields("KapText").Value().AsString(), "neu");
    }
    // Literals quoted as the original's SQL quotes them.
    Recordset lit = d.OpenRecordset("SELECT KapText FROM tblGesamtKapLst WHERE Art = 'O''N' AND VKapitel = 5",
                                    dbOpenSnapshot);
    // The doubled apostrophe in the literal stands for one, so the literal matches "O'N".
    EXPECT_EQ(lit.RecordCount(), 1);
    // The double-quoted literal is translated to single quotes. Both rows have Versionsjahr 2012,
    // but "n" matches only the "N" row, since comparison ignores case.
    Recordset dq = d.OpenRecordset("SELECT KapText FROM tblGesamtKapLst WHERE Art = \"n\" AND Versionsjahr = 2012",
                                   dbOpenSnapshot);
    ASSERT_EQ(dq.RecordCount(), 1);
    EXPECT_EQ(dq.Fields("KapText").Value().AsString(), "Baustelle");
}

}  // namespace
