/*
 * Turns SQL text in the Jet dialect into text the engine runs, and gives that dialect's case-blind
 * comparison and LIKE matching. Tokenize splits text into tokens that each record their
 * parenthesis depth, and joining all token texts gives back the input exactly. Translate rewrites
 * tokens in place and joins them, but builds new text for CREATE INDEX and DROP INDEX ... ON.
 * AnalyzeSelect works on the same tokens and maps them back to byte offsets. CompareNoCase and
 * JetLike both compare case-folded characters, where a byte outside well-formed UTF-8 counts as
 * the Latin-1 character of its value.
 */
#include "platform/db/jetsql.h"

#include <algorithm>
#include <cctype>

#include "platform/db/dao.h"
#include "platform/db/names.h"
#include "platform/rterror.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace db {
namespace {

[[noreturn]] void SyntaxError() {
    throw plat::RtError(errSyntax, "DAO.Database", ErrorText(errSyntax));
}

// The error text holds a '|' where the name goes, and the first '|' is replaced by the name.
[[noreturn]] void ReservedName(const std::string& name) {
    std::string text = ErrorText(errReservedName);
    text.replace(text.find('|'), 1, name);
    throw plat::RtError(errReservedName, "DAO.Database", text);
}

// Bytes 0x80 and up count as word characters, so every byte of a multibyte UTF-8 character stays
// inside one word. '$' may continue a word but cannot start one.
bool IsWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

// The text's characters as the engine compares them: a byte that is not part
// of well-formed UTF-8 counts as the Latin-1 character of its value.
constexpr char32_t kMalformedAsLatin1 = 0;

char32_t NextChar(std::string_view s, size_t& i) { return plat::NextCharOrByte(s, i, kMalformedAsLatin1); }

// Returns t.size() when only blanks remain, or i itself when i is already past the end, so callers
// must test the result against t.size() before reading a token.
size_t NextNonSpace(const std::vector<Token>& t, size_t i) {
    while (i < t.size() && t[i].kind == TokKind::Space) ++i;
    return i;
}

// A prefix test covers "TEXT(n)" in any size, and "LONGTEXT" is matched by name.
bool IsTextType(const std::string& canonical) {
    return canonical.rfind("TEXT", 0) == 0 || canonical == "LONGTEXT";
}

}  // namespace

