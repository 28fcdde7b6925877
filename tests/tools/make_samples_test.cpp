/*
 * Runs the sample maker as a separate process on a list of names and checks the files it leaves on
 * disk byte by byte. The list mixes usable names with a blank line, trailing words, a CRLF ending
 * and a name that climbs out of the output folder. Le32 and Le16 pick the header fields out of the
 * file at fixed offsets.
 */
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "season/texture_layout.h"
#include "support/build_paths.h"
#include "support/bytes.h"
#include "support/native_paths.h"
#include "support/processes.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale {
namespace {

using testing::Bytes;
using testing::ReadBytes;

// Checks no bounds: offset + 4 must lie within bytes. Copying avoids an unaligned read, as the
// field at offset 2 would need.
std::uint32_t Le32(const Bytes &bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);  // The build machines are little-endian, like the format.
    return value;
}

std::uint16_t Le16(const Bytes &bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

TEST(MakeSamples, WritesA256ColourTexturePerListedName)
{
    testing::TempDir dir;
    testing::WriteText(dir / "list.txt", "010101s1.bmp\n\n020304s1.bmp trailing words\r\n../escaped.bmp\n");
    const auto result = testing::RunProcess(testing::BuildPath(testing::build::kMakeSamples),
                                            {(dir / "list.txt").string(), (dir / "out").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("../escaped.bmp"), std::string::npos) << "a name leading elsewhere is refused";
    EXPECT_FALSE(std::filesystem::exists(dir / "escaped.bmp"));

    for (const char *name : {"010101s1.bmp", "020304s1.bmp"}) {
        SCOPED_TRACE(name);
        const Bytes bytes = ReadBytes(dir / "out" / name);
        // Asserted rather than expected, since the reads below index without a check. At one byte
        // a pixel, 256 * 256 adds 65536 bytes, and rows of 256 need no padding.
        ASSERT_EQ(bytes.size(), season::kPixelOffset + 256 * 256);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        EXPECT_EQ(Le32(bytes, 2), bytes.size());
        EXPECT_EQ(Le32(bytes, 10), season::kPixelOffset);
        EXPECT_EQ(Le32(bytes, 14), 40u);
        EXPECT_EQ(Le32(bytes, 18), 256u);
        EXPECT_EQ(Le32(bytes, 22), 256u);
        EXPECT_EQ(Le16(bytes, 28), 8u);
        EXPECT_EQ(Le32(bytes, 46), 256u);

        int bluish = 0;
        for (std::size_t i = 0; i < season::kPaletteEntries; ++i) {
            const std::uint8_t *at = bytes.data() + season::kHeaderBytes + i * 4;
            const season::PaletteEntry entry{at[0], at[1], at[2], at[3]};
            bluish += season::IsBluish(entry) ? 1 : 0;
        }
        EXPECT_GT(bluish, 0) << "water keeps its colour in every season";
        EXPECT_LT(bluish, 256) << "land has something to change";
        EXPECT_NE(std::find(bytes.begin() + season::kPixelOffset, bytes.end(), 0xFF), bytes.end())
            << "0xFF in the pixel data";
    }
    // Two names must not yield the same picture.
    EXPECT_NE(ReadBytes(dir / "out" / "010101s1.bmp"), ReadBytes(dir / "out" / "020304s1.bmp"));
}

}  // namespace
}  // namespace hoarvale
