// What the console prints of a text: plain lines for a terminal.
//
// Texts that reach the console carry data (file names from archives, record
// contents, error descriptions); printed raw, an escape sequence among them
// would drive the terminal. The console therefore prints every text through
// ConsoleText.
#pragma once
#include <string>
#include <string_view>

namespace plat {

// The text as lines for a terminal: CR LF and a lone CR end a line ("\n"), as
// the line breaks of the original's boxes; a tab stays. Every other control
// character (C0, DEL, C1) is written as a visible escape ("\x1B", "\u009B"),
// and so is every byte that is not part of well-formed UTF-8 ("\xFF").
std::string ConsoleText(std::string_view text);

}  // namespace plat
