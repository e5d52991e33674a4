// A scripted zip component for the runs real archives cannot produce: each
// List or Extract plays its script of reports to the listener, and the calls
// the holder made are recorded. The state is shared, so a test keeps it after
// the component went to its holder.
//
//   auto zip = std::make_shared<ziptest::FakeZipState>();
//   zip->extractRun = {ziptest::Error(), ziptest::Started(), ziptest::Status("a.bmp")};
//   components::ScopedZipComponentFactory use(ziptest::FakeFactory(zip));
//   CKorZip k;   // holds a fake component now
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/ZipComponent.h"
#include "platform/rterror.h"

namespace ziptest {

struct FakeZipState;
using ZipStep = std::function<void(components::ZipComponentEvents&, FakeZipState&)>;

struct FakeZipState {
    std::vector<std::string> calls;     // "ZipFileName=a.zip", "Mask=*", ..., "List", "Extract"
    std::vector<ZipStep> listRun;       // what every List reports
    std::vector<ZipStep> extractRun;    // what every Extract reports
    bool callFails = false;             // List and Extract throw after their reports
    bool settersFail = false;           // every setter throws (a rejected value)
    std::vector<bool> abortReturned;    // pAbort as each FileStatus came back
    int created = 0;
    int destroyed = 0;
};

inline ZipStep Started() {
    return [](components::ZipComponentEvents& ev, FakeZipState&) { ev.ProcessStarted(); };
}
inline ZipStep Error(int32_t code = components::zipErrArchive) {
    return [code](components::ZipComponentEvents& ev, FakeZipState&) { ev.Error(code, "scripted"); };
}
inline ZipStep Info(const std::string& name) {
    return [name](components::ZipComponentEvents& ev, FakeZipState&) {
        ev.FileInfo(name, "", 10, 5, 50, 0, 41000.0, false);
    };
}
// A FileStatus whose pAbort starts as abortIn.
inline ZipStep Status(const std::string& name, bool abortIn = false) {
    return [name, abortIn](components::ZipComponentEvents& ev, FakeZipState& st) {
        bool abort = abortIn;
        ev.FileStatus(name, 10, 5, 100.0, 50.0, true, abort);
        st.abortReturned.push_back(abort);
    };
}

class FakeZip : public components::ZipComponent {
public:
    explicit FakeZip(std::shared_ptr<FakeZipState> st) : st_(std::move(st)) { ++st_->created; }
    ~FakeZip() override { ++st_->destroyed; }
    void Connect(components::ZipComponentEvents* listener) override { listener_ = listener; }
    void SetZipFileName(const std::string& v) override { Set("ZipFileName", v); }
    void SetFileMask(const std::string& v) override { Set("Mask", v); }
    void SetDestinationFolder(const std::string& v) override { Set("Destination", v); }
    void SetSourceFolder(const std::string& v) override { Set("Source", v); }
    void SetOverwrite(bool v) override { Set("Overwrite", v ? "True" : "False"); }
    int32_t List() override { return Run("List", st_->listRun); }
    int32_t Extract() override { return Run("Extract", st_->extractRun); }

private:
    void Set(const char* what, const std::string& v) {
        if (st_->settersFail) plat::Raise(plat::errInvalidCall);
        st_->calls.push_back(std::string(what) + "=" + v);
    }
    int32_t Run(const char* what, const std::vector<ZipStep>& steps) {
        st_->calls.push_back(what);
        if (listener_)
            for (const auto& s : steps) s(*listener_, *st_);
        if (st_->callFails) plat::Raise(plat::errDeviceIO);
        return 0;
    }
    std::shared_ptr<FakeZipState> st_;
    components::ZipComponentEvents* listener_ = nullptr;
};

inline components::ZipComponentFactory FakeFactory(std::shared_ptr<FakeZipState> st) {
    return [st] { return std::unique_ptr<components::ZipComponent>(new FakeZip(st)); };
}
// A component that cannot be created, as on a machine without it.
inline components::ZipComponentFactory MissingFactory() {
    return []() -> std::unique_ptr<components::ZipComponent> { plat::Raise(plat::errCantCreateObject); };
}

}  // namespace ziptest
