// The suite's SQL Server connection strings: asked of the outside
// connection-string component and rewritten into ODBC connection strings.
//
// Both procedures handle their errors themselves: a step that fails (the
// component is not registered, a call fails) is skipped without a message and
// without a trace report, and the next step runs. They are not traced at all,
// and nothing they hold is ever written anywhere: the strings carry the
// database login.
#include "platform/automation/automation.h"
#include "platform/files.h"
#include "platform/rterror.h"
#include "platform/step.h"
#include "suite/CKorIni.h"

namespace lodrin4 {

using automation::Args;
using automation::MemberKind;
using automation::ObjectRef;
using automation::Variant;

namespace {

// "Class does not support Automation or does not support expected interface".
constexpr int32_t kErrNoInterface = 430;

// Runs one step; a failure of any kind just skips it.
using plat::Step;

// One connection-string component, used through its interface: the first two
// methods after those of IDispatch, by their position in the interface.
class ConnStrComponent {
public:
    void Create() {
        ObjectRef o = automation::CreateObject(CKorIni::kConnStrClsid);
        if (!o) plat::Raise(plat::errCantCreateObject);
        const automation::ClassInfo& c = o->Class();
        if (!plat::EqualsIgnoreCase(c.defaultInterface.iid, CKorIni::kConnStrIid)) plat::Raise(kErrNoInterface);
        int found = 0;
        for (const auto& m : c.members) {
            if (m.kind != MemberKind::Method) continue;
            if (found == 0) lookup_ = m.dispid;
            if (found == 1) prepare_ = m.dispid;
            if (++found == 2) break;
        }
        if (found < 2) plat::Raise(kErrNoInterface);
        obj_ = std::move(o);
    }
    // The connection string stored under a name for the suite in progDir.
    std::string Lookup(const std::string& name, const std::string& progDir) {
        Args a{Variant(name), Variant(progDir)};
        return Object().Invoke(lookup_, MemberKind::Method, a).AsString();
    }
    // Hands the component the master-data and program directories.
    void Prepare(const std::string& stammDir, const std::string& progDir) {
        Args a{Variant(stammDir), Variant(progDir)};
        Object().Invoke(prepare_, MemberKind::Method, a);
    }
    void Release() { obj_.reset(); }

private:
    automation::Dispatchable& Object() {
        if (!obj_) plat::Raise(plat::errObjectNotSet);
        return *obj_;
    }
    ObjectRef obj_;
    int32_t lookup_ = 0, prepare_ = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string RewriteConnectionString(const std::string& s, const std::string& driverVersion) {
    if (s.empty()) return s;
    // Only keywords are renamed: a keyword stands at the start of the string or
    // after a ";" that separates two pairs (blanks around it allowed) and is
    // followed by "=". Values, quoted or braced ones included, are copied as
    // they are, so a password or user name that contains "Password" or
    // "User Id" stays intact.
    std::string out = "Driver={SQL Server Native Client " + driverVersion + "};";
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        // Blanks before the keyword.
        while (i < n && IsBlank(s[i])) out += s[i++];
        // The keyword runs to "=" or ";".
        size_t k = i;
        while (k < n && s[k] != '=' && s[k] != ';') ++k;
        std::string keyword = s.substr(i, k - i);
        if (k < n && s[k] == '=') {
            size_t end = keyword.size();
            while (end > 0 && IsBlank(keyword[end - 1])) --end;
            std::string name = keyword.substr(0, end);
            std::string trailing = keyword.substr(end);
            if (name == "User Id")
                keyword = "Uid" + trailing;
            else if (name == "Password")
                keyword = "Pwd" + trailing;
        }
        out += keyword;
        i = k;
        if (i >= n) break;
        if (s[i] == ';') {
            out += s[i++];
            continue;
        }
        // "=" and the value up to the ";" that ends the pair.
        out += s[i++];
        while (i < n && IsBlank(s[i])) out += s[i++];
        if (i < n && (s[i] == '{' || s[i] == '"' || s[i] == '\'')) {
            // A braced or quoted value may hold ";" and "=": copy it to its
            // closing character (doubled closing characters stand for one).
            const char close = s[i] == '{' ? '}' : s[i];
            out += s[i++];
            while (i < n) {
                if (s[i] == close) {
                    if (i + 1 < n && s[i + 1] == close) {
                        out += s[i++];
                        out += s[i++];
                        continue;
                    }
                    out += s[i++];
                    break;
                }
                out += s[i++];
            }
        }
        while (i < n && s[i] != ';') out += s[i++];
        if (i < n) out += s[i++];  // the ";"
    }
    return out;
}

void CKorIni::ReadConnectionStrings() {
    State& st = *m_state;
    if (st.connFetched) return;
    ConnStrComponent comp;
    Step([&] { comp.Create(); });
    Step([&] { comp.Prepare(st.stammDir, st.progDir); });
    Step([&] { st.connKorvoMasterMobil = comp.Lookup("KorvoMasterMobil", st.progDir); });
    Step([&] {
        if (!st.connKorvoMasterMobil.empty()) {
            st.connKorvoMasterMobil = RewriteConnectionString(st.connKorvoMasterMobil, st.driverVersion);
            st.isKorvoEF = true;
        }
    });
    Step([&] { st.connKorvoMaster = comp.Lookup("KorvoMaster", st.progDir); });
    Step([&] {
        if (!st.connKorvoMaster.empty()) {
            st.connKorvoMaster = RewriteConnectionString(st.connKorvoMaster, st.driverVersion);
            st.isKorvoEF = true;
        }
    });
    Step([&] { st.connMaster = st.connKorvoMaster; });
    comp.Release();
    st.connFetched = true;
}

std::string CKorIni::FetchAdmin(bool mobil) {
    State& st = *m_state;
    std::string& cache = mobil ? st.adminCacheMobil : st.adminCache;
    if (!cache.empty()) return cache;
    ConnStrComponent comp;
    Step([&] { comp.Create(); });
    Step([&] { cache = comp.Lookup(mobil ? "KorvoMasterMobilAdmin" : "KorvoMasterAdmin", st.progDir); });
    Step([&] {
        if (!cache.empty()) cache = RewriteConnectionString(cache, st.driverVersion);
    });
    comp.Release();
    return cache;
}

std::string CKorIni::GetConnectionStringMasterAdmin(bool isMobilModus) {
    std::string result;
    Step([&] { result = FetchAdmin(isMobilModus); });
    return result;
}

}  // namespace lodrin4
