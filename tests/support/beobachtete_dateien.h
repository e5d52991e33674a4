// A file layer for tests that watches the reading of the files whose path
// holds a given text: how often they are opened, how many bytes are read from
// them, how many readers are still open; and, when asked, makes every read of
// them run out of memory. Everything else is done as the real layer does it.
// Installed while an EingesetzteDateien lives.
#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace testutil {

class BeobachteteDateien : public plat::FileSystem {
public:
    struct Zaehler {
        int geoeffnet = 0;     // readers opened
        int offen = 0;         // readers not yet closed
        int64_t gelesen = 0;   // bytes read
        bool ohneSpeicher = false;  // every read throws std::bad_alloc
    };

    explicit BeobachteteDateien(std::string teil) : teil_(std::move(teil)) {}

    Zaehler& zaehler() const { return *zaehler_; }

    std::unique_ptr<plat::FileReader> OpenRead(std::string_view pfad) const override {
        std::unique_ptr<plat::FileReader> echt = FileSystem::OpenRead(pfad);
        if (pfad.find(teil_) == std::string_view::npos) return echt;
        return std::make_unique<Leser>(std::move(echt), zaehler_);
    }

private:
    class Leser : public plat::FileReader {
    public:
        Leser(std::unique_ptr<plat::FileReader> echt, std::shared_ptr<Zaehler> z)
            : echt_(std::move(echt)), z_(std::move(z)) {
            ++z_->geoeffnet;
            ++z_->offen;
        }
        ~Leser() override { --z_->offen; }
        int64_t Size() const override { return echt_->Size(); }
        size_t ReadAt(int64_t offset, char* buf, size_t n) override {
            if (z_->ohneSpeicher) throw std::bad_alloc();
            const size_t gelesen = echt_->ReadAt(offset, buf, n);
            z_->gelesen += static_cast<int64_t>(gelesen);
            return gelesen;
        }

    private:
        std::unique_ptr<plat::FileReader> echt_;
        std::shared_ptr<Zaehler> z_;
    };

    std::string teil_;
    std::shared_ptr<Zaehler> zaehler_ = std::make_shared<Zaehler>();
};

// Makes the layer the one the program uses, for as long as this lives.
class EingesetzteDateien {
public:
    explicit EingesetzteDateien(const plat::FileSystem& dateien) { plat::SetFiles(&dateien); }
    ~EingesetzteDateien() { plat::SetFiles(nullptr); }
    EingesetzteDateien(const EingesetzteDateien&) = delete;
    EingesetzteDateien& operator=(const EingesetzteDateien&) = delete;
};

}  // namespace testutil