// A '(' takes the depth outside it and raises the depth for what follows. A ')' lowers the depth
// first, so both parentheses of a pair share one depth. For example, "f(a)" gives f, ( and ) at 0
// and a at 1.
std::vector<Token> Tokenize(std::string_view s) {
    std::vector<Token> out;
    int depth = 0;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t start = i;
        Token t{TokKind::Punct, {}, depth};
        // A run of blanks becomes one Space token.
        if (std::isspace(c)) {
            while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
            t.kind = TokKind::Space;
        } else if (IsWordStart(c)) {
            while (i < s.size() && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
            t.kind = TokKind::Word;
        } else if (std::isdigit(c) || (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
            // An exponent is taken only when a digit follows the 'e' and its optional sign. So
            // "1e" ends before the 'e', which then starts a word. The digit loop also takes any
            // number of dots, so "1.2.3" is one Number.
            if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
                size_t j = i + 1;
                if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
                if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
                    i = j;
                    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
                }
            }
            t.kind = TokKind::Number;
        } else if (c == '[' || c == '`') {
            char close = c == '[' ? ']' : '`';
            // Bracketed and backticked names end at the first closing character, with no escape. A
            // name with no closing character is a syntax error.
            size_t e = s.find(close, i + 1);
            if (e == std::string_view::npos) SyntaxError();
            i = e + 1;
            t.kind = TokKind::Quoted;
        } else if (c == '\'' || c == '"') {
            ++i;
            for (;;) {
                if (i >= s.size()) SyntaxError();
                if (static_cast<unsigned char>(s[i]) == c) {
                    // A doubled quote inside a string is an escaped quote, so 'it''s' is one
                    // token. A string with no closing quote is a syntax error.
                    if (i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            t.kind = TokKind::String;
        } else if (c == '?') {
            ++i;
            t.kind = TokKind::Param;
        } else {
            // A two-byte operator is taken whole. Any other byte is a one-byte Punct token.
            static const char* kOps[] = {"<>", "<=", ">=", "!=", "||", "==", "<<", ">>"};
            size_t len = 1;
            for (const char* op : kOps)
                if (s.substr(i, 2) == op) len = 2;
            i += len;
            if (c == '(') {
                t.depth = depth;
                ++depth;
            } else if (c == ')') {
                --depth;
                // An unmatched ')' fails at once, and an unclosed '(' fails after the loop.
                if (depth < 0) SyntaxError();
                t.depth = depth;
            }
        }
        t.text = std::string(s.substr(start, i - start));
        out.push_back(std::move(t));
    }
    if (depth != 0) SyntaxError();
    return out;
}

// Brackets and backticks are stripped with no escape handling. A double-quoted string loses its
// quotes, and each doubled quote becomes one. Single-quoted strings and all other tokens come back
// unchanged.
std::string Unquote(const Token& t) {
    if (t.kind == TokKind::Quoted) return t.text.substr(1, t.text.size() - 2);
    if (t.kind == TokKind::String && !t.text.empty() && t.text[0] == '"') {
        std::string r;
        for (size_t i = 1; i + 1 < t.text.size(); ++i) {
            r.push_back(t.text[i]);
            if (t.text[i] == '"') ++i;
        }
        return r;
    }
    return t.text;
}

// Each '"' is doubled, so a"b becomes "a""b".
std::string QuoteName(std::string_view name) {
    std::string r = "\"";
    for (char c : name) {
        if (c == '"') r.push_back('"');
        r.push_back(c);
    }
    r.push_back('"');
    return r;
}

// Only Word tokens qualify, so a quoted [DELETE] is never taken as a keyword.
bool IsWord(const Token& t, std::string_view word) {
    return t.kind == TokKind::Word && plat::EqualsIgnoreAsciiCase(t.text, word);
}

// Matches the type name in any ASCII case. Text and binary types keep the size given or get 255:
// VARCHAR with "50" gives "TEXT(50)", and CHAR alone gives "TEXT(255)". Other types drop the size.
// An unknown name gives "", and Translate then leaves that column's type as written.
std::string CanonicalType(std::string_view typeName, std::string_view sizeArg) {
    std::string u = plat::UpperAscii(typeName);
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (u == n) return true;
        return false;
    };
    if (is({"TEXT", "CHAR", "VARCHAR", "NVARCHAR", "NCHAR", "ALPHANUMERIC", "STRING", "CHARACTER"})) {
        std::string size = sizeArg.empty() ? std::string("255") : std::string(sizeArg);
        return "TEXT(" + size + ")";
    }
    if (is({"MEMO", "LONGTEXT", "LONGCHAR", "NOTE", "NTEXT", "CLOB"})) return "LONGTEXT";
    if (is({"BYTE", "TINYINT", "INTEGER1"})) return "TINYINT";
    if (is({"SHORT", "SMALLINT", "INTEGER2"})) return "SMALLINT";
    if (is({"LONG", "INT", "INTEGER", "INTEGER4"})) return "INT";
    if (is({"SINGLE", "REAL", "FLOAT4", "IEEESINGLE"})) return "REAL";
    if (is({"DOUBLE", "FLOAT", "FLOAT8", "NUMBER", "NUMERIC", "IEEEDOUBLE", "DECIMAL"})) return "DOUBLE";
    if (is({"CURRENCY", "MONEY"})) return "CURRENCY";
    if (is({"BIT", "YESNO", "LOGICAL", "LOGICAL1", "BOOLEAN"})) return "BIT";
    if (is({"DATETIME", "DATE", "TIME", "TIMESTAMP"})) return "DATETIME";
    if (is({"COUNTER", "AUTOINCREMENT"})) return "COUNTER";
    if (is({"BINARY", "VARBINARY"})) {
        std::string size = sizeArg.empty() ? std::string("255") : std::string(sizeArg);
        return "BINARY(" + size + ")";
    }
    if (is({"LONGBINARY", "OLEOBJECT", "GENERAL", "IMAGE"})) return "LONGBINARY";
    return {};
}

// The passes run in order. The text is cut at the first ';', then literals and operators are
// rewritten token by token, and then the statement is rewritten by its leading keyword. The later
// passes find keywords by position among non-blank tokens.
std::string Translate(std::string_view sqlText, const IndexNamer& namer) {
    std::vector<Token> t = Tokenize(sqlText);
    auto storedIndex = [&](const std::string& table, const std::string& index, bool creating) {
        // Without a namer, the stored index name is the table and index joined by ':', e.g.
        // "Orders" and "ByDate" give "Orders:ByDate".
        return namer ? namer(table, index, creating) : table + ":" + index;
    };

    // One statement: a top-level ";" may be followed by blanks and ";" only.
    for (size_t i = 0; i < t.size(); ++i) {
        // Any ';' is checked, at every depth. Blanks and further ';' after it are dropped, so
        // "DELETE FROM t;;" runs as "DELETE FROM t". Anything else after it is error 3142.
        if (t[i].kind == TokKind::Punct && t[i].text == ";") {
            for (size_t j = i; j < t.size(); ++j)
                if (t[j].kind != TokKind::Space && !(t[j].kind == TokKind::Punct && t[j].text == ";"))
                    throw plat::RtError(3142, "DAO.Database", ErrorText(3142));
            t.resize(i);
            break;
        }
    }

    // Token by token: literals and operators of the original's dialect.
    for (size_t i = 0; i < t.size(); ++i) {
        Token& k = t[i];
        // A double-quoted string literal becomes single-quoted, with inner single quotes doubled:
        // "it's" becomes 'it''s'.
        if (k.kind == TokKind::String && k.text[0] == '"') {
            std::string inner = Unquote(k), r = "'";
            for (char c : inner) {
                if (c == '\'') r.push_back('\'');
                r.push_back(c);
            }
            r.push_back('\'');
            k.text = r;
        } else if (k.kind == TokKind::Word && (IsWord(k, "TRUE") || IsWord(k, "FALSE"))) {
            // TRUE or FALSE beside a '.' is part of a qualified name and stays as written.
            // Standing alone, they become -1 and 0.
            bool qualified = false;
            if (i > 0 && t[i - 1].kind == TokKind::Punct && t[i - 1].text == ".") qualified = true;
            if (i + 1 < t.size() && t[i + 1].kind == TokKind::Punct && t[i + 1].text == ".") qualified = true;
            if (!qualified) k.text = IsWord(k, "TRUE") ? "-1" : "0";
        } else if (k.kind == TokKind::Punct && k.text == "&") {
            k.text = "||";
        }
    }

    size_t first = NextNonSpace(t, 0);
    if (first < t.size() && IsWord(t[first], "DELETE")) {
        size_t n = NextNonSpace(t, first + 1);
        // "DELETE * FROM t" loses the '*' and becomes "DELETE  FROM t".
        if (n < t.size() && t[n].kind == TokKind::Punct && t[n].text == "*") t[n].text.clear();
    }

    if (first < t.size() && IsWord(t[first], "CREATE")) {
        size_t n = NextNonSpace(t, first + 1);
        bool unique = false;
        if (n < t.size() && IsWord(t[n], "UNIQUE")) {
            unique = true;
            n = NextNonSpace(t, n + 1);
        }
        if (n < t.size() && IsWord(t[n], "INDEX")) {
            // CREATE [UNIQUE] INDEX name ON table (cols) [WITH ...]
            size_t nameAt = NextNonSpace(t, n + 1);
            size_t onAt = NextNonSpace(t, nameAt + 1);
            size_t tableAt = NextNonSpace(t, onAt + 1);
            size_t openAt = NextNonSpace(t, tableAt + 1);
            // When pieces are missing, these positions reach t.size() or beyond. The openAt test
            // comes first, so no token past the end is read.
            if (openAt >= t.size() || !IsWord(t[onAt], "ON") || t[openAt].text != "(") SyntaxError();
            // The column list ends at the ')' at depth 0. It is copied verbatim, with its
            // parentheses.
            size_t closeAt = openAt + 1;
            while (closeAt < t.size() && !(t[closeAt].text == ")" && t[closeAt].depth == 0)) ++closeAt;
            if (closeAt >= t.size()) SyntaxError();
            std::string cols;
            for (size_t i = openAt; i <= closeAt; ++i) cols += t[i].text;
            size_t w = NextNonSpace(t, closeAt + 1);
            // Only WITH may follow the list. PRIMARY makes the index unique, and DISALLOW, IGNORE
            // and NULL are accepted but leave no trace in the result.
            if (w < t.size()) {
                if (!IsWord(t[w], "WITH")) SyntaxError();
                for (size_t i = w + 1; i < t.size(); ++i) {
                    if (IsWord(t[i], "PRIMARY")) unique = true;
                    else if (t[i].kind == TokKind::Space || IsWord(t[i], "DISALLOW") || IsWord(t[i], "IGNORE") ||
                             IsWord(t[i], "NULL"))
                        continue;
                    else SyntaxError();
                }
            }
            std::string table = Unquote(t[tableAt]);
            return std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " +
                   QuoteName(storedIndex(table, Unquote(t[nameAt]), true)) + " ON " + QuoteName(table) + " " + cols;
        }
        if (n < t.size() && IsWord(t[n], "TABLE")) {
            size_t nameAt = NextNonSpace(t, n + 1);
            size_t openAt = NextNonSpace(t, nameAt + 1);
            if (openAt >= t.size() || t[openAt].text != "(") SyntaxError();
            // The name is checked after unquoting, so bracketing a reserved name does not get it
            // past this check.
            if (IsReservedName(Unquote(t[nameAt]))) ReservedName(Unquote(t[nameAt]));
            // Column definitions are the depth-1 runs between commas.
            size_t i = openAt + 1;
            while (i < t.size() && !(t[i].text == ")" && t[i].depth == 0)) {
                size_t defStart = NextNonSpace(t, i);
                size_t defEnd = defStart;
                // The definitions sit at depth 1, so a comma inside a size such as DECIMAL(10,2),
                // at depth 2, does not split a definition.
                while (defEnd < t.size() && !(t[defEnd].depth == 1 && t[defEnd].text == ",") &&
                       !(t[defEnd].text == ")" && t[defEnd].depth == 0))
                    ++defEnd;
                const Token& head = t[defStart];
                // Table constraints are left as written.
                bool constraint = IsWord(head, "CONSTRAINT") || IsWord(head, "PRIMARY") || IsWord(head, "UNIQUE") ||
                                  IsWord(head, "CHECK") || IsWord(head, "FOREIGN");
                if (!constraint && defStart < defEnd) {
                    size_t typeAt = NextNonSpace(t, defStart + 1);
                    if (typeAt < defEnd && t[typeAt].kind == TokKind::Word) {
                        std::string size;
                        size_t typeEnd = typeAt + 1;
                        size_t p = NextNonSpace(t, typeAt + 1);
                        // The size is the non-blank text inside the parentheses, so "TEXT ( 50 )"
                        // gives "50", and typeEnd moves past the ')'.
                        if (p < defEnd && t[p].text == "(") {
                            size_t q = p + 1;
                            while (q < defEnd && t[q].text != ")") {
                                if (t[q].kind != TokKind::Space) size += t[q].text;
                                ++q;
                            }
                            typeEnd = q + 1;
                        }
                        std::string canon = CanonicalType(t[typeAt].text, size);
                        if (!canon.empty()) {
                            bool hasCollate = false;
                            for (size_t q = typeEnd; q < defEnd; ++q)
                                if (IsWord(t[q], "COLLATE")) hasCollate = true;
                            // "Name VARCHAR(50)" becomes "Name TEXT(50) COLLATE NOCASE" unless the
                            // definition already has a COLLATE. The size tokens are cleared
                            // because canon holds them, so NUMBER(10,2) becomes plain DOUBLE.
                            if (IsTextType(canon) && !hasCollate) canon += " COLLATE NOCASE";
                            t[typeAt].text = canon;
                            for (size_t q = typeAt + 1; q < typeEnd; ++q) t[q].text.clear();
                        }
                    }
                }
                // Steps past the comma to the next definition, or stops at the closing ')'.
                i = defEnd < t.size() && t[defEnd].text == "," ? defEnd + 1 : defEnd;
            }
        }
    }

    if (first < t.size() && IsWord(t[first], "DROP")) {
        size_t n = NextNonSpace(t, first + 1);
        if (n < t.size() && IsWord(t[n], "INDEX")) {
            size_t nameAt = NextNonSpace(t, n + 1);
            size_t onAt = NextNonSpace(t, nameAt + 1);
            size_t tableAt = NextNonSpace(t, onAt + 1);
            // Without ON, the DROP INDEX text goes through unchanged.
            if (tableAt < t.size() && IsWord(t[onAt], "ON"))
                return "DROP INDEX " + QuoteName(storedIndex(Unquote(t[tableAt]), Unquote(t[nameAt]), false));
        }
    }

    std::string out;
    for (const auto& k : t) out += k.text;
    return out;
}

// Never throws. Text that does not tokenize gives the default shape. singleTable is set only for
// FROM, one table and an optional alias, followed by nothing or by WHERE, ORDER or LIMIT. DISTINCT
// leaves isSelect set but not singleTable.
SelectShape AnalyzeSelect(std::string_view sqlText) {
    SelectShape s;
    std::vector<Token> t;
    try {
        t = Tokenize(sqlText);
    } catch (...) {
        return s;
    }
    // Since the token texts concatenate to the input, offs holds each token's byte offset in
    // sqlText.
    std::vector<size_t> offs;
    size_t off = 0;
    for (const auto& k : t) {
        offs.push_back(off);
        off += k.text.size();
    }
    size_t i = NextNonSpace(t, 0);
    if (i >= t.size() || !IsWord(t[i], "SELECT")) return s;
    s.isSelect = true;
    // For "SELECT * FROM t", selectListPos is 6, the offset just after SELECT. After SELECT ALL,
    // it moves to just after ALL.
    s.selectListPos = offs[i] + t[i].text.size();
    size_t n = NextNonSpace(t, i + 1);
    if (n < t.size() && IsWord(t[n], "DISTINCT")) return s;
    if (n < t.size() && IsWord(t[n], "ALL")) s.selectListPos = offs[n] + t[n].text.size();

    size_t fromAt = t.size();
    // Only depth-0 tokens count, so UNION or FROM inside a subquery is ignored.
    for (size_t k = i + 1; k < t.size(); ++k) {
        if (t[k].depth != 0) continue;
        for (const char* w : {"UNION", "INTERSECT", "EXCEPT", "GROUP", "HAVING", "JOIN", "WINDOW"})
            if (IsWord(t[k], w)) return s;
        if (fromAt == t.size() && IsWord(t[k], "FROM")) fromAt = k;
    }
    if (fromAt == t.size()) return s;
    size_t tab = NextNonSpace(t, fromAt + 1);
    if (tab >= t.size() || (t[tab].kind != TokKind::Word && t[tab].kind != TokKind::Quoted)) return s;
    s.table = Unquote(t[tab]);
    // The qualifier keeps the raw text: [My Table] gives table "My Table" and qualifier "[My
    // Table]". An alias replaces the qualifier.
    s.qualifier = t[tab].text;
    size_t k = NextNonSpace(t, tab + 1);
    auto isClause = [&](size_t p) {
        return IsWord(t[p], "WHERE") || IsWord(t[p], "ORDER") || IsWord(t[p], "LIMIT");
    };
    if (k < t.size() && IsWord(t[k], "AS")) k = NextNonSpace(t, k + 1);
    if (k < t.size() && (t[k].kind == TokKind::Word || t[k].kind == TokKind::Quoted) && !isClause(k)) {
        s.qualifier = t[k].text;
        k = NextNonSpace(t, k + 1);
    }
    // Anything else after the table, such as a comma naming a second table, leaves singleTable
    // false.
    if (k < t.size() && !isClause(k)) return s;
    s.singleTable = true;
    return s;
}

std::u32string FoldText(std::string_view s) { return plat::FoldText(s, kMalformedAsLatin1); }

namespace {

// Where a folded character sorts. The indexes of files written before I with
// dot above had a fold of its own were ordered with it folded to dotless i;
// it still sorts there, so that their order holds, and only texts that would
// otherwise compare equal are told apart by it.
char32_t SortPlace(char32_t folded) { return folded == 0x130 ? 0x131 : folded; }

}  // namespace

// Compares the texts character by character after folding. The longer text is greater when one is
// a prefix of the other, whatever the tie says. If the folded texts differ only at places where
// one has U+0130 and the other U+0131, the first such place decides, and U+0130 sorts first.
int CompareNoCase(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    int tie = 0;   // the first place where only I with dot above and dotless i differ
    while (i < a.size() && j < b.size()) {
        char32_t x = plat::FoldChar(NextChar(a, i));
        char32_t y = plat::FoldChar(NextChar(b, j));
        if (x == y) continue;
        if (SortPlace(x) != SortPlace(y)) return SortPlace(x) < SortPlace(y) ? -1 : 1;
        if (tie == 0) tie = x < y ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return tie;
}

namespace {

// Star never matches through Matches; JetLike handles it itself. Digit accepts ASCII 0 to 9 only.
struct PatElem {
    enum Kind { Star, Any, Digit, Set, Lit };
    PatElem(Kind k, char32_t c = 0) : kind(k), ch(c) {}
    Kind kind;
    char32_t ch = 0;
    bool negate = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;
    bool Matches(char32_t c) const {
        switch (kind) {
            case Any: return true;
            case Digit: return c >= '0' && c <= '9';
            case Lit: return c == ch;
            case Set: {
                bool in = false;
                for (auto& r : ranges)
                    if (c >= r.first && c <= r.second) in = true;
                // A negated set matches what lies outside its ranges, so "[!a-c]" matches d.
                return in != negate;
            }
            default: return false;
        }
    }
};

// There is no escape character: "[*]" matches a literal '*'. Runs of '*' collapse into one Star.
std::vector<PatElem> ParsePattern(const std::u32string& p) {
    std::vector<PatElem> out;
    for (size_t i = 0; i < p.size(); ++i) {
        char32_t c = p[i];
        if (c == '*') {
            if (out.empty() || out.back().kind != PatElem::Star) out.emplace_back(PatElem::Star);
        } else if (c == '?') {
            out.emplace_back(PatElem::Any);
        } else if (c == '#') {
            out.emplace_back(PatElem::Digit);
        } else if (c == '[') {
            size_t close = p.find(U']', i + 1);
            if (close == std::u32string::npos) {   // no set: a plain "["
                out.emplace_back(PatElem::Lit, c);
                continue;
            }
            PatElem e(PatElem::Set);
            size_t k = i + 1;
            if (k < close && p[k] == '!') {
                e.negate = true;
                ++k;
            }
            // "[]" adds no element, so "a[]b" parses like "ab". "[!]" gives a negated set with no
            // ranges, which matches any one character.
            if (k == close && !e.negate) {   // "[]" matches nothing but itself: the empty text
                i = close;
                continue;
            }
            for (; k < close; ++k) {
                // A range needs a character after '-' before the ']'. So in "[a-]" the '-' is
                // literal, and a reversed range such as "z-a" is put in order.
                if (k + 2 < close && p[k + 1] == '-') {
                    e.ranges.emplace_back(std::min(p[k], p[k + 2]), std::max(p[k], p[k + 2]));
                    k += 2;
                } else {
                    e.ranges.emplace_back(p[k], p[k]);
                }
            }
            out.push_back(std::move(e));
            i = close;
        } else {
            out.emplace_back(PatElem::Lit, c);
        }
    }
    return out;
}

}  // namespace

// Both pattern and text are folded first, so matching ignores case. The whole text must match,
// with no implied wildcards. On a mismatch, the last Star takes one more character and matching
// resumes just after it. For "a*c" against "abc": 'a' matches, then 'c' fails on 'b', the star
// takes 'b', 'c' matches 'c', and the result is true.
bool JetLike(std::string_view pattern, std::string_view text) {
    std::vector<PatElem> p = ParsePattern(FoldText(pattern));
    std::u32string s = FoldText(text);
    size_t pi = 0, si = 0, starP = std::string::npos, starS = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi].kind == PatElem::Star) {
            starP = pi++;
            starS = si;
        } else if (pi < p.size() && p[pi].Matches(s[si])) {
            ++pi;
            ++si;
        } else if (starP != std::string::npos) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi].kind == PatElem::Star) ++pi;
    return pi == p.size();
}

}  // namespace db
