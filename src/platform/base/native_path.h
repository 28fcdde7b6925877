#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace hoarvale::platform {

// The path that text names. Paths are kept as UTF-8 text on every system; a path made straight from such text
// would, on Windows, read it in the run-time library's code page instead. Text that is not UTF-8 names what the
// system's own conversion makes of it, with U+FFFD for each byte it cannot read.
std::filesystem::path PathOf(std::string_view text);

// The text that names a path, as PathOf reads it back: UTF-8 on Windows whatever the code page, the path's own bytes
// elsewhere. Every path that becomes text, to be shown, stored or joined, becomes it here.
std::string TextOf(const std::filesystem::path &path);

}  // namespace hoarvale::platform
