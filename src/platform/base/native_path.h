#pragma once

#include <filesystem>
#include <string_view>

namespace hoarvale::platform {

// The path that text names. Paths are kept as UTF-8 text on every system; a path made straight from such text
// would, on Windows, read it in the run-time library's code page instead. Text that is not UTF-8 names what the
// system's own conversion makes of it, with U+FFFD for each byte it cannot read.
std::filesystem::path PathOf(std::string_view text);

}  // namespace hoarvale::platform
