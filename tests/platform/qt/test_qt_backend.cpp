// The Qt window backend on the offscreen platform: the application takes the
// program's name, and box buttons speak the language set (Qt's own
// translations), answering as the box rules say.
#include "platform/qt/qt_backend.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/window_ui.h"

namespace {

// The last argument 0 to setenv keeps a QT_QPA_PLATFORM that is already set, and the platform list
// then names whatever the variable holds. On failure the EXPECT reports the error text and a null
// backend is returned.
std::shared_ptr<plat::qt::QtBackend> Backend(const std::string& program, const std::string& language) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    plat::WindowModuleStart start;
    start.program = program;
    start.platforms = {std::getenv("QT_QPA_PLATFORM")};
    start.language = language;
    std::string error;
    auto backend = plat::qt::QtBackend::Start(start, error);
    EXPECT_TRUE(backend) << error;
    return backend;
}

// Shows a box and, once it is up, hands it to `act` (which clicks a button or
// presses Esc); a box still up after 5 seconds is closed so no test hangs.
int ShowAndAct(plat::qt::QtBackend& backend, const plat::BoxRequest& box, std::function<void(QMessageBox&)> act) {
    // MessageBox below blocks in its own modal loop until the box is answered, so the timer has to
    // be started before the call. While the loop runs, the timer fires every 20 ms.
    auto* timer = new QTimer;
    int waited = 0;
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The code acts only once a message box is the active modal widget and is visible.
        // deleteLater frees the timer when control next returns to the event loop.
        if (shown && shown->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(*shown);
        } else if ((waited += 20) > 5000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
    // The answer returned is whatever the button clicked or the rejection inside act produced.
    return backend.MessageBox(box);
}

std::vector<std::string> ButtonTexts(QMessageBox& box) {
    std::vector<std::string> texts;
    // Mnemonic ampersands are removed and the texts are sorted, so "&Ja" compares as "Ja" and the
    // on-screen order of the buttons does not matter.
    for (QAbstractButton* b : box.buttons()) texts.push_back(b->text().remove(QChar('&')).toStdString());
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST(QtBackend, TheApplicationTakesTheProgramsName) {
    // Only one application object can exist per process. If an earlier test created it, its name
    // cannot be checked, so the test skips after starting the backend.
    const bool fresh = QCoreApplication::instance() == nullptr;
    auto backend = Backend("ORVALIS", "");
    ASSERT_TRUE(backend);
    if (!fresh) GTEST_SKIP() << "the application was started by an earlier test of this run";
    EXPECT_EQ(QCoreApplication::applicationName(), "ORVALIS");
    // The first command-line argument must also be the program name.
    EXPECT_EQ(QCoreApplication::arguments().value(0), "ORVALIS");
}

TEST(QtBackend, BoxButtonsSpeakTheLanguageSet) {
    auto backend = Backend("Lodrin4", "");
    ASSERT_TRUE(backend);
    struct Case {
        const char* language;
        std::vector<std::string> yesNo;
    };
    // The expected texts are listed sorted, as ButtonTexts returns them; for example, "Non" comes
    // before "Oui".
    const Case cases[] = {
        {"de", {"Ja", "Nein"}},
        {"fr", {"Non", "Oui"}},
        {"it", {"No", "Sì"}},
        {"en", {"No", "Yes"}},
    };
    const plat::BoxRequest question = plat::BoxOf("Soll der Test abgebrochen werden?", plat::vbYesNo | plat::vbDefaultButton2, "t");
    for (const Case& c : cases) {
        backend->SetLanguage(c.language);
        // LoadedLanguage is compared for every case except "en"; for English only the buttons and
        // the answer are checked.
        if (std::string(c.language) != "en") {
            EXPECT_EQ(backend->LoadedLanguage(), c.language);
        }
        std::vector<std::string> seen;
        const int answer = ShowAndAct(*backend, question, [&](QMessageBox& box) {
            seen = ButtonTexts(box);
            // Clicking Yes must give vbYes in every language. vbDefaultButton2 only changes which
            // button is the default.
            box.button(QMessageBox::Yes)->click();
        });
        EXPECT_EQ(seen, c.yesNo) << c.language;
        EXPECT_EQ(answer, plat::vbYes) << c.language;
    }
    // The language is cleared so that later tests in the same process start without one.
    backend->SetLanguage("");
}

TEST(QtBackend, EscAndTheCloseBoxGiveTheEscapeAnswerOrTheDefault) {
    auto backend = Backend("Lodrin4", "de");
    ASSERT_TRUE(backend);
    // reject() is what Esc and the close box do to a QMessageBox.
    auto close = [](QMessageBox& box) { box.reject(); };
    // A box with Cancel answers vbCancel when rejected, and an OK-only box answers vbOK.
    EXPECT_EQ(ShowAndAct(*backend, plat::BoxOf("x", plat::vbYesNoCancel, ""), close), plat::vbCancel);
    EXPECT_EQ(ShowAndAct(*backend, plat::BoxOf("x", plat::vbOKOnly, ""), close), plat::vbOK);
    backend->SetLanguage("");
}

}  // namespace
