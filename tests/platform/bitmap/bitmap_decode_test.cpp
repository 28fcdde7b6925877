/*
 * Checks the decoding of BMP files held in memory, into either a picture or a fault. Small
 * builders fill a BitmapParts, the encoder turns it into file bytes, and two parameterized tests
 * compare what DecodeBitmapPicture makes of them with expected colours or an expected fault. The
 * later tests take the whole decode as their reference: the colour table read from a file's head,
 * and the corner read from the head and a few rows, must agree with it. Those two get the file's
 * full size beside the head, since the head is just a prefix of the file.
 */
#include "platform/bitmap/bitmap_decode.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "bitmap8.h"
#include "support/bitmap_parts.h"
#include "support/bytes.h"

namespace hoarvale::platform {
namespace {

using testing::BottomUpRows;
using testing::Bytes;
using testing::Encoded;
using tools::BitmapParts;
using tools::EncodeBitmap;
using Rows = std::vector<std::vector<std::uint32_t>>;

// Distinct colours for the first entries of a table; none is black, which indices beyond a table show.
std::uint32_t Shade(std::uint32_t index)
{
    // The steps are 0x0F, 0x0E and 0x0D per channel, so Shade(1) is 0x101010. Index 16 gives
    // 0xF1E2D3, the last that fits in 24 bits; larger indices carry into the top byte, so they
    // serve to fill a table and not as expected colours.
    return 0x010203 + index * 0x0F0E0D;
}

std::vector<std::uint32_t> Shades(std::uint32_t count)
{
    std::vector<std::uint32_t> colours;
    for (std::uint32_t i = 0; i < count; ++i)
        colours.push_back(Shade(i));
    return colours;
}

// The pixels go in as file bytes, so the caller supplies the row padding and the row order; a
// negative height marks the rows as top-down. With four colours in the table, an index of 4 or
// more lies beyond it.
BitmapParts EightBit(std::int32_t width, std::int32_t height, Bytes pixels)
{
    BitmapParts parts;
    parts.width = width;
    parts.height = height;
    parts.colours = Shades(4);
    parts.coloursUsed = 4;
    parts.pixels = std::move(pixels);
    return parts;
}

BitmapParts RunLength(std::uint16_t bits, std::int32_t width, std::int32_t height, Bytes data)
{
    BitmapParts parts;
    parts.bits = bits;
    // In the BMP format 1 is run-length coding of 8-bit pixels and 2 that of 4-bit pixels.
    parts.compression = bits == 8 ? 1 : 2;
    parts.width = width;
    parts.height = height;
    parts.colours = Shades(16);
    parts.coloursUsed = 16;
    parts.pixels = std::move(data);
    return parts;
}

BitmapParts Direct(std::uint16_t bits, std::int32_t width, std::int32_t height, Bytes pixels,
                   std::vector<std::uint32_t> masks = {})
{
    BitmapParts parts;
    parts.bits = bits;
    parts.width = width;
    parts.height = height;
    // Giving masks is what selects bit fields, compression 3; without them the pixels are plain,
    // compression 0.
    parts.compression = masks.empty() ? 0 : 3;
    parts.masks = std::move(masks);
    parts.pixels = std::move(pixels);
    return parts;
}

// A 256 x 256 texture as the sample generator writes it, with every index in use.
Bytes Texture()
{
    tools::Bitmap8 bitmap;
    bitmap.width = bitmap.height = 256;
    // The first byte of an entry is blue and the third red, so entry i decodes to red 7, green 255
    // - i and blue i, which tells all the entries apart.
    for (std::size_t i = 0; i < bitmap.palette.size(); ++i)
        bitmap.palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7, 0};
    bitmap.pixels.resize(256 * 256);
    // From one row to the next the value grows by 597 or 598, which is 85 or 86 modulo 256, so
    // swapped or shifted rows do not compare equal.
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i)
        bitmap.pixels[i] = static_cast<std::uint8_t>(i * 7 / 3);
    return tools::EncodeBitmap8(bitmap);
}

// The count must not exceed the file's length, because resize would then append zeros instead of
// cutting.
Bytes FirstBytes(Bytes bytes, std::size_t count)
{
    bytes.resize(count);
    return bytes;
}

