// The dialog texts a run shows again and again: each asked of the shared
// dialog-text object once for its number, language and number flag, and given
// as that object gives it; an empty text (no dialog database to read) is
// never kept, so it is asked for anew each time, as the original asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "installer/dialogtexte.h"
#include "installer_test_env.h"

namespace {

using installer_test::InstallerEnv;
using lodrin4::Dialogtexte;
using lodrin4::gDialog;

class DialogtexteTest : public ::testing::Test {
protected:
    void SetUp() override {
        env_.Write();
        env_.SetUpAsAfterMain();
    }
    // How often the shared object was asked for a text of the additional database.
    long Asked() {
        const auto& l = env_.Rec().Lines();
        return std::count_if(l.begin(), l.end(), [](const std::string& s) {
            return s.rfind("PUSH", 0) == 0 && s.find("Function DzText") != std::string::npos;
        });
    }
    InstallerEnv env_;
};

TEST_F(DialogtexteTest, EachTextIsAskedForOnceForItsLanguageAndNumberFlag) {
    Dialogtexte texte;
    struct Step {
        int16_t sprache;
        bool nummer;
        std::string text;
        long asked;  // in all, after the step
    } steps[] = {
        {1, false, "Kataloginstallation", 1},
        {1, false, "Kataloginstallation", 1},  // kept
        {1, true, "z3139", 2},                 // the number flag: a text of its own
        {2, false, "Kataloginstallation", 3},  // French: the German text, as the object falls back
        {2, false, "Kataloginstallation", 3},
        {1, false, "Kataloginstallation", 3},
    };
    for (const Step& s : steps) {
        gDialog().gDSprache(s.sprache);
        gDialog().DSprachNummer(s.nummer);
        EXPECT_EQ(texte.Dz(3139), s.text);
        EXPECT_EQ(Asked(), s.asked);
    }
    // A number the database lacks has the object's text for it, kept as well.
    EXPECT_EQ(texte.Dz(9999), "Kein Text vorhanden");
    EXPECT_EQ(texte.Dz(9999), "Kein Text vorhanden");
    EXPECT_EQ(Asked(), 4);
}

TEST_F(DialogtexteTest, AnEmptyTextIsAskedForEachTime) {
    gDialog().DiaZusDbName(env_.Inst().ProgPath("fehlt.mdb"));
    Dialogtexte texte;
    EXPECT_EQ(texte.Dz(3139), "");
    const size_t boxes = env_.Ui().boxes.size();
    EXPECT_GT(boxes, 0u);  // the object said why
    EXPECT_EQ(texte.Dz(3139), "");
    EXPECT_EQ(Asked(), 2);
    EXPECT_EQ(env_.Ui().boxes.size(), 2 * boxes);  // and says it again
}

}  // namespace
