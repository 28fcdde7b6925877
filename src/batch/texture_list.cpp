#include "texture_list.h"

#include <algorithm>

namespace hoarvale::batch {

TextureList::TextureList(const std::filesystem::path &file)
    : in_(file, std::ios::binary)
{
}

int TextureList::NextChar()
{
    std::streambuf &source = *in_.rdbuf();
    const int c = source.sbumpc();
    if (c == '\r' && source.sgetc() == '\n')
        return source.sbumpc();
    return c;
}

std::optional<std::string> TextureList::NextName()
{
    if (!in_.is_open())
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
    if (piece.empty())
        return std::nullopt;
    // The name ends at the first zero byte, as a C string does, and at the 12th character.
    piece.resize(std::min({piece.size(), piece.find('\0'), kNameLength}));
    return piece;
}

}  // namespace hoarvale::batch
