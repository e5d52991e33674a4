#include "components/dbconv/ReaderStream.h"

#include <cstring>

namespace dbconv {

namespace {

constexpr const char* kQuelle = "Kv4_1dbc.CAppDbConv";
constexpr char kMarke[] = "LJR1";
constexpr char kKopf = 'H', kZeile = 'R', kTabellenende = 'T', kFehler = 'E', kEnde = 'Z';
enum Tag : unsigned char { kNull, kFalsch, kWahr, kInt16, kInt32, kSingle, kDouble, kText };

// More than a Jet file can hold (255 columns, 32 indexes of 10 columns, names
// of 64 characters; tables by the thousand at most): beyond is damage.
constexpr uint32_t kMeisteTabellen = 1u << 16;
constexpr uint32_t kMeisteSpalten = 4096;
constexpr uint32_t kMeisteIndexe = 1024;
constexpr uint32_t kMeisteIndexspalten = 10;
constexpr uint32_t kLaengsterName = 1024;
constexpr uint32_t kLaengsteBeschreibung = 4096;
constexpr int kLetzterTyp = static_cast<int>(Spaltentyp::Ole);

[[noreturn]] void Kaputt(const std::string& grund) {
    plat::Raise(db::errUnrecognizedFormat, kQuelle, "the reader's answer is damaged (" + grund + ")");
}

// ---------------------------------------------------------------------------
// Writing

class Schreiber {
public:
    explicit Schreiber(const std::function<void(std::string_view)>& out) : out_(out) {}
    ~Schreiber() = default;
    void Byte(unsigned char b) { puffer_.push_back(static_cast<char>(b)); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) Byte(static_cast<unsigned char>(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i) Byte(static_cast<unsigned char>(v >> (8 * i)));
    }
    void Raw(std::string_view t) { puffer_.append(t); }
    void Text(std::string_view t) {
        U32(static_cast<uint32_t>(t.size()));
        Raw(t);
    }
    // Where the record written next begins; Zurueck takes back what was
    // written since (a row that could not be written whole).
    size_t Marke() const { return puffer_.size(); }
    void Zurueck(size_t marke) { puffer_.resize(std::min(marke, puffer_.size())); }
    // Hands on what is gathered once it makes a piece worth a write.
    void Weiter() {
        if (puffer_.size() >= kStueck) Flush();
    }
    void Flush() {
        if (puffer_.empty()) return;
        out_(puffer_);
        puffer_.clear();
    }

private:
    static constexpr size_t kStueck = 64 * 1024;
    const std::function<void(std::string_view)>& out_;
    std::string puffer_;
};

void SchreibeWert(Schreiber& s, const db::Variant& v) {
    if (v.IsNull()) return s.Byte(kNull);
    if (const bool* b = v.get_if<bool>()) return s.Byte(*b ? kWahr : kFalsch);
    if (const int16_t* i = v.get_if<int16_t>()) {
        s.Byte(kInt16);
        s.Byte(static_cast<unsigned char>(*i));
        return s.Byte(static_cast<unsigned char>(static_cast<uint16_t>(*i) >> 8));
    }
    if (const int32_t* i = v.get_if<int32_t>()) {
        s.Byte(kInt32);
        return s.U32(static_cast<uint32_t>(*i));
    }
    if (const float* f = v.get_if<float>()) {
        uint32_t bits;
        std::memcpy(&bits, f, 4);
        s.Byte(kSingle);
        return s.U32(bits);
    }
    if (const double* d = v.get_if<double>()) {
        uint64_t bits;
        std::memcpy(&bits, d, 8);
        s.Byte(kDouble);
        return s.U64(bits);
    }
    if (const std::string* t = v.get_if<std::string>()) {
        s.Byte(kText);
        return s.Text(*t);
    }
    plat::Raise(db::errConversion, kQuelle, "a value of a kind the conversion does not carry");
}

void SchreibeKopf(Schreiber& s, JetQuelle& q) {
    s.Byte(kKopf);
    s.Text(q.Format());
    s.U32(static_cast<uint32_t>(q.Tabellen().size()));
    for (const JetTabelle& t : q.Tabellen()) {
        s.Text(t.name);
        s.U64(static_cast<uint64_t>(t.zeilen));
        s.U32(static_cast<uint32_t>(t.spalten.size()));
        for (const JetSpalte& c : t.spalten) {
            s.Text(c.name);
            s.Byte(static_cast<unsigned char>(c.typ));
            s.U32(static_cast<uint32_t>(c.laenge));
        }
        s.U32(static_cast<uint32_t>(t.indexe.size()));
        for (const JetIndex& x : t.indexe) {
            s.Text(x.name);
            s.Byte(x.primaer ? 1 : 0);
            s.U32(static_cast<uint32_t>(x.spalten.size()));
            for (const std::string& c : x.spalten) s.Text(c);
        }
    }
}

// ---------------------------------------------------------------------------
// Reading

// Whether a value of that tag fits a column of that type.
bool Passt(Tag tag, Spaltentyp typ) {
    if (tag == kNull) return true;
    switch (typ) {
        case Spaltentyp::Boolean: return tag == kFalsch || tag == kWahr;
        case Spaltentyp::Byte:
        case Spaltentyp::Integer: return tag == kInt16;
        case Spaltentyp::Long:
        case Spaltentyp::Zaehler: return tag == kInt32;
        case Spaltentyp::Single: return tag == kSingle;
        case Spaltentyp::Waehrung:
        case Spaltentyp::Double: return tag == kDouble;
        case Spaltentyp::Datum:
        case Spaltentyp::Text:
        case Spaltentyp::Memo:
        case Spaltentyp::Binaer:
        case Spaltentyp::Ole: return tag == kText;
    }
    return false;
}

// A name as Jet allows it: not empty, no "]" (which would end it in the
// engine's SQL) and no NUL. A refusal names it, and the table of a column or
// index (`tabelle`; empty for a table); control characters are shown as "?".
std::string Name(std::string n, const char* art, const std::string& tabelle = "") {
    const std::string von = tabelle.empty() ? "" : " of table '" + tabelle + "'";
    if (n.empty()) plat::Raise(db::errUnrecognizedFormat, kQuelle, std::string("a ") + art + von + " has no name");
    if (n.find(']') != std::string::npos || n.find('\0') != std::string::npos) {
        std::string gezeigt = n;
        for (char& c : gezeigt)
            if (static_cast<unsigned char>(c) < 0x20) c = '?';
        plat::Raise(db::errUnrecognizedFormat, kQuelle,
                    std::string(art) + " '" + gezeigt + "'" + von + " has a name Jet does not allow");
    }
    return n;
}

}  // namespace

void WriteStream(const std::function<std::unique_ptr<JetQuelle>()>& oeffnen,
                 const std::function<void(std::string_view)>& out) {
    Schreiber s(out);
    s.Raw(std::string_view(kMarke, 4));
    // A row is gathered whole before it is handed on: one that fails on the
    // way (memory that runs out) is taken back, so the error record stands
    // where the next row would.
    constexpr size_t kKeineZeile = SIZE_MAX;
    size_t zeilenanfang = kKeineZeile;
    try {
        std::unique_ptr<JetQuelle> q = oeffnen();
        SchreibeKopf(s, *q);
        for (size_t i = 0; i < q->Tabellen().size(); ++i) {
            const int64_t n = q->Zeilen(i, [&](const std::vector<db::Variant>& zeile) {
                zeilenanfang = s.Marke();
                s.Byte(kZeile);
                for (const db::Variant& v : zeile) SchreibeWert(s, v);
                zeilenanfang = kKeineZeile;
                s.Weiter();
            });
            s.Byte(kTabellenende);
            s.U64(static_cast<uint64_t>(n));
        }
        s.Byte(kEnde);
    } catch (...) {
        const plat::RtError e = plat::ToRtError(std::current_exception());
        if (zeilenanfang != kKeineZeile) s.Zurueck(zeilenanfang);
        s.Byte(kFehler);
        s.U32(static_cast<uint32_t>(e.number));
        s.Text(e.description.substr(0, kLaengsteBeschreibung));
    }
    s.Flush();
}

struct StreamSource::Impl {
    Input in;
    uint64_t zeilengrenze = kOhneGrenze;
    uint64_t zeilenrest = kOhneGrenze;   // what the row being read may still take
    std::string puffer;
    size_t pos = 0;
    bool zuEnde = false;
    std::string format;
    std::vector<JetTabelle> tabellen;
    size_t naechste = 0;