// Each pixel's colour as 0xRRGGBB, rows from the top; every colour must be opaque.
Rows Colours(const BitmapPicture &picture)
{
    // The size checks come first because the indices below are read without a bounds check. An
    // empty picture has no rows and gives an empty result.
    Rows rows;
    if (picture.Indexed())
        EXPECT_EQ(picture.indices.size(), picture.IndexStride() * static_cast<std::size_t>(picture.height));
    else
        EXPECT_EQ(picture.rgb.size(),
                  static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
        std::vector<std::uint32_t> &row = rows.emplace_back();
        for (std::size_t x = 0; x < static_cast<std::size_t>(picture.width); ++x) {
            // Rows of indices are IndexStride apart, rows of direct colours exactly the width. The
            // table lookup is checked, so index 200 in a file with four colours passes only if the
            // decoder's table reaches that far.
            const std::uint32_t colour = picture.Indexed()
                                             ? picture.colours.at(picture.indices[y * picture.IndexStride() + x])
                                             : picture.rgb.at(y * static_cast<std::size_t>(picture.width) + x);
            EXPECT_EQ(colour >> 24, 0xFFu) << x << "," << y;
            row.push_back(colour & 0xFFFFFF);
        }
    }
    return rows;
}

// The expected colours are 0xRRGGBB without the opaque top byte, with the top row first whatever
// the row order in the file.
struct LoadableCase {
    const char *name;
    Bytes bytes;
    Rows colours;
};

void PrintTo(const LoadableCase &loadable, std::ostream *out)
{
    *out << loadable.name;
}

class LoadableBitmaps : public ::testing::TestWithParam<LoadableCase> {};

TEST_P(LoadableBitmaps, DecodeToTheirColoursFromTheTopDown)
{
    // The fault in the failure message is read only when the assertion fails, when the variant
    // does hold a FileFault.
    const auto decoded = DecodeBitmapPicture(GetParam().bytes);
    ASSERT_TRUE(std::holds_alternative<BitmapPicture>(decoded))
        << "fault " << static_cast<int>(std::get<FileFault>(decoded));
    const BitmapPicture &picture = std::get<BitmapPicture>(decoded);
    // Both may be empty, as for the empty file, but a picture must not carry indices and direct
    // colours together.
    EXPECT_TRUE(picture.indices.empty() || picture.rgb.empty()) << "one kind of pixels";
    EXPECT_EQ(Colours(picture), GetParam().colours);
}

// Eight shades suffice, as the highest index a row below expects is 7, from the nibbles 0x74 and
// 0x70.
const std::uint32_t S0 = Shade(0), S1 = Shade(1), S2 = Shade(2), S3 = Shade(3), S4 = Shade(4), S5 = Shade(5),
                    S6 = Shade(6), S7 = Shade(7);

