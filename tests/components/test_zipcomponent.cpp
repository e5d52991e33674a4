// Which zip component the process creates: the one a test installed, for as
// long as its scope lasts, then again the one before it; with none installed
// the libzip component; a factory that gives none is a component that cannot
// be created (429).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/ZipComponent.h"
#include "platform/rterror.h"
#include "support/error_of.h"

namespace {

using components::CreateZipComponent;
using components::ScopedZipComponentFactory;
using components::ZipComponent;

// A component that answers every run with its own number.
class Numbered : public ZipComponent {
public:
    explicit Numbered(int32_t n) : n_(n) {}
    void Connect(components::ZipComponentEvents*) override {}
    void SetZipFileName(const std::string&) override {}
    void SetFileMask(const std::string&) override {}
    void SetDestinationFolder(const std::string&) override {}
    void SetSourceFolder(const std::string&) override {}
    void SetOverwrite(bool) override {}
    int32_t List() override { return n_; }
    int32_t Extract() override { return n_; }

private:
    int32_t n_;
};

components::ZipComponentFactory Giving(int32_t n) {
    return [n] { return std::make_unique<Numbered>(n); };
}

// What a run reports, in order.
class Reports : public components::ZipComponentEvents {
public:
    std::vector<std::string> seen;
    void ProcessStarted() override { seen.push_back("started"); }
    void Error(int32_t code, const std::string&) override { seen.push_back("error " + std::to_string(code)); }
    void FileInfo(const std::string& name, const std::string&, int32_t, int32_t, int32_t, int32_t, double,
                  bool) override {
        seen.push_back("info " + name);
    }
    void FileStatus(const std::string& name, int32_t, int32_t, double, double, bool, bool&) override {
        seen.push_back("status " + name);
    }
};

TEST(ZipComponentFactory, AnInstalledOneServesItsScopeAndTheOneBeforeComesBack) {
    {
        ScopedZipComponentFactory outer(Giving(1));
        EXPECT_EQ(CreateZipComponent()->List(), 1);
        {
            ScopedZipComponentFactory inner(Giving(2));
            EXPECT_EQ(CreateZipComponent()->List(), 2);
        }
        EXPECT_EQ(CreateZipComponent()->List(), 1);
    }
    // None installed: the libzip component, which finds no archive of no name.
    std::unique_ptr<ZipComponent> zip = CreateZipComponent();
    EXPECT_EQ(dynamic_cast<Numbered*>(zip.get()), nullptr);
    Reports reports;
    zip->Connect(&reports);
    EXPECT_EQ(zip->List(), 0);
    EXPECT_EQ(reports.seen, (std::vector<std::string>{"started", "error 1"}));
}

TEST(ZipComponentFactory, AFactoryThatGivesNoneIsAComponentThatCannotBeCreated) {
    ScopedZipComponentFactory none([] { return std::unique_ptr<ZipComponent>(); });
    EXPECT_EQ(testutil::ErrorOf([] { CreateZipComponent(); }), plat::errCantCreateObject);
}

}  // namespace
