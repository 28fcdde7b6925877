/*
 * Encodes a real 8-bit bitmap in memory, lets each row change its bytes, and compares the reason
 * TextureMismatch gives with the row's text. The unchanged bitmap is a row too, so a fault in the
 * encoding would show there first. Most changes go through Put, which overwrites header fields at
 * their offsets in the BMP layout.
 */
#include "season/texture_header.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "bitmap8.h"
#include "support/bytes.h"
#include "support/expected_texts.h"
#include "support/named_rows.h"

namespace hoarvale::season {
namespace {

using testing::Bytes;
using testing::PrintTo;

// Writes value's low bytes, lowest first, as BMP headers store numbers: 256 in four bytes becomes
// 00 01 00 00. The bytes must already be there, and count may not exceed 4, the width of value.
void Put(Bytes &bytes, std::size_t offset, std::uint32_t value, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

struct HeaderCase {
    std::string name;
    std::function<void(Bytes &)> change;  // Applied to a real 8-bit texture.
    std::string mismatch;                 // Empty: none.
};

class TextureHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(TextureHeader, TellsWhatIsNotAPaletteTexture)
{
    tools::Bitmap8 bitmap;
    bitmap.width = bitmap.height = 4;
    bitmap.pixels.assign(16, 1);
    Bytes bytes = tools::EncodeBitmap8(bitmap);
    GetParam().change(bytes);
    // No mismatch becomes empty text, so one column can hold both outcomes.
    EXPECT_EQ(TextureMismatch(bytes).value_or(""), GetParam().mismatch);
}

// The fields are at 10 (pixel start), 14 (info header size), 28 (bits per pixel) and 46 (colours
// used). Pixels at 118 leave room for only (118 - 54) / 4 = 16 colours.
INSTANTIATE_TEST_SUITE_P(
    Headers, TextureHeader,
    ::testing::Values(HeaderCase{"Texture", [](Bytes &) {}, ""},
                      HeaderCase{"TextureWithAllColoursCounted", [](Bytes &b) { Put(b, 46, 256, 4); }, ""},
                      HeaderCase{"TrueColour", [](Bytes &b) { Put(b, 28, 24, 2); }, "a 24-bit bitmap"},
                      HeaderCase{"SixteenColours", [](Bytes &b) { Put(b, 28, 4, 2); }, "a 4-bit bitmap"},
                      HeaderCase{"ShortColourTable", [](Bytes &b) { Put(b, 46, 16, 4); },
                                 "an 8-bit bitmap with 16 colours, not 256"},
                      // The field is four bytes: a count only its high half holds is no full table.
                      HeaderCase{"ColoursCountedInTheHighBytes", [](Bytes &b) { Put(b, 46, 0x10000, 4); },
                                 "an 8-bit bitmap with 65536 colours, not 256"},
                      HeaderCase{"PixelsInsideTheTable", [](Bytes &b) { Put(b, 10, 118, 4); },
                                 "an 8-bit bitmap whose pixels start inside the 256-entry colour table"},
                      HeaderCase{"LargerInfoHeader", [](Bytes &b) { Put(b, 14, 124, 4); },
                                 "a bitmap whose colour table does not start at byte 54"},
                      HeaderCase{"Text", [](Bytes &b) { std::fill(b.begin(), b.end(), 'a'); }, testing::kNotABitmap},
                      HeaderCase{"ShorterThanAHeader", [](Bytes &b) { b.resize(20); }, testing::kNotABitmap},
                      HeaderCase{"Empty", [](Bytes &b) { b.clear(); }, testing::kNotABitmap}),
    testing::RowName());

}  // namespace
}  // namespace hoarvale::season