// BottomUpRows takes the top row first and writes it last, padding rows to four bytes; the
// top-down row therefore passes its rows swapped to get them into the file in reading order.
// Channels narrower than eight bits are shifted up without filling the low bits: 0x4210 holds 16
// in each five-bit channel and gives 0x808080, and 0x0020 is the lowest of six green bits and
// gives 0x000400. In the upward jump, the first run leaves the column at 1, and a jump of 0 across
// and 2 up keeps it there, so S5 lands at the top right.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadableBitmaps,
    ::testing::Values(
        LoadableCase{"EmptyFileIsAnEmptyPicture", {}, {}},
        LoadableCase{"EightBitsBottomUpWithPaddedRows",
                     EncodeBitmap(EightBit(3, 2, BottomUpRows({{0, 1, 2}, {3, 0, 1}}))),
                     {{S0, S1, S2}, {S3, S0, S1}}},
        LoadableCase{"EightBitsTopDown",
                     EncodeBitmap(EightBit(3, -2, BottomUpRows({{3, 0, 1}, {0, 1, 2}}))),
                     {{S0, S1, S2}, {S3, S0, S1}}},
        LoadableCase{"CoreHeaderWithThreeByteColours",
                     Encoded(EightBit(2, 2, BottomUpRows({{0, 1}, {2, 3}})),
                             [](BitmapParts &p) {
                                 // Twelve bytes is the core header, which has no field for the
                                 // number of colours. The table must therefore hold all 256
                                 // entries of an 8-bit bitmap, although the pixels use four.
                                 p.infoBytes = 12;
                                 p.colours = Shades(256);
                             }),
                     {{S0, S1}, {S2, S3}}},
        LoadableCase{
            "IndicesBeyondTheTableAreBlack", EncodeBitmap(EightBit(2, 1, BottomUpRows({{3, 200}}))), {{S3, 0}}},
        LoadableCase{
            "PixelsWhereTheOffsetSaysAfterAGap",
            Encoded(EightBit(2, 1, {9, 9, 9, 9, 1, 2, 0, 0}), [](BitmapParts &p) { p.pixelOffset = 14 + 40 + 16 + 4; }),
            {{S1, S2}}},
        LoadableCase{"OneBitRowsAcrossBytes",
                     Encoded(EightBit(10, 2, BottomUpRows({{0xAA, 0xC0}, {0x00, 0x40}})),
                             [](BitmapParts &p) {
                                 p.bits = 1;
                                 // A count of 0 stands for the full table of the depth, here two
                                 // entries. The highest bit is the leftmost pixel: 0xAA gives
                                 // 1,0,1,0,1,0,1,0 and the top two bits of 0xC0 the last two
                                 // pixels of ten.
                                 p.coloursUsed = 0;
                                 p.colours = Shades(2);
                             }),
                     {{S1, S0, S1, S0, S1, S0, S1, S0, S1, S1}, {S0, S0, S0, S0, S0, S0, S0, S0, S0, S1}}},
        LoadableCase{"FourBitNibbles",
                     Encoded(EightBit(3, 2, BottomUpRows({{0x12, 0x30}, {0x74, 0x50}})),
                             [](BitmapParts &p) {
                                 // The high nibble comes first: 0x12 0x30 is 1, 2, 3, and the
                                 // fourth nibble is spare because the row is three pixels wide.
                                 p.bits = 4;
                                 p.coloursUsed = 0;
                                 p.colours = Shades(16);
                             }),
                     {{S1, S2, S3}, {S7, S4, S5}}},
        LoadableCase{"TwentyFourBitsBlueGreenRedWithPaddedRows",
                     EncodeBitmap(Direct(24, 2, 2, BottomUpRows({{0x33, 0x22, 0x11, 0, 0, 0xFF}, {1, 2, 3, 4, 5, 6}}))),
                     {{0x112233, 0xFF0000}, {0x030201, 0x060504}}},
        LoadableCase{"TwentyFourBitsTopDown",
                     EncodeBitmap(Direct(24, 1, -2, {1, 2, 3, 0, 4, 5, 6, 0})),
                     {{0x030201}, {0x060504}}},
        LoadableCase{"ThirtyTwoBitsIgnoreTheirTopByte",
                     EncodeBitmap(Direct(32, 2, 1, {1, 2, 3, 0x80, 4, 5, 6, 0xFF})),
                     {{0x030201, 0x060504}}},
        LoadableCase{"SixteenBitsFiveFiveFiveAreTheTopBitsOfEachChannel",
                     EncodeBitmap(Direct(16, 3, 1, {0xFF, 0x7F, 0x10, 0x42, 0x00, 0x7C, 0, 0})),
                     {{0xF8F8F8, 0x808080, 0xF80000}}},
        LoadableCase{
            "BitFieldsFiveSixFive",
            EncodeBitmap(Direct(16, 3, 1, {0x00, 0xF8, 0xE0, 0x07, 0x20, 0x00, 0, 0}, {0xF800, 0x07E0, 0x001F})),
            {{0xF80000, 0x00FC00, 0x000400}}},
        LoadableCase{"BitFieldsOfThirtyTwoBitsInAnyOrder",
                     EncodeBitmap(Direct(32, 1, 1, {0x11, 0x22, 0x33, 0x44}, {0x0000FF, 0x00FF00, 0xFF0000})),
                     {{0x112233}}},
        // Bottom row: a run of three, then its end; middle row: a copy of three (padded), then its end; top row: a
        // jump of two, a run of two and the end of the bitmap. Skipped pixels are index 0.
        LoadableCase{"RunLengthEightBits",
                     EncodeBitmap(RunLength(8, 4, 3, {3, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 2, 0, 2, 5, 0, 1})),
                     {{S0, S0, S5, S5}, {S2, S3, S1, S0}, {S1, S1, S1, S0}}},
        LoadableCase{"RunLengthJumpUpwards",
                     EncodeBitmap(RunLength(8, 2, 3, {1, 4, 0, 2, 0, 2, 1, 5, 0, 1})),
                     {{S0, S5}, {S0, S0}, {S4, S0}}},
        LoadableCase{"RunLengthEndingWithTheTopRowsEndOfLine",
                     EncodeBitmap(RunLength(8, 1, 2, {1, 1, 0, 0, 1, 2, 0, 0})),
                     {{S2}, {S1}}},
        // Bottom row: a run of five alternating nibbles; top row: a copy of five nibbles in three bytes (padded).
        LoadableCase{"RunLengthFourBits",
                     EncodeBitmap(RunLength(4, 5, 2, {5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 1})),
                     {{S3, S4, S5, S6, S7}, {S1, S2, S1, S2, S1}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LoadableBitmap, ASampleTextureKeepsEveryIndexAndItsWholeTable)
{
    const Bytes bytes = Texture();
    const auto decoded = DecodeBitmapPicture(bytes);
    ASSERT_TRUE(std::holds_alternative<BitmapPicture>(decoded));
    const BitmapPicture &picture = std::get<BitmapPicture>(decoded);
    ASSERT_EQ(picture.width, 256);
    ASSERT_EQ(picture.height, 256);
    // The stored bytes i, 255 - i, 7 come back as blue, green and red under an opaque top byte.
    for (std::size_t i = 0; i < 256; ++i)
        EXPECT_EQ(picture.colours[i], 0xFF000000 | 7u << 16 | (255 - i) << 8 | i) << i;
    // The pixels begin at 1078 = 14 + 40 + 256 * 4. The file is bottom-up, so picture row y is
    // file row 255 - y, and a width of 256 needs no padding.
    for (std::size_t y = 0; y < 256; ++y)
        for (std::size_t x = 0; x < 256; ++x)
            ASSERT_EQ(picture.indices[y * 256 + x], bytes[1078 + (255 - y) * 256 + x]) << x << "," << y;
}

// The fault depends on how far the file gets. One that ends before the four-byte header length at
// offset 14 is a failed read, while a wrong signature or any later shortfall is not a valid
// bitmap.
struct UnloadableCase {
    const char *name;
    Bytes bytes;
    FileFault fault;
};

void PrintTo(const UnloadableCase &unloadable, std::ostream *out)
{
    *out << unloadable.name;
}

class UnloadableBitmaps : public ::testing::TestWithParam<UnloadableCase> {};

TEST_P(UnloadableBitmaps, GiveTheirFault)
{
    const auto decoded = DecodeBitmapPicture(GetParam().bytes);
    ASSERT_TRUE(std::holds_alternative<FileFault>(decoded)) << "decoded";
    EXPECT_EQ(std::get<FileFault>(decoded), GetParam().fault);
}

constexpr FileFault kNotValid = FileFault::NotValid;
// A loadable file of 14 + 40 + 16 + 4 = 74 bytes. The rows below alter a single aspect of it, so
// that the fault can be put down to that change.
const BitmapParts kGood = EightBit(2, 1, {1, 2, 0, 0});

// The fifteen bytes with a wrong signature also end inside the header length, so that row settles
// which check comes first. A colour count of 0 asks for 256 entries, 1024 bytes, where the file
// has 20 left after its headers. The offset 14 + 40 + 12 = 66 falls short of the table's end at
// 70. The lowest height has no positive counterpart in 32 bits, so it cannot simply be negated to
// count rows.
INSTANTIATE_TEST_SUITE_P(
    Headers, UnloadableBitmaps,
    ::testing::Values(
        UnloadableCase{"OneByte", {'B'}, FileFault::StreamRead},
        UnloadableCase{"ThirteenBytes", FirstBytes(Texture(), 13), FileFault::StreamRead},
        UnloadableCase{"EndsBeforeTheInfoLength", FirstBytes(Texture(), 16), FileFault::StreamRead},
        UnloadableCase{
            "NoSignatureComesBeforeAShortInfoLength", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40}, kNotValid},
        UnloadableCase{"InfoHeaderOf108Bytes", Encoded(kGood, [](BitmapParts &p) { p.infoBytes = 108; }), kNotValid},
        UnloadableCase{"InfoHeaderCutShort", FirstBytes(EncodeBitmap(kGood), 40), kNotValid},
        UnloadableCase{"CoreHeaderCutShort", FirstBytes(Encoded(kGood, [](BitmapParts &p) { p.infoBytes = 12; }), 20),
                       kNotValid},
        UnloadableCase{"TwoPlanes", Encoded(kGood, [](BitmapParts &p) { p.planes = 2; }), kNotValid},
        UnloadableCase{"TwoBitsAPixel", Encoded(kGood, [](BitmapParts &p) { p.bits = 2; }), kNotValid},
        UnloadableCase{"NoBitsAPixel", Encoded(kGood, [](BitmapParts &p) { p.bits = 0; }), kNotValid},
        UnloadableCase{"RunLengthOfFourBitsForEight", Encoded(kGood, [](BitmapParts &p) { p.compression = 2; }),
                       kNotValid},
        UnloadableCase{"BitFieldsForEightBits", Encoded(kGood, [](BitmapParts &p) { p.compression = 3; }), kNotValid},
        UnloadableCase{"BitFieldsForTwentyFourBits",
                       EncodeBitmap(Direct(24, 1, 1, {1, 2, 3, 0}, {0xFF0000, 0xFF00, 0xFF})), kNotValid},
        UnloadableCase{"JpegCompression", Encoded(kGood, [](BitmapParts &p) { p.compression = 4; }), kNotValid},
        UnloadableCase{"ZeroWidth", Encoded(kGood, [](BitmapParts &p) { p.width = 0; }), kNotValid},
        UnloadableCase{"NegativeWidth", Encoded(kGood, [](BitmapParts &p) { p.width = -2; }), kNotValid},
        UnloadableCase{"ZeroHeight", Encoded(kGood, [](BitmapParts &p) { p.height = 0; }), kNotValid},
        UnloadableCase{"LowestHeight", Encoded(kGood, [](BitmapParts &p) { p.height = INT32_MIN; }), kNotValid},
        UnloadableCase{"MoreThan256Colours",
                       Encoded(kGood,
                               [](BitmapParts &p) {
                                   // The table really has 257 entries, so the count itself is
                                   // refused and not a table that is too short.
                                   p.coloursUsed = 257;
                                   p.colours = Shades(257);
                               }),
                       kNotValid},
        UnloadableCase{"ColourTableBeyondTheFile", Encoded(kGood, [](BitmapParts &p) { p.coloursUsed = 0; }),
                       kNotValid},
        UnloadableCase{"PixelOffsetInsideTheColourTable",
                       Encoded(kGood, [](BitmapParts &p) { p.pixelOffset = 14 + 40 + 12; }), kNotValid},
        UnloadableCase{"PixelOffsetBeyondTheFile",
                       Encoded(RunLength(8, 1, 1, {0, 1}), [](BitmapParts &p) { p.pixelOffset = 200; }), kNotValid}),
    [](const auto &info) { return std::string(info.param.name); });

// The cuts of the texture fall inside the info header, inside the table, right after the table and
// one byte before the end. A cut at 72 bytes keeps both pixels of the small bitmap and loses just
// the padding, which is still a fault. In run-length data the end may be left out after the top
// row's end of line, as a loadable row shows, but not halfway through that row.
INSTANTIATE_TEST_SUITE_P(
    Pixels, UnloadableBitmaps,
    ::testing::Values(
        UnloadableCase{"TextureCutAfter30Bytes", FirstBytes(Texture(), 30), kNotValid},
        UnloadableCase{"TextureCutAfter1000Bytes", FirstBytes(Texture(), 1000), kNotValid},
        UnloadableCase{"TextureWithHeadersOnly", FirstBytes(Texture(), 1078), kNotValid},
        UnloadableCase{"TextureMissingItsLastByte", FirstBytes(Texture(), 1078 + 65535), kNotValid},
        UnloadableCase{"RowPaddingMissing", FirstBytes(EncodeBitmap(kGood), 14 + 40 + 16 + 2), kNotValid},
        UnloadableCase{"PixelDataLargerThanTheFile",
                       Encoded(kGood,
                               [](BitmapParts &p) {
                                   // The size asks for 1000 * 1000 = 1000000 bytes of pixels where
                                   // the file has four.
                                   p.width = 1000;
                                   p.height = 1000;
                               }),
                       kNotValid},
        // Decoding would make 2^28 + 16384 indices from two bytes of data.
        UnloadableCase{"MorePixelsThanTheCap", EncodeBitmap(RunLength(8, 16385, 16384, {0, 1})), kNotValid},
        UnloadableCase{"TopDownRunLength", EncodeBitmap(RunLength(8, 1, -1, {1, 1, 0, 1})), kNotValid},
        UnloadableCase{"RunPastTheRowsEnd", EncodeBitmap(RunLength(8, 2, 1, {3, 1, 0, 1})), kNotValid},
        UnloadableCase{"FourBitRunPastTheRowsEnd", EncodeBitmap(RunLength(4, 2, 1, {3, 0x11, 0, 1})), kNotValid},
        UnloadableCase{"CopyPastTheRowsEnd", EncodeBitmap(RunLength(8, 2, 1, {0, 3, 1, 2, 3, 0, 0, 1})), kNotValid},
        UnloadableCase{"JumpPastTheRightEdge", EncodeBitmap(RunLength(8, 2, 1, {0, 2, 3, 0, 0, 1})), kNotValid},
        UnloadableCase{"JumpAboveTheTopRow", EncodeBitmap(RunLength(8, 2, 2, {0, 2, 0, 2, 0, 1})), kNotValid},
        UnloadableCase{"RunLengthWithoutItsEnd", EncodeBitmap(RunLength(8, 2, 2, {2, 1, 0, 0, 1, 1})), kNotValid},
        UnloadableCase{"RunLengthCopyCutShort", EncodeBitmap(RunLength(8, 4, 1, {0, 4, 1, 2})), kNotValid},
        UnloadableCase{"RunLengthCopyWithoutItsPadding", EncodeBitmap(RunLength(8, 3, 1, {0, 3, 1, 2, 3})), kNotValid},
        UnloadableCase{"RunLengthJumpCutShort", EncodeBitmap(RunLength(8, 4, 2, {0, 2, 1})), kNotValid}),
    [](const auto &info) { return std::string(info.param.name); });

// Sixteen-bit pixels with the given masks, each otherwise loadable.
Bytes Masked(std::vector<std::uint32_t> masks)
{
    // One pixel with all its bits set and two bytes of padding; the masks are in the order red,
    // green, blue.
    return EncodeBitmap(Direct(16, 1, 1, {0xFF, 0xFF, 0, 0}, std::move(masks)));
}

// Each set of masks breaks one rule. 0x00F1 has bits 1 to 3 missing, 0xFF80 is nine bits wide,
// 0xF800 and 0x0FE0 share the bit 0x0800, and 0x1F0000 lies above bit 15. A cut at 62 = 14 + 40 +
// 8 bytes leaves two masks of three.
INSTANTIATE_TEST_SUITE_P(
    Masks, UnloadableBitmaps,
    ::testing::Values(UnloadableCase{"NoBitsForRed", Masked({0, 0x07E0, 0x001F}), kNotValid},
                      UnloadableCase{"MaskWithAGap", Masked({0xF000, 0x0F00, 0x00F1}), kNotValid},
                      UnloadableCase{"NineBitMask", Masked({0xFF80, 0x0070, 0x000F}), kNotValid},
                      UnloadableCase{"OverlappingMasks", Masked({0xF800, 0x0FE0, 0x001F}), kNotValid},
                      UnloadableCase{"MaskOutsideTheSixteenBits", Masked({0x1F0000, 0x07E0, 0x001F}), kNotValid},
                      UnloadableCase{"MasksCutShort", FirstBytes(Masked({0xF800, 0x07E0, 0x001F}), 62), kNotValid}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hoarvale::platform

namespace hoarvale::platform {
namespace {

// An uncompressed bitmap of the size with every pixel byte set and, up to 8 bits, a full colour table; a negative
// height is top-down.
tools::BitmapParts PaletteBitmap(std::uint16_t bits, std::int32_t width, std::int32_t height)
{
    tools::BitmapParts made;
    made.width = width;
    made.height = height;
    made.bits = bits;
    // Rows are rounded up to whole 32-bit units: 301 pixels of 4 bits are 1204 bits, and (1204 +
    // 31) / 32 * 4 gives 152 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    for (std::size_t i = 0; i < rowBytes * static_cast<std::size_t>(height < 0 ? -height : height); ++i)
        made.pixels.push_back(static_cast<std::uint8_t>(i * 37 / 3));
    // The depth is tested before the shift, so a 24-bit bitmap gets no table instead of 2^24
    // entries.
    for (std::uint32_t i = 0; bits <= 8 && i < (1u << bits); ++i)
        made.colours.push_back(0x0A0B0Cu * i % 0xFFFFFF);
    return made;
}

// What the head alone tells of a file's colours: the whole decode's table, and where the pixels begin; nothing
// for a kind whose pixels a table cannot recolour, or a head that does not settle the file.
TEST(ColourTable, FromTheHeadIsTheWholeDecodesTable)
{
    const auto parts = [](std::uint16_t bits, std::uint32_t infoBytes) {
        tools::BitmapParts made = PaletteBitmap(bits, 64, 32);
        made.infoBytes = infoBytes;
        return made;
    };
    struct Case {
        const char *name;
        testing::Bytes file;
        bool recolourable;
    };
    // The file cut short keeps its headers and table intact but has 100 of its 64 * 32 = 2048
    // pixel bytes, so it can be told from the file size alone that no picture would come of it.
    const Case cases[] = {
        {"EightBits", tools::EncodeBitmap(parts(8, 40)), true},
        {"FourBits", tools::EncodeBitmap(parts(4, 40)), true},
        {"CoreHeader", tools::EncodeBitmap(parts(8, 12)), true},
        {"ShortTable",
         testing::Encoded(parts(8, 40),
                          [](tools::BitmapParts &made) {
                              made.coloursUsed = 3;
                              made.colours.resize(3);
                          }),
         true},
        {"TwentyFourBits", tools::EncodeBitmap(parts(24, 40)), false},
        {"CutShort", testing::Encoded(parts(8, 40), [](tools::BitmapParts &made) { made.pixels.resize(100); }), false},
    };
    for (const Case &c : cases) {
        // The head is at most kBitmapHeadBytes long, and a smaller file is its own head; without
        // the minimum the span would run past the file's bytes.
        const std::span<const std::uint8_t> head(c.file.data(), std::min(c.file.size(), kBitmapHeadBytes));
        const std::optional<ColourTable> table = DecodeColourTable(head, c.file.size());
        ASSERT_EQ(table.has_value(), c.recolourable) << c.name;
        if (!table)
            continue;
        const auto whole = DecodeBitmapPicture(c.file);
        ASSERT_TRUE(std::holds_alternative<BitmapPicture>(whole)) << c.name;
        EXPECT_EQ(table->colours, std::get<BitmapPicture>(whole).colours) << c.name;
        // The offset of the pixels is little-endian at byte 10. Its two low bytes are enough here:
        // the largest is 1078 = 0x0436, stored as 0x36, 0x04.
        EXPECT_EQ(table->pixelsAt, static_cast<std::size_t>(c.file[10] | c.file[11] << 8)) << c.name;
    }
    // A head shorter than the headers and table settles nothing.
    const testing::Bytes file = tools::EncodeBitmap(parts(8, 40));
    // The file size is the true one, so the refusal comes from the head: 100 bytes hold the 54 of
    // the headers and 46 of the table's 1024.
    EXPECT_FALSE(DecodeColourTable(std::span<const std::uint8_t>(file.data(), 100), file.size()));
}

}  // namespace
}  // namespace hoarvale::platform

namespace hoarvale::platform {
namespace {

// The corner a preview shows, read from the head and the rows LocateCorner names alone, is the whole decode cut to
// that corner, for each depth and row order.
TEST(BitmapCorner, IsTheWholePictureCutToTheCorner)
{
    const auto parts = PaletteBitmap;
    // The width and height are those of the corner asked for, which may exceed the picture's.
    struct Case {
        const char *name;
        testing::Bytes file;
        int width;
        int height;
    };
    // The corners are chosen to end at awkward places: 255 pixels of 4 bits stop in the middle of
    // a byte, and 250 pixels of 1 bit use two bits of their last byte. The last case asks for more
    // than the 20 by 10 pixels there are.
    const Case cases[] = {
        {"EightBitsBottomUp", tools::EncodeBitmap(parts(8, 300, 40)), 256, 16},
        {"EightBitsTopDown", tools::EncodeBitmap(parts(8, 300, -40)), 256, 16},
        {"FourBitsOddWidth", tools::EncodeBitmap(parts(4, 301, 30)), 255, 29},
        {"OneBit", tools::EncodeBitmap(parts(1, 260, 9)), 250, 9},
        {"SmallerThanTheCorner", tools::EncodeBitmap(parts(8, 20, 10)), 256, 256},
    };
    for (const Case &c : cases) {
        const std::span<const std::uint8_t> head(c.file.data(), std::min(c.file.size(), kBitmapHeadBytes));
        // Where the rows lie depends on their order: the top 16 of 40 bottom-up rows of 300 bytes
        // start 24 * 300 = 7200 bytes into the pixels, those of a top-down file at their
        // beginning.
        const std::optional<CornerRows> rows = LocateCorner(head, c.file.size(), c.width, c.height);
        ASSERT_TRUE(rows) << c.name;
        // This must hold before the span below is formed from the range, which would otherwise
        // reach outside the file's bytes.
        ASSERT_LE(rows->at + rows->bytes, c.file.size()) << c.name;
        const std::optional<BitmapPicture> corner =
            DecodeCorner(head, c.file.size(), std::span<const std::uint8_t>(c.file.data() + rows->at, rows->bytes),
                         c.width, c.height);
        ASSERT_TRUE(corner) << c.name;
        const auto decoded = DecodeBitmapPicture(c.file);
        // A fault here makes std::get throw, which fails the test, so the reference needs no
        // assertion of its own.
        const BitmapPicture &whole = std::get<BitmapPicture>(decoded);
        // The corner is clipped to the picture, so 256 by 256 asked of 20 by 10 gives 20 by 10.
        ASSERT_EQ(corner->width, std::min(c.width, whole.width)) << c.name;
        ASSERT_EQ(corner->height, std::min(c.height, whole.height)) << c.name;
        EXPECT_EQ(corner->colours, whole.colours) << c.name;
        for (int y = 0; y < corner->height; ++y) {
            for (int x = 0; x < corner->width; ++x) {
                // Each picture is read with its own stride, because a cropped row can be shorter
                // than a whole one.
                ASSERT_EQ(corner->indices[static_cast<std::size_t>(y) * corner->IndexStride() + x],
                          whole.indices[static_cast<std::size_t>(y) * whole.IndexStride() + x])
                    << c.name << " at " << x << "," << y;
            }
        }
        // Rows that are not the ones named give no picture.
        EXPECT_FALSE(
            DecodeCorner(head, c.file.size(), std::span<const std::uint8_t>(c.file.data(), 3), c.width, c.height))
            << c.name;
    }
    // Kinds that must be decoded whole have no corner of their own.
    const testing::Bytes rgb = testing::Encoded(parts(8, 30, 30), [](tools::BitmapParts &made) {
        // The parts start out as an 8-bit bitmap and are turned into 24 bits by hand: the table
        // goes, and a row of 30 pixels takes 90 bytes, padded to 92.
        made.bits = 24;
        made.colours.clear();
        made.pixels.assign(92 * 30, 1);
    });
    EXPECT_FALSE(LocateCorner(std::span<const std::uint8_t>(rgb.data(), std::min(rgb.size(), kBitmapHeadBytes)),
                              rgb.size(), 16, 16));
}

}  // namespace
}  // namespace hoarvale::platform
