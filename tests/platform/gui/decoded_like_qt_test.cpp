// The platform's decoder against Qt's on complete bitmaps that both accept: the same size and the same colour at every
// pixel, so the previews look as they did when Qt decoded them.

#include <QImage>
#include <string>

#include <gtest/gtest.h>

#include "bitmap8.h"
#include "platform/gui/image.h"
#include "support/bitmap_parts.h"
#include "support/build_paths.h"
#include "support/bytes.h"
#include "support/native_paths.h"
#include "support/processes.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale::platform {
namespace {

using testing::Bytes;
using testing::Encoded;
using tools::BitmapParts;
using tools::EncodeBitmap;

// Both images go to Format_RGB32 before the comparison, so an indexed image and a true colour one
// are judged by the colour shown and not by how the pixel is stored. A failed ASSERT returns from
// this function only, so a caller that loops over files goes on to the next one.
void ExpectDecodedLikeQt(const Bytes &bytes)
{
    const QImage qt = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
    ASSERT_FALSE(qt.isNull()) << "Qt refuses the fixture";
    const QImage ours = DecodeBitmap(bytes);
    // The loop below takes its bounds from Qt's image and reads ours with them, so unequal sizes
    // must stop here.
    ASSERT_EQ(ours.size(), qt.size());
    const QImage expected = qt.convertToFormat(QImage::Format_RGB32);
    const QImage shown = ours.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    // The count rises only where two pixels differ, and it goes on rising after the fifth. A
    // wholly wrong image therefore prints five places and then the full number.
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (shown.pixel(x, y) != expected.pixel(x, y) && ++differing <= 5)
                ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << shown.pixel(x, y) << " against Qt's "
                              << expected.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

// Bytes that differ from pixel to pixel and from row to row, for every kind of pixel data.
Bytes Varied(std::size_t count, unsigned seed)
{
    // The sum modulo 251 gives values from 0 to 250, and the i / 7 term shifts the pattern as it
    // goes. With seed 8 the first two bytes are 808 % 251 = 55 and 845 % 251 = 92.
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 37 + seed * 101 + i / 7) % 251);
    return bytes;
}

std::vector<std::uint32_t> VariedColours(std::size_t count)
{
    // The mask keeps 24 bits, so the top byte of each colour is zero. The first two are 0x123456
    // and 0x51515D.
    std::vector<std::uint32_t> colours;
    for (std::size_t i = 0; i < count; ++i)
        colours.push_back(static_cast<std::uint32_t>(i * 0x3F1D07 + 0x123456) & 0xFFFFFF);
    return colours;
}