    // Makes at least n bytes ready, or raises at the stream's end.
    void Bereit(size_t n) {
        while (puffer.size() - pos < n) {
            if (zuEnde) Kaputt("it ends early");
            if (pos > 0) {
                puffer.erase(0, pos);
                pos = 0;
            }
            char stueck[64 * 1024];
            const size_t k = in(stueck, sizeof stueck);
            if (k == 0) zuEnde = true;
            puffer.append(stueck, k);
        }
    }
    unsigned char Byte() {
        Bereit(1);
        return static_cast<unsigned char>(puffer[pos++]);
    }
    uint32_t U32() {
        Bereit(4);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<unsigned char>(puffer[pos + i])) << (8 * i);
        pos += 4;
        return v;
    }
    uint64_t U64() {
        const uint64_t lo = U32();
        return lo | (uint64_t(U32()) << 32);
    }
    // A text of at most `hoechstens` bytes, taken piece by piece as it comes.
    std::string Text(uint64_t hoechstens) { return TextDerLaenge(U32(), hoechstens); }
    // A text whose length `n` was read: held in one piece of its size when it
    // is bounded by a limit (`genau`), else grown as its bytes come (a length
    // the stream does not keep to never takes more than what came).
    std::string TextDerLaenge(uint32_t n, uint64_t hoechstens, bool genau = false) {
        if (n > hoechstens) Kaputt("a text longer than it can be");
        std::string t;
        if (genau) t.reserve(n);
        while (t.size() < n) {
            Bereit(1);
            const size_t k = std::min<size_t>(n - t.size(), puffer.size() - pos);
            t.append(puffer, pos, k);
            pos += k;
        }
        return t;
    }
    uint32_t Anzahl(uint32_t hoechstens, const char* was) {
        const uint32_t n = U32();
        if (n > hoechstens) Kaputt(std::string("more ") + was + " than a Jet file holds");
        return n;
    }
    // The record kind; an error record raises its error.
    unsigned char Satz() {
        const unsigned char art = Byte();
        if (art == kFehler) {
            const auto nummer = static_cast<int32_t>(U32());
            const std::string grund = Text(kLaengsteBeschreibung);
            // Memory that ran out in the reader is its limit's doing: the file is refused.
            if (nummer == plat::errOutOfMemory)
                plat::Raise(db::errUnrecognizedFormat, kQuelle, "the reader of the file ran out of memory");
            plat::Raise(nummer > 0 && nummer < 65536 ? nummer : db::errUnrecognizedFormat, kQuelle, grund);
        }
        return art;
    }
    const JetTabelle* tabelle = nullptr;   // the table whose rows are read

