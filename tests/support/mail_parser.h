// A message file as a standard MIME reader sees it: Python's `email` package
// parses it and decodes the body of its first text/plain part, the way a
// mail program shows it (line ends as "\n").
#pragma once
#include <optional>
#include <string>

#include "platform/progenv.h"
#include "support/test_files.h"

namespace testutil {

// The decoded body of the first text/plain part of the message file; no
// value when python3 could not read it.
inline std::optional<std::string> PythonDecodedTextPart(const std::string& emlPath) {
    static const char* const kScript =
        "import email, sys\n"
        "with open(sys.argv[1], 'rb') as f:\n"
        "    m = email.message_from_binary_file(f)\n"
        "parts = [p for p in m.walk() if p.get_content_type() == 'text/plain']\n"
        "with open(sys.argv[2], 'wb') as out:\n"
        "    out.write(parts[0].get_payload(decode=True))\n";
    TempFolder work("mailparse");
    const std::string out = work / "body";
    if (plat::StartProcess({"python3", "-c", kScript, emlPath, out}, true) != 0) return std::nullopt;
    return ReadBytes(out);
}

// The text with CR LF (and a lone CR) as "\n", as the reader gives it.
inline std::string WithNewlines(const std::string& crlf) {
    std::string s;
    for (size_t i = 0; i < crlf.size(); ++i) {
        if (crlf[i] == '\r') {
            if (i + 1 < crlf.size() && crlf[i + 1] == '\n') ++i;
            s += '\n';
        } else {
            s += crlf[i];
        }
    }
    return s;
}

}  // namespace testutil
