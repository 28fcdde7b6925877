#pragma once

#include <string>
#include <string_view>

namespace hoarvale::cli {

// The text as one line that does nothing to a terminal: a backslash becomes "\\" (except on Windows, where it is
// the path delimiter and stays as it is), a line feed, carriage return and tab "\n", "\r" and "\t", and any other
// control character (C0, DEL, and C1 in UTF-8) or byte that is not part of valid UTF-8 "\xHH". Other UTF-8
// characters stay as they are, so names in any language read normally.
std::string Printable(std::string_view text);

}  // namespace hoarvale::cli