    db::Variant Wert(const JetSpalte& s) {
        const auto tag = static_cast<Tag>(Byte());
        if (tag > kText || !Passt(tag, s.typ)) Kaputt("a value of a kind its column cannot hold");
        switch (tag) {
            case kNull: return db::Variant(db::kNull);
            case kFalsch: return db::Variant(false);
            case kWahr: return db::Variant(true);
            case kInt16: {
                Bereit(2);
                const auto v = static_cast<int16_t>(static_cast<unsigned char>(puffer[pos]) |
                                                    (static_cast<unsigned char>(puffer[pos + 1]) << 8));
                pos += 2;
                return db::Variant(v);
            }
            case kInt32: return db::Variant(static_cast<int32_t>(U32()));
            case kSingle: {
                const uint32_t bits = U32();
                float f;
                std::memcpy(&f, &bits, 4);
                return db::Variant(f);
            }
            case kDouble: {
                const uint64_t bits = U64();
                double d;
                std::memcpy(&d, &bits, 8);
                return db::Variant(d);
            }
            case kText: {
                // The row is held whole, and taken twice more by the engine
                // as it writes it: its values are bounded before they are held.
                const uint32_t n = U32();
                if (n > zeilenrest)
                    plat::Raise(db::errUnrecognizedFormat, kQuelle,
                                "a row of table '" + tabelle->name + "' is larger than the limit of " +
                                    std::to_string(zeilengrenze) + " bytes");
                zeilenrest -= n;
                return db::Variant(TextDerLaenge(n, UINT32_MAX, zeilengrenze != kOhneGrenze));
            }
        }
        Kaputt("a value of an unknown kind");
    }
    void Kopf() {
        Bereit(4);
        if (puffer.compare(pos, 4, kMarke) != 0) Kaputt("it does not begin with its mark");
        pos += 4;
        if (Satz() != kKopf) Kaputt("no list of tables");
        format = Text(64);
        const uint32_t n = Anzahl(kMeisteTabellen, "tables");
        for (uint32_t i = 0; i < n; ++i) {
            JetTabelle t;
            t.name = Name(Text(kLaengsterName), "table");
            t.zeilen = static_cast<int64_t>(U64());
            if (t.zeilen < 0) Kaputt("a negative row count");
            const uint32_t spalten = Anzahl(kMeisteSpalten, "columns");
            if (spalten == 0) Kaputt("a table without columns");
            for (uint32_t k = 0; k < spalten; ++k) {
                JetSpalte s;
                s.name = Name(Text(kLaengsterName), "column", t.name);
                const unsigned char typ = Byte();
                if (typ > kLetzterTyp) Kaputt("a column type of no kind");
                s.typ = static_cast<Spaltentyp>(typ);
                s.laenge = static_cast<int32_t>(U32());
                if (s.laenge < 0 || s.laenge > 65535) Kaputt("a column length beyond a page");
                t.spalten.push_back(s);
            }
            const uint32_t indexe = Anzahl(kMeisteIndexe, "indexes");
            for (uint32_t k = 0; k < indexe; ++k) {
                JetIndex x;
                x.name = Name(Text(kLaengsterName), "index", t.name);
                x.primaer = Byte() != 0;
                const uint32_t m = Anzahl(kMeisteIndexspalten, "index columns");
                if (m == 0) Kaputt("an index without columns");
                for (uint32_t j = 0; j < m; ++j) {
                    std::string c = Text(kLaengsterName);
                    bool da = false;
                    for (const JetSpalte& s : t.spalten) da = da || s.name == c;
                    if (!da) Kaputt("an index on a column the table does not have");
                    x.spalten.push_back(std::move(c));
                }
                t.indexe.push_back(std::move(x));
            }
            tabellen.push_back(std::move(t));
        }
    }
};

