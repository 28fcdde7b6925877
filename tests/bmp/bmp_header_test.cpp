/*
 * Checks ReadBmpHeader on headers built in memory: a test takes an encoded 8-bit bitmap or a
 * zeroed buffer, sets or damages chosen bytes, then compares the fields read or expects no header
 * at all.
 */
#include "bmp/bmp_header.h"

#include <gtest/gtest.h>

#include "bitmap8.h"
#include "support/bytes.h"

namespace hoarvale::bmp {
namespace {

using testing::Bytes;

// Writes the low `count` bytes of the value, lowest byte first, as a BMP stores its numbers:
// 0x8000 in two bytes becomes 00 80. The buffer must already reach `offset + count`, as nothing
// here grows it.
void Put(Bytes &bytes, std::size_t offset, std::uint32_t value, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

Bytes Texture()
{
    tools::Bitmap8 bitmap;
    bitmap.width = 3;
    bitmap.height = 2;
    bitmap.pixels.assign(6, 1);
    return tools::EncodeBitmap8(bitmap);
}

// Every field is read whole: a number whose high bytes alone are set reads as that number, not as 0.
TEST(BmpHeader, ReadsEveryFieldOfTheInformationHeaderWhole)
{
    Bytes bytes = Texture();
    Put(bytes, 10, 0x01020304, 4);
    // Stored as 0xFFFFFFFB, this must come back signed: a negative height marks rows that run from
    // the top down.
    Put(bytes, 22, static_cast<std::uint32_t>(-5), 4);
    Put(bytes, 30, 0x00010000, 4);
    Put(bytes, 46, 0x00010000, 4);
    const std::optional<BmpHeader> header = ReadBmpHeader(bytes);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->pixelsAt, 0x01020304u);
    EXPECT_EQ(header->infoBytes, kInfoHeaderBytes);
    EXPECT_EQ(header->width, 3);
    EXPECT_EQ(header->height, -5);
    EXPECT_EQ(header->planes, 1u);
    EXPECT_EQ(header->bits, 8u);
    EXPECT_EQ(header->compression, 0x00010000u);
    EXPECT_EQ(header->coloursUsed, 0x00010000u) << "the colours-used field is four bytes";
}

TEST(BmpHeader, ReadsACoreHeadersSixteenBitSizes)
{
    // The 14 bytes of the file header and the 12 of a core header, with nothing to spare.
    Bytes bytes(26, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put(bytes, 14, kCoreHeaderBytes, 4);
    // Both sizes have their top bit set, so reading them as signed 16-bit numbers would give -1
    // and -32768.
    Put(bytes, 18, 0xFFFF, 2);
    Put(bytes, 20, 0x8000, 2);
    Put(bytes, 22, 1, 2);
    Put(bytes, 24, 4, 2);
    const std::optional<BmpHeader> header = ReadBmpHeader(bytes);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 0xFFFF);
    EXPECT_EQ(header->height, 0x8000) << "a core header's height is unsigned";
    EXPECT_EQ(header->bits, 4u);
    EXPECT_EQ(header->coloursUsed, 0u);
}

TEST(BmpHeader, IsNoneWithoutTheSignatureOrTheBytesOfItsHeaders)
{
    const Bytes texture = Texture();
    // One byte less than the 14 of the file header and the 40 of the information header.
    EXPECT_FALSE(ReadBmpHeader(Bytes(texture.begin(), texture.begin() + 53)));
    Bytes core(25, 0);
    core[0] = 'B';
    core[1] = 'M';
    Put(core, 14, kCoreHeaderBytes, 4);
    EXPECT_FALSE(ReadBmpHeader(core));
    Bytes text = texture;
    text[0] = 'b';
    EXPECT_FALSE(ReadBmpHeader(text));
}

}  // namespace
}  // namespace hoarvale::bmp
