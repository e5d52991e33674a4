// Seed inputs of the zip component: archives made by the test zip builder,
// plain and nested, with names of the DOS code page, and the hostile entries
// it must refuse (names that leave the folder, links, encryption, a wrong
// checksum), one archive of each and one of all.
#include <functional>

#include "harness.h"
#include "support/zip_builder.h"

namespace {

std::string Bytes(const std::function<void(ziptest::ZipBuilder&)>& describe) {
    ziptest::ZipBuilder z;
    describe(z);
    return z.Bytes(fuzz::PrivateFolder() + "/seed.zip");
}

}  // namespace

std::vector<fuzz::Seed> fuzz::Seeds() {
    using Z = ziptest::ZipBuilder;
    return {
        {"bilder", Bytes([](Z& z) {
             for (int i = 1; i <= 4; ++i) z.File("bild" + std::to_string(i) + ".bmp", std::string(60 * i, 'a' + i));
             z.Folder("Industr/").File("Industr/ind1.jpg", "JPEG 1").File("Industr/Tief/ind2.jpg", "JPEG 2");
         })},
        {"leer", Bytes([](Z&) {})},
        {"dos-namen", Bytes([](Z& z) { z.RawName("M\x81hle.txt", "cp850").File("Stra\xc3\x9f" "e.txt", "utf-8"); })},
        {"vorhanden", Bytes([](Z& z) { z.File("alt.txt", "neu").File("ALT.TXT", "gross").File("./a//b.txt", "b"); })},
        {"nach-oben", Bytes([](Z& z) { z.File("../x", "x").File("a/../../y", "y").File("ok.txt", "ok"); })},
        {"absolut", Bytes([](Z& z) { z.File("/tmp/lodrin-fuzz-abs.txt", "abs").File("\\\\server\\x", "unc"); })},
        {"laufwerk", Bytes([](Z& z) { z.File("C:\\drive.txt", "d").File("dir\\..\\..\\x", "x").File("dir\\w.txt", "w"); })},
        {"verweise", Bytes([](Z& z) {
             z.Link("link", "/etc").File("link/passwd", "p").File("verweis/x.txt", "x").File("VERWEIS/y.txt", "y");
         })},
        {"verschluesselt", Bytes([](Z& z) { z.Encrypted("secret.txt", "geheim").File("offen.txt", "o"); })},
        {"pruefsumme", Bytes([](Z& z) { z.BadChecksum("bad.txt", "BAD-CHECKSUM-PAYLOAD").File("gut.txt", "g"); })},
        {"datei-und-ordner", Bytes([](Z& z) { z.File("a", "file").File("a/b", "under a file").Folder("c/").File("c", "x"); })},
        {"alles", Bytes([](Z& z) {
             z.File("ok.txt", "safe")
                 .File("../x", "up")
                 .File("/abs.txt", "abs")
                 .Link("l", "../../x")
                 .Encrypted("s.txt", "enc")
                 .BadChecksum("bad.txt", "BAD-CHECKSUM-PAYLOAD")
                 .File("sub/ok2.txt", "safe two");
         })},
    };
}