std::size_t RowBytes(std::int32_t width, std::uint16_t bits)
{
    // Rows of a bitmap are padded to whole groups of four bytes. 37 pixels of 8 bits are 296 bits,
    // (296 + 31) / 32 = 10 groups, so 40 bytes; 45 pixels of 1 bit take 8 bytes.
    return (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
}

BitmapParts Uncompressed(std::uint16_t bits, std::int32_t width, std::int32_t height, std::uint32_t colours = 0)
{
    // A negative height, which marks rows stored from the top down, goes into the header as it is;
    // only the size of the pixel data uses its magnitude. Zero colours leaves the header's count
    // at zero but still writes the full table, 256 entries for 8 bits.
    BitmapParts parts;
    parts.bits = bits;
    parts.width = width;
    parts.height = height;
    parts.coloursUsed = colours;
    if (bits <= 8)
        parts.colours = VariedColours(colours != 0 ? colours : 1u << bits);
    parts.pixels = Varied(RowBytes(width, bits) * static_cast<std::size_t>(height < 0 ? -height : height), bits);
    return parts;
}

// Every row of 13 pixels written in full by a run of four, a copy of five and a run of four, so that no pixel is left
// to chance: Qt leaves pixels that run-length data skips as the memory it got. The last row ends the bitmap.
BitmapParts RunLength(std::uint16_t bits, int rows)
{
    // Only the header fields and the colour table are kept from here; the pixels are replaced at
    // the end.
    BitmapParts parts = Uncompressed(bits, 13, rows);
    // The format's code 1 is run-length data of 8 bits, code 2 that of 4 bits.
    parts.compression = bits == 8 ? 1 : 2;
    Bytes data;
    for (int row = 0; row < rows; ++row) {
        const auto v = static_cast<std::uint8_t>(row * 29 + 3);
        // Copied pixels must fill an even number of bytes. Five pixels of 8 bits take five bytes
        // and a zero; five of 4 bits take three bytes, the last half unused, and a zero.
        const Bytes copy = bits == 8 ? Bytes{v,
                                             static_cast<std::uint8_t>(v + 1),
                                             static_cast<std::uint8_t>(v + 2),
                                             static_cast<std::uint8_t>(v + 3),
                                             static_cast<std::uint8_t>(v + 4),
                                             0}
                                     : Bytes{static_cast<std::uint8_t>(v + 1), static_cast<std::uint8_t>(v + 2),
                                             static_cast<std::uint8_t>(v + 3), 0};
        // A count and a value make a run, while 0 followed by 5 announces five pixels to copy. The
        // products wrap to a byte: in row 2, v is 61 and 305 becomes 49.
        data.insert(data.end(), {4, static_cast<std::uint8_t>(v * 5), 0, 5});
        data.insert(data.end(), copy.begin(), copy.end());
        // After the second run, 0 0 ends the row and 0 1 ends the bitmap.
        data.insert(data.end(),
                    {4, static_cast<std::uint8_t>(v * 3), 0, static_cast<std::uint8_t>(row + 1 < rows ? 0 : 1)});
    }
    parts.pixels = data;
    return parts;
}

struct Fixture {
    const char *name;
    Bytes bytes;
};

// GoogleTest finds this overload by the argument's type and prints the name in place of the bytes.
void PrintTo(const Fixture &fixture, std::ostream *out)
{
    *out << fixture.name;
}

class DecodedLikeQt : public ::testing::TestWithParam<Fixture> {};

TEST_P(DecodedLikeQt, EveryPixel)
{
    ExpectDecodedLikeQt(GetParam().bytes);
}

tools::Bitmap8 EveryIndex()
{
    tools::Bitmap8 bitmap;
    bitmap.width = bitmap.height = 256;
    // The channels run at different rates, so swapped ones would show: entry 100 holds 50, 100 and
    // 155.
    for (std::size_t i = 0; i < bitmap.palette.size(); ++i)
        bitmap.palette[i] = {static_cast<std::uint8_t>(i / 2), static_cast<std::uint8_t>(i),
                             static_cast<std::uint8_t>(255 - i), 0};
    bitmap.pixels = Varied(256 * 256, 1);
    // Varied never yields 251 to 255. Writing index i in row i, column 255 - i, makes sure that
    // all 256 palette entries are used.
    for (std::size_t i = 0; i < 256; ++i)
        bitmap.pixels[i * 256 + 255 - i] = static_cast<std::uint8_t>(i);
    return bitmap;
}

INSTANTIATE_TEST_SUITE_P(
    Bitmaps, DecodedLikeQt,
    ::testing::Values(
        Fixture{"TextureOfEveryIndex", tools::EncodeBitmap8(EveryIndex())},
        Fixture{"EightBitsOddWidth", EncodeBitmap(Uncompressed(8, 37, 5))},
        Fixture{"EightBitsTopDown", EncodeBitmap(Uncompressed(8, 37, -5))},
        Fixture{"EightBitsShortTable", EncodeBitmap(Uncompressed(8, 21, 3, 100))},
        Fixture{"EightBitsCoreHeader", Encoded(Uncompressed(8, 19, 4), [](BitmapParts &p) { p.infoBytes = 12; })},
        Fixture{"EightBitsAfterAGap", Encoded(Uncompressed(8, 19, 4),
                                              [](BitmapParts &p) {
                                                  // File header, info header, 256 table entries of
                                                  // four bytes and the gap add up to 1086.
                                                  p.pixelOffset = static_cast<std::uint32_t>(14 + 40 + 1024 + 8);
                                                  // The gap's filler differs from the pixels after it,
                                                  // so a decoder that reads straight on from the table
                                                  // shows a shifted picture.
                                                  p.pixels.insert(p.pixels.begin(), 8, 0xEE);
                                              })},
        Fixture{"FourBits", EncodeBitmap(Uncompressed(4, 23, 6))},
        Fixture{"OneBit", EncodeBitmap(Uncompressed(1, 45, 6))},
        Fixture{"OneBitDarkSecondColour", Encoded(Uncompressed(1, 45, 6),
                                                  [](BitmapParts &p) {
                                                      // White comes first, so a decoder that takes a set
                                                      // bit for the light colour without looking at the
                                                      // table fails.
                                                      p.colours = {0xFFFFFF, 0x000000};
                                                  })},
        Fixture{"TwentyFourBits", EncodeBitmap(Uncompressed(24, 37, 5))},
        Fixture{"TwentyFourBitsTopDown", EncodeBitmap(Uncompressed(24, 37, -5))},
        Fixture{"TwentyFourBitsCoreHeader", Encoded(Uncompressed(24, 11, 3), [](BitmapParts &p) { p.infoBytes = 12; })},
        Fixture{"ThirtyTwoBits", EncodeBitmap(Uncompressed(32, 9, 4))},
        Fixture{"SixteenBits", EncodeBitmap(Uncompressed(16, 9, 4))},
        Fixture{"BitFieldsFiveSixFive", Encoded(Uncompressed(16, 9, 4),
                                                [](BitmapParts &p) {
                                                    // Code 3 says that the masks give the place of each
                                                    // channel.
                                                    p.compression = 3;
                                                    p.masks = {0xF800, 0x07E0, 0x001F};
                                                })},
        Fixture{"BitFieldsNarrowAndReordered", Encoded(Uncompressed(32, 9, 4),
                                                       [](BitmapParts &p) {
                                                           p.compression = 3;
                                                           // Red has the three lowest bits, green six bits from
                                                           // bit 11 and blue the top byte, so both the shift
                                                           // and the widening to eight bits differ per channel.
                                                           p.masks = {0x00000007, 0x0001F800, 0xFF000000};
                                                       })},
        Fixture{"RunLengthEightBits", EncodeBitmap(RunLength(8, 6))},
        Fixture{"RunLengthFourBits", EncodeBitmap(RunLength(4, 6))}),
    [](const auto &info) { return std::string(info.param.name); });

#ifdef WITH_MAKE_SAMPLES
TEST(DecodedLikeQtSamples, TheSampleTextures)
{
    testing::TempDir folder;
    // The program gets this list and the folder, and the loop below reads the bitmaps back from
    // that same folder.
    testing::WriteText(folder / "list.txt", "010101s1.bmp\n030507s1.bmp\n060707s1.bmp\n");
    const auto made = testing::RunProcess(testing::BuildPath(testing::build::kMakeSamples),
                                          {(folder / "list.txt").string(), folder.path().string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    for (const char *name : {"010101s1.bmp", "030507s1.bmp", "060707s1.bmp"}) {
        SCOPED_TRACE(name);
        ExpectDecodedLikeQt(testing::ReadBytes(folder / name));
    }
}
#endif

}  // namespace
}  // namespace hoarvale::platform
