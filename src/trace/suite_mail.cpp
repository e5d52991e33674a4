// The suite mail of the report window's OK button: the description, the error
// details and the call lines, with a JPEG of the screen, handed to the suite's
// mail component; and the wait for the picture converter.
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/automation/automation.h"
#include "platform/files.h"
#include "platform/progenv.h"
#include "platform/rterror.h"
#include "platform/step.h"
#include "platform/ui.h"
#include "trace/report_window.h"
#include "trace/suite_settings.h"
#include "trace/trace.h"

namespace trace {

namespace {

const char* const kCrLf = "\r\n";

// The parent of the private picture folders: the one given, else $TMPDIR, else /tmp.
std::string TempBase(const std::string& given) {
    if (!given.empty()) return given;
    const char* t = std::getenv("TMPDIR");
    return (t && *t == '/') ? t : "/tmp";
}

}  // namespace

std::string frmFAILSAFE::MailBody() {
    std::string b = Text1.Text + kCrLf + kCrLf;
    b += "Category: \t" + ErrType.Text + kCrLf;
    b += "Source: \t" + errProject.Text + kCrLf;
    b += "Module: \t" + ErrModule.Caption + kCrLf;
    b += "Procedure: \t" + ErrProcedure.Caption + kCrLf;
    b += "Line Number: \t" + ErrLine.Caption + kCrLf;
    b += "Error No.: \t" + ErrNo.Caption + kCrLf;
    b += "KORVO Version: \t" + SuiteVersion() + kCrLf;
    b += "Description: \t" + errtext.Text + kCrLf;
    for (const auto& line : CallLinesToSelection()) b += line + kCrLf;
    return b + kCrLf;
}

bool frmFAILSAFE::perEmailSenden() {
    const plat::FileSystem& files = Files();
    bool answer = false;
    // The two picture files of one mail go into a fresh folder only this user
    // can enter. The program's own folder is not used: it need not be
    // writable, and files planted there beforehand would be mailed.
    std::unique_ptr<plat::PrivateTempFile> pictures;
    std::string bitmapPath, jpegPath;
    try {
        automation::ObjectRef mail = automation::CreateObject(kMailProgId);
        if (!mail) plat::Raise(plat::errCantCreateObject);
        pictures = files.CreatePrivateTemp(TempBase(svc_.tempFolder), "lodrin4-mail-");
        const std::string folder = plat::DirName(pictures->Path());
        bitmapPath = folder + "/PS.bmp";
        jpegPath = folder + "/PS.jpg";
        const std::string body = MailBody();
        picPrintScreen = PictureOfScreen(Ui(), svc_.grabScreen);
        if (picPrintScreen.HasHandle()) {
            Ui().SetMousePointer(plat::vbHourglass);
            files.WriteAtomic(bitmapPath, BitmapFileBytes(picPrintScreen));
            Ui().DoEvents();
            // A JPEG already there would end the wait at once and be mailed
            // in place of this error's picture.
            if (files.FileExists(jpegPath)) files.Kill(jpegPath);
            const std::string programDirectory = svc_.programDirectory ? svc_.programDirectory() : ProgrammVerzeichnis();
            const std::string converter = files.Resolve(programDirectory + "\\bmp2jpg");
            // One argument per path, whatever blanks the paths hold.
            const std::vector<std::string> argv{converter, "-Q50", "-G", bitmapPath, jpegPath};
            const int started = svc_.startProcess ? svc_.startProcess(argv) : plat::StartProcess(argv, false);
            if (started != 0) plat::Raise(plat::errFileNotFound);
            for (int check = 0; check < 5; ++check) {
                if (files.FileExists(jpegPath)) break;
                int32_t delay = 500;
                LocalDelay(delay);
            }
            mail->PutProperty("ProgrammVerzeichnis", automation::Variant(programDirectory));
            mail->PutProperty("EMailAn", automation::Variant(svc_.supportAddress ? svc_.supportAddress() : pfSupportAddress()));
            mail->PutProperty("EMailBetreff", automation::Variant("Fehlerzettel:"));
            mail->PutProperty("EMailText", automation::Variant(body));
            mail->PutProperty("EMailAnhangDateiName", automation::Variant(jpegPath));
            mail->Call("EMailClientAufrufen");
            answer = true;
        }
    } catch (...) {
        answer = false;
    }
    // The picture files go on every path, their folder with the handle.
    for (const std::string& p : {bitmapPath, jpegPath}) {
        plat::Step([&] { if (!p.empty() && files.FileExists(p)) files.Kill(p); });
    }
    pictures.reset();
    plat::Step([&] { Ui().SetMousePointer(plat::vbDefault); });
    return answer;
}

void frmFAILSAFE::LocalDelay(int32_t& DelayTime) {
    Proc fs("CKoDbFu", "Sub Delay");
    try {
        fs.at(10);
        const uint32_t start = Clock().TickCount();
        fs.at(20);
        // The time waited is the tick difference, so a tick count that wraps
        // (or passes the largest signed value) during the wait changes nothing.
        for (;;) {
            const int64_t waited = int64_t(uint32_t(Clock().TickCount() - start));
            if (waited >= int64_t(DelayTime)) break;
            Ui().WaitEvents(int32_t(int64_t(DelayTime) - waited));
        }
    } catch (...) {
        fs.fail();
    }
}

}  // namespace trace