StreamSource::StreamSource(Input in, uint64_t zeilengrenze) : impl_(std::make_unique<Impl>()) {
    impl_->in = std::move(in);
    impl_->zeilengrenze = zeilengrenze;
    impl_->Kopf();
}

StreamSource::~StreamSource() = default;

std::string StreamSource::Format() const { return impl_->format; }

const std::vector<JetTabelle>& StreamSource::Tabellen() const { return impl_->tabellen; }

int64_t StreamSource::Zeilen(size_t tabelle, const std::function<void(const std::vector<db::Variant>&)>& zeile) {
    Impl& m = *impl_;
    if (tabelle != m.naechste || tabelle >= m.tabellen.size())
        plat::Raise(db::errUnrecognizedFormat, kQuelle, "the tables of a stream are read in their order");
    ++m.naechste;
    const JetTabelle& t = m.tabellen[tabelle];
    m.tabelle = &t;
    std::vector<db::Variant> werte(t.spalten.size());
    int64_t n = 0;
    for (;;) {
        const unsigned char art = m.Satz();
        if (art == kTabellenende) break;
        if (art != kZeile) Kaputt("neither a row nor the end of a table");
        // The values of the row before go as this row's come.
        for (db::Variant& w : werte) w = db::Variant();
        m.zeilenrest = m.zeilengrenze;
        for (size_t k = 0; k < t.spalten.size(); ++k) werte[k] = m.Wert(t.spalten[k]);
        zeile(werte);
        ++n;
    }
    if (static_cast<int64_t>(m.U64()) != n) Kaputt("a table's end counts other rows than it held");
    return n;
}

void StreamSource::Finish() {
    Impl& m = *impl_;
    if (m.naechste != m.tabellen.size()) Kaputt("not every table was read");
    if (m.Satz() != kEnde) Kaputt("no end after the last table");
    if (m.puffer.size() > m.pos) Kaputt("more after its end");
    char rest;
    if (!m.zuEnde && m.in(&rest, 1) != 0) Kaputt("more after its end");
}

}  // namespace dbconv
