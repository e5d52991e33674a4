// The archives the zip tests unpack: a picture archive of twelve files, some in
// a subfolder, and a hostile archive whose unsafe entries lie between safe ones.
#pragma once
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "support/zip_builder.h"

namespace ziptest {

using Files = std::vector<std::pair<std::string, std::string>>;   // name, content

// Twelve files: nine at the top, three in "Industr/".
inline Files TwelvePictures() {
    Files f;
    for (int i = 1; i <= 9; ++i) f.push_back({"bild" + std::to_string(i) + ".bmp", std::string(100 * i, char('a' + i))});
    for (int i = 1; i <= 3; ++i) f.push_back({"Industr/ind" + std::to_string(i) + ".jpg", "JPEG " + std::to_string(i)});
    return f;
}

inline void WriteTwelvePictures(const std::string& path) {
    ZipBuilder z;
    const Files f = TwelvePictures();
    for (size_t i = 0; i < f.size(); ++i) {
        if (i == 9) z.Folder("Industr/");
        z.File(f[i].first, f[i].second);
    }
    z.Write(path);
}

// An absolute name no other test or program uses.
inline std::string AbsoluteEntryName() { return "/tmp/lodrin-zip-abs-" + std::to_string(::getpid()) + ".txt"; }

// Unsafe entries between safe ones: "ok.txt", "sub/ok2.txt", "link/passwd"
// (which lands in a real folder, since the link before it is refused) and
// "dir\win.txt", with the separator Windows tools wrote.
inline Files HostileSafeFiles() {
    return {{"ok.txt", "safe one"},
            {"sub/ok2.txt", "safe two"},
            {"link/passwd", "through the link"},
            {"dir/win.txt", "safe three"}};
}
inline void WriteHostile(const std::string& path) {
    ZipBuilder z;
    z.File("ok.txt", "safe one")
        .File("../x", "up one")
        .File(AbsoluteEntryName(), "absolute")
        .File("dir\\..\\..\\x", "up with backslashes")
        .File("C:\\drive.txt", "drive")
        .File("sub/ok2.txt", "safe two")
        .Link("link", "/etc")
        .File("link/passwd", "through the link")
        .Encrypted("secret.txt", "encrypted")
        .BadChecksum("bad.txt", "BAD-CHECKSUM-PAYLOAD")
        .File("dir\\win.txt", "safe three");
    z.Write(path);
}

}  // namespace ziptest
