// The suite's mail component over the outbox mailer.
#include "components/ckomail.h"

#include "platform/mail.h"
#include "platform/progenv.h"
#include "platform/rterror.h"
#include "platform/text.h"
#include "trace/trace.h"

namespace components {

namespace {

using automation::Args;
using automation::Dispatchable;
using automation::MemberKind;
using automation::Variant;
using automation::VarType;

CKoMail& Self(Dispatchable& o) { return static_cast<CKoMail&>(o); }

automation::ClassInfo MakeClassInfo() {
    automation::ClassInfo c;
    c.name = "ckomail";
    c.progId = CKoMail::kProgId;
    c.flags = automation::kCreatableClassFlags;
    c.defaultInterface = {"_ckomail", "", automation::kDualInterfaceFlags};
    struct Text {
        const char* name;
        std::string CKoMail::*field;
    } const texts[] = {
        {"ProgrammVerzeichnis", &CKoMail::ProgrammVerzeichnis},
        {"EMailAn", &CKoMail::EMailAn},
        {"EMailBetreff", &CKoMail::EMailBetreff},
        {"EMailText", &CKoMail::EMailText},
        {"EMailAnhangDateiName", &CKoMail::EMailAnhangDateiName},
    };
    int32_t dispid = 0x68030000;
    for (const Text& t : texts) {
        auto field = t.field;
        c.members.push_back({t.name, dispid, MemberKind::PropertyGet, VarType::String, {}, "",
                             [field](Dispatchable& o, Args&) { return Variant(Self(o).*field); }});
        c.members.push_back({t.name, dispid, MemberKind::PropertyLet, VarType::String, {}, "",
                             [field](Dispatchable& o, Args& a) {
                                 Self(o).*field = a.back().AsString();
                                 return Variant();
                             }});
        ++dispid;
    }
    c.members.push_back({"EMailClientAufrufen", 0x60030005, MemberKind::Method, VarType::Boolean, {}, "",
                         [](Dispatchable& o, Args&) { return Variant(Self(o).EMailClientAufrufen()); }});
    c.factory = [] { return std::make_shared<CKoMail>(); };
    c.defined = true;
    return c;
}

// The name the recipient sees: the last part of the path.
std::string FileNameOf(const std::string& path) {
    const size_t p = path.find_last_of("\\/");
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string ContentTypeOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    const std::string ext = plat::LowerAscii(dot == std::string::npos ? std::string() : name.substr(dot + 1));
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "bmp") return "image/bmp";
    if (ext == "txt" || ext == "log") return "text/plain";
    return "application/octet-stream";
}

const automation::Registrar gRegistration([] { RegisterMailComponent(); });

}  // namespace

const automation::ClassInfo& CKoMail::Class() const {
    static const automation::ClassInfo info = MakeClassInfo();
    return info;
}

bool CKoMail::EMailClientAufrufen() {
    plat::MailMessage m;
    m.to.push_back(EMailAn);
    m.subject = EMailBetreff;
    m.body = EMailText;
    // A file that is not there (the converter wrote none) is left out; the
    // mail goes all the same.
    if (!EMailAnhangDateiName.empty())
        m.attachments.push_back({EMailAnhangDateiName, FileNameOf(EMailAnhangDateiName), ContentTypeOf(EMailAnhangDateiName)});
    m.date = plat::CurrentClock().Now();
    m.fromName = plat::Program().name;
    // What the mailer left out, and why it did not send, goes to the trace.
    m.note = [](const std::string& line) { trace::TraceNote(kProgId, line); };
    // A mail that could not be stored (no recipient is an address, the outbox
    // cannot be written), or that sendmail refused or did not take in time,
    // fails the call: the caller must not take it for sent.
    if (!plat::CurrentMailer().Send(m)) plat::Raise(plat::errDeviceIO, kProgId);
    return true;
}

void RegisterMailComponent() {
    automation::RegisterComponent(CKoMail::kProgId, [] { return std::make_shared<CKoMail>(); });
}

}  // namespace components
