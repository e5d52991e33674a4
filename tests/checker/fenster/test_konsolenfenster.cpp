// Konsolenfenster.cpp, Fenster.cpp: the windows of a run without a display,
// as the run makes them where no window module is in use: the progress window
// and the about box print their texts to standard error as visible text, and
// Ctrl+C stands for the button Abbrechen while the window is shown.
#include <gtest/gtest.h>

#include <signal.h>

#include <csignal>
#include <string>

#include "checker/start/ablauf_test.h"

using namespace orvalis;
using namespace orvalis_test;

namespace {

TEST_F(Ablauf, KonsolenfensterDruckt) {
    lauf.Fenster.Fortschritt = nullptr;  // a scripted interface is no Qt: the console window
    lauf.Dialog.SetzeSprache(2);
    testing::internal::CaptureStderr();
    auto f = NeuesFortschrittsfenster(lauf);
    f->Laden();
    f->Zeigen();
    f->SetzeText(Anzeigefeld::Austauschdatei, "/a/x.01s");
    f->SetzeText(Anzeigefeld::Fortschritt, "");
    const std::string aus = testing::internal::GetCapturedStderr();
    EXPECT_EQ(aus, "NVK-Test: SIA451\nFichier de transfert: /a/x.01s\n");
    // Showing it made Ctrl+C its Abbrechen button: the question comes at the
    // next update of the window.
    ui->answers = {plat::vbYes};
    std::raise(SIGINT);
    EXPECT_FALSE(lauf.Abbruch);
    f->SetzeBalken(true, 10);
    EXPECT_TRUE(lauf.Abbruch);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].prompt, "Le test doit-il être interrompu?");
    // Closed, the window gives Ctrl+C back to what it did before; so does
    // one dropped without being closed, as when a failure ends the run.
    auto ctrlC = [] {
        struct sigaction jetzt {};
        ::sigaction(SIGINT, nullptr, &jetzt);
        return jetzt.sa_handler;
    };
    f->Schliessen();
    EXPECT_EQ(ctrlC(), SIG_DFL);
    testing::internal::CaptureStderr();
    f = NeuesFortschrittsfenster(lauf);
    f->Zeigen();
    EXPECT_NE(ctrlC(), SIG_DFL);
    f.reset();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ctrlC(), SIG_DFL);
}

TEST_F(Ablauf, KonsolenfensterDrucktDatenAlsSichtbareZeichen) {
    // A project name from the file's header with an escape sequence in it
    // reaches the terminal as visible text, not as a command to it.
    lauf.Fenster.Fortschritt = nullptr;
    testing::internal::CaptureStderr();
    auto f = NeuesFortschrittsfenster(lauf);
    f->SetzeText(Anzeigefeld::Projekt, "Bau\x1B]0;x\x07");
    f->SetzeText(Anzeigefeld::Fortschritt, "a\r\nb");
    const std::string aus = testing::internal::GetCapturedStderr();
    EXPECT_EQ(aus, "Projekt: Bau\\x1B]0;x\\x07\na\nb\n");
    testing::internal::CaptureStderr();
    auto info = NeueInfoanzeige(lauf);
    info->Laden();
    info->ZeigeModal();
    EXPECT_EQ(testing::internal::GetCapturedStderr().find('\r'), std::string::npos);
}

}  // namespace
