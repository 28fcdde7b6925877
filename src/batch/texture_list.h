#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace hoarvale::batch {

// How many pieces of the list one run reads, and how many characters one read takes at the most.
inline constexpr int kListPasses = 294;
inline constexpr std::size_t kReadLimit = 254;
// The name is the start of each piece, cut here.
inline constexpr std::size_t kNameLength = 12;

// The texture list file, read piece by piece as the run reads it: a piece is a line up to and including its line
// end, or the first 254 characters of a longer line, the rest of which comes as further pieces. CR LF reads as LF
// on every system, so a list written on either kind of machine gives the same names. The file is closed when the
// object goes, however the run ends.
class TextureList {
public:
    explicit TextureList(const std::filesystem::path &file);

    bool IsOpen() const { return in_.is_open(); }

    // Reads the next piece and returns the name in it: its first 12 characters, or fewer when the piece is shorter
    // or holds a zero byte. A short line keeps its line end in the name. Nothing at the end of the list or on a
    // read error.
    std::optional<std::string> NextName();

private:
    int NextChar();

    std::ifstream in_;
};

}  // namespace hoarvale::batch
