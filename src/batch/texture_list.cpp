#include "batch/texture_list.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace hoarvale::batch {

// Only the first pieces are ever read, so a list of any size will do.
TextureList::TextureList(const std::filesystem::path &file, platform::Readable readable)
    : TextureList(platform::OpenInputFile(file, std::numeric_limits<std::uintmax_t>::max(), readable), readable)
{
}

TextureList TextureList::FromStandardInput()
{
    constexpr platform::Readable readable = platform::Readable::RegularFileOrPipe;
    return TextureList(platform::OpenStandardInput(std::numeric_limits<std::uintmax_t>::max(), readable), readable);
}

TextureList::TextureList(platform::InputFile source, platform::Readable readable) : source_(std::move(source))
{
    if (source_.fault == platform::FileFault::NotAFile)
        problem_ = platform::NotReadableReason(readable);
    else if (source_.fault)
        problem_ = source_.reason.message();
}

bool TextureList::Fill()
{
    next_ = 0;
    // What a pipe holds so far is enough: a line is handed over as soon as it arrives, not once a block is full.
    const std::int64_t count =
        platform::ReadSome(source_, reinterpret_cast<std::uint8_t *>(buffer_.data()), buffer_.size());
    end_ = count > 0 ? static_cast<std::size_t>(count) : 0;
    readAnything_ = readAnything_ || end_ > 0;
    return end_ > 0;
}

int TextureList::NextChar()
{
    if (next_ == end_ && !Fill())
        return std::char_traits<char>::eof();
    const char c = buffer_[next_++];
    // The LF may be the first byte of the next buffer, so a CR at the very end refills before
    // looking. Fill overwrites the buffer, which is why c was copied out first. A CR with no LF
    // after it is returned as itself.
    if (c == '\r' && (next_ < end_ || Fill()) && buffer_[next_] == '\n')
        return buffer_[next_++];
    // Where char is signed, a 0xFF byte would otherwise come out as -1 and pass for the end of the
    // list.
    return static_cast<unsigned char>(c);
}

std::optional<std::string> TextureList::NextName()
{
    if (!IsOpen())
        return std::nullopt;
    std::string piece;
    while (piece.size() < kReadLimit) {
        const int c = NextChar();
        if (c == std::char_traits<char>::eof())
            break;
        piece.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    // A blank line still holds its LF, so an empty piece means the end or a read error.
    if (piece.empty())
        return std::nullopt;
    // The name ends at the first zero byte, as a C string does, and at the 12th character.
    piece.resize(std::min({piece.size(), piece.find('\0'), kNameLength}));
    return piece;
}

}  // namespace hoarvale::batch
