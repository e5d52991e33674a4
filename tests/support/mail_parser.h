// A message file as a standard MIME reader sees it: Python's `email` package
// parses it and decodes the body of its first text/plain part, the way a
// mail program shows it (line ends as "\n").
#pragma once
#include <optional>
#include <string>
#include <vector>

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

// The addresses of a header of each message file as readers decode them, one
// "display name <address>" a line ("<address>" without a name): `modern` as
// Python's email package reads them today (its default policy), `classic` as
// its older interface does (the header's addresses first, then each name's
// encoded words by RFC 2047, which drops the blanks between two of them).
struct DecodedAddresses {
    std::string modern, classic;
};

namespace detail {
// Reads the files with Python's email package: for each file `modern` (a
// Python expression over `m`, the message as its default policy reads it)
// and `classic` (over `c`, the message as its older interface reads it) are
// written beside it as ".modern" and ".classic"; `h` is the header's name,
// `line(name, addr)` one address line, `decoded(s)` a text's encoded words
// decoded by RFC 2047. No value when python3 could not run it.
inline std::optional<std::vector<DecodedAddresses>> RunPythonReader(const std::string& modern,
                                                                   const std::string& classic,
                                                                   const std::vector<std::string>& emlPaths,
                                                                   const std::string& header) {
    const std::string script =
        "import email, email.header, email.utils, sys\n"
        "from email import policy\n"
        "def line(name, addr):\n"
        "    return (name + ' ' if name else '') + '<' + addr + '>\\n'\n"
        "def decoded(s):\n"
        "    return str(email.header.make_header(email.header.decode_header(s)))\n"
        "h = sys.argv[1]\n"
        "for path in sys.argv[2:]:\n"
        "    with open(path, 'rb') as f:\n"
        "        raw = f.read()\n"
        "    m = email.message_from_bytes(raw, policy=policy.default)\n"
        "    c = email.message_from_bytes(raw)\n"
        "    with open(path + '.modern', 'w', encoding='utf-8') as out:\n"
        "        out.write(" + modern + ")\n"
        "    with open(path + '.classic', 'w', encoding='utf-8') as out:\n"
        "        out.write(" + classic + ")\n";
    std::vector<std::string> argv = {"python3", "-c", script, header};
    argv.insert(argv.end(), emlPaths.begin(), emlPaths.end());
    if (plat::StartProcess(argv, true) != 0) return std::nullopt;
    std::vector<DecodedAddresses> out;
    for (const auto& p : emlPaths) out.push_back({ReadBytes(p + ".modern"), ReadBytes(p + ".classic")});
    return out;
}
}  // namespace detail

// One reader for all the files; no value when python3 could not read them.
inline std::optional<std::vector<DecodedAddresses>> PythonDecodedAddresses(const std::vector<std::string>& emlPaths,
                                                                          const std::string& header) {
    return detail::RunPythonReader("''.join(line(a.display_name, a.addr_spec) for a in m[h].addresses)",
                                   "''.join(line(decoded(n), a) for n, a in email.utils.getaddresses(c.get_all(h)))",
                                   emlPaths, header);
}

// The text of an unstructured header (Subject) of each message file as
// readers decode it: `modern` by the package's default policy, `classic` by
// RFC 2047 from the unfolded value. One reader for all the files; no value
// when python3 could not read them.
using DecodedText = DecodedAddresses;
inline std::optional<std::vector<DecodedText>> PythonDecodedText(const std::vector<std::string>& emlPaths,
                                                                const std::string& header) {
    return detail::RunPythonReader("str(m[h])", "decoded(c[h].replace('\\r\\n', '').replace('\\n', ''))", emlPaths,
                                   header);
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
