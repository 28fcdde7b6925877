#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files/input_file.h"

namespace hoarvale::batch {

// How many pieces of the list one run reads, and how many characters one read takes at the most.
inline constexpr int kListPasses = 294;
inline constexpr std::size_t kReadLimit = 254;
// The name is the start of each piece, cut here.
inline constexpr std::size_t kNameLength = 12;

// The texture list file, read piece by piece as the run reads it: a piece is a line up to and including its line
// end, or the first 254 characters of a longer line, the rest of which comes as further pieces. CR LF reads as LF
// on every system, so a list written on either kind of machine gives the same names. The list beside the program
// must be a regular file; one a user names may also be a pipe, whose lines are taken as they come (see
// platform::Readable). Anything else (a folder, a device) is refused at once instead of hanging or failing part way.
// The file is closed when the object goes, however the run ends.
class TextureList {
public:
    explicit TextureList(const std::filesystem::path &file,
                         platform::Readable readable = platform::Readable::RegularFile);
    // The list on the program's standard input: a regular file or a pipe.
    static TextureList FromStandardInput();

    bool IsOpen() const { return source_.file != nullptr; }
    // Whether anything at all was read: an empty list, such as a FIFO that nobody writes into, reads nothing.
    bool ReadAnything() const { return readAnything_; }
    // Why the list could not be opened; empty when it was.
    const std::string &Problem() const { return problem_; }

    // Reads the next piece and returns the name in it: its first 12 characters, or fewer when the piece is shorter
    // or holds a zero byte. A short line keeps its line end in the name. Nothing at the end of the list or on a
    // read error.
    std::optional<std::string> NextName();

private:
    TextureList(platform::InputFile source, platform::Readable readable);

    int NextChar();
    bool Fill();

    platform::InputFile source_;
    std::string problem_;
    bool readAnything_ = false;
    std::array<char, 4096> buffer_{};
    std::size_t next_ = 0;
    std::size_t end_ = 0;
};

}  // namespace hoarvale::batch
