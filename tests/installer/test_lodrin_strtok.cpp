// The tokeniser of the command line and GetPath: tables of scans and paths,
// the process-wide scan, and the 16-bit positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/Lodrin.h"
#include "support/utf8_cases.h"
#include "trace/failsafe.h"
#include "trace/trace.h"
#include "support/scripted_report_window.h"

namespace {

class Strtok : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = testutil::ResetDefaultForTests();
        lodrin4::ResetModul();
    }
    void TearDown() override {
        lodrin4::ResetModul();
        trace::ResetDefault();
    }
    // The tokens of a whole scan: the first call with the text, then empty
    // texts until the first empty token, and one call more.
    static std::vector<std::string> Scan(const std::string& text, const std::string& trenner) {
        std::vector<std::string> out;
        std::string t = lodrin4::strtok(text, trenner);
        while (!t.empty()) {
            out.push_back(t);
            t = lodrin4::strtok("", trenner);
        }
        EXPECT_EQ(lodrin4::strtok("", trenner), "");
        return out;
    }
    std::shared_ptr<testutil::ScriptedReportWindow> window_;
    trace::Recorder rec_;
};

TEST_F(Strtok, SplitsAtRunsOfDelimiters) {
    struct Case {
        std::string text, trenner;
        std::vector<std::string> tokens;
    } cases[] = {
        {"a;b", ";", {"a", "b"}},
        {"C:\\KORVO;D:\\Inst;2011;1", ";", {"C:\\KORVO", "D:\\Inst", "2011", "1"}},
        {"C:\\KORVO;;D:\\Inst;2011;1", ";", {"C:\\KORVO", "D:\\Inst", "2011", "1"}},
        {";C:\\KORVO;D:\\Inst;2011;1;", ";", {"C:\\KORVO", "D:\\Inst", "2011", "1"}},
        {";;;", ";", {}},
        {" a ; \"b c\" ", ";", {" a ", " \"b c\" "}},
        {"a,b;c", ",;", {"a", "b", "c"}},
        {"aXbxc", "x", {"aXb", "c"}},                    // case matters
        {"\xC3\xA4\xE2\x82\xAC\xC3\xA4", "\xE2\x82\xAC", {"\xC3\xA4", "\xC3\xA4"}},   // ä€ä: characters, not bytes
        {"a\xC3" ";b", ";", {"a\xC3", "b"}},            // a malformed byte is kept as it was
        {"abc", "", {"abc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Scan(c.text, c.trenner), c.tokens);
    }
    EXPECT_TRUE(window_->shown.empty());
}

TEST_F(Strtok, EachByteOfAMalformedUnitIsACharacterOfItsOwn) {
    for (const auto& c : testutil::Utf8Cases()) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> zeichen;   // the characters of the text as strtok sees them
        for (const auto& p : c.pieces) {
            if (p.wellFormed)
                zeichen.push_back(p.bytes);
            else
                for (char b : p.bytes) zeichen.emplace_back(1, b);
        }
        // Each character as the delimiter: the tokens are the runs of the others.
        for (const std::string& trenner : zeichen) {
            std::vector<std::string> tokens(1);
            for (const std::string& z : zeichen) {
                if (z != trenner)
                    tokens.back() += z;
                else if (!tokens.back().empty())
                    tokens.emplace_back();
            }
            if (tokens.back().empty()) tokens.pop_back();
            EXPECT_EQ(Scan(c.bytes, trenner), tokens) << trenner;
        }
    }
    EXPECT_TRUE(window_->shown.empty());
}

TEST_F(Strtok, OneScanPerProcessReplacedByEveryNewText) {
    EXPECT_EQ(lodrin4::strtok("a;b;c", ";"), "a");
    EXPECT_EQ(lodrin4::strtok("x;y", ";"), "x");
    EXPECT_EQ(lodrin4::strtok("", ";"), "y");
    EXPECT_EQ(lodrin4::strtok("", ";"), "");
    EXPECT_EQ(lodrin4::strtok("", ";"), "");
}

TEST_F(Strtok, ContinuingBeforeAnyScanIsAnErrorOnTheTrace) {
    EXPECT_EQ(lodrin4::strtok("", ";"), "");
    ASSERT_EQ(window_->shown.size(), 1u);
    EXPECT_EQ(window_->shown[0].number[0], 5);
    EXPECT_EQ(window_->shown[0].line[0], 20);
    EXPECT_EQ(rec_.Lines().back(), "POP 1 lodrin : Function strtok");
}

TEST_F(Strtok, PositionsAreSixteenBit) {
    // The position after a token that ends the text is its length + 1: a
    // token may run to character 32,766 at most.
    const std::string lang(32766, 'a');
    EXPECT_TRUE(lodrin4::strtok(lang, ";") == lang);
    EXPECT_TRUE(window_->shown.empty());
    EXPECT_EQ(lodrin4::strtok(lang + "a", ";"), "");
    EXPECT_EQ(lodrin4::strtok(lang + "aa", ";"), "");
    ASSERT_EQ(window_->shown.size(), 2u);
    EXPECT_EQ(window_->shown[0].number[0], 6);
    EXPECT_EQ(window_->shown[0].line[0], 60);
    EXPECT_EQ(window_->shown[1].number[0], 6);
    EXPECT_EQ(window_->shown[1].line[0], 30);
}

TEST_F(Strtok, GetPathUpToTheLastSeparator) {
    struct Case {
        std::string pfad, ergebnis;
    } cases[] = {
        {"C:\\A\\B.txt", "C:\\A\\"},
        {"B.txt", ""},
        {"C:\\A\\", "C:\\A\\"},
        {"", ""},
        {"\\korvo.ini", "\\"},
        {"/tmp/prog/korvo.ini", "/tmp/prog/"},       // "/" counts as a separator too
        {"/tmp/prog\\korvo.ini", "/tmp/prog\\"},
        {"/tmp/prog/\\korvo.ini", "/tmp/prog/\\"},
        {"\xC3\xA4\\\xC3\xB6.mdb", "\xC3\xA4\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pfad);
        EXPECT_EQ(lodrin4::GetPath(c.pfad), c.ergebnis);
    }
    EXPECT_TRUE(window_->shown.empty());
}

TEST_F(Strtok, GetPathOfAnOverlongPathIsEmptyAfterAnOverflow) {
    EXPECT_EQ(lodrin4::GetPath(std::string(40000, 'a') + "\\b"), "");
    ASSERT_EQ(window_->shown.size(), 1u);
    EXPECT_EQ(window_->shown[0].number[0], 6);
    EXPECT_EQ(lodrin4::GetPath(std::string(30000, 'a') + "\\b"), std::string(30000, 'a') + "\\");
}

}  // namespace
