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
// `strict` is what the package's strict policy (which raises on a defect of
// the message) finds wrong with the message, a header's defects included, one
// a line: "" when nothing.
struct DecodedAddresses {
    std::string modern, classic, strict;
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
        "        out.write(" + classic + ")\n"
        "    found = []\n"
        "    try:\n"
        "        s = email.message_from_bytes(raw, policy=policy.strict)\n"
        "        for part in s.walk():\n"
        "            found += [repr(d) for d in part.defects]\n"
        "            found += [k + ': ' + repr(d) for k, v in part.items() for d in v.defects]\n"
        "    except Exception as e:\n"
        "        found.append(type(e).__name__ + ': ' + str(e))\n"
        "    with open(path + '.strict', 'w', encoding='utf-8') as out:\n"
        "        out.write(''.join(f + '\\n' for f in found))\n";
    std::vector<std::string> argv = {"python3", "-c", script, header};
    argv.insert(argv.end(), emlPaths.begin(), emlPaths.end());
    if (plat::StartProcess(argv, true) != 0) return std::nullopt;
    std::vector<DecodedAddresses> out;
    for (const auto& p : emlPaths)
        out.push_back({ReadBytes(p + ".modern"), ReadBytes(p + ".classic"), ReadBytes(p + ".strict")});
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

// The names of the attachments of each message file as readers decode them,
// one a line: `modern` the Content-Disposition's "filename" and after " | "
// the Content-Type's "name" by the default policy, `classic` the file name
// as the older interface gives it (RFC 2231 decoded); `strict` as above. No
// value when python3 could not read them.
inline std::optional<std::vector<DecodedText>> PythonDecodedAttachmentNames(const std::vector<std::string>& emlPaths) {
    return detail::RunPythonReader(
        "''.join(p['content-disposition'].params['filename'] + ' | ' + p['content-type'].params['name'] + '\\n' "
        "for p in m.walk() if p.get_content_disposition() == 'attachment')",
        "''.join(p.get_filename() + '\\n' for p in c.walk() if p.get_filename())", emlPaths, "");
}

// The text without its blanks: Python's newer reader puts a blank of its own
// between two encoded words of a name (which RFC 2047 drops), wherever a word
// too long for one encoded word was cut; so a name is compared without them.
inline std::string NoBlanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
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
