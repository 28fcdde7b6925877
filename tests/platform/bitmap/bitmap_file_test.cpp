/*
 * Writes small hand-made files to a temporary folder, reads each one with ReadBitmapFile and
 * checks which fault, if any, comes back. The expected fault also settles the expected byte count:
 * none after a fault, the whole file otherwise. Paths that cannot be opened are checked apart,
 * through the text of the error.
 */
#include "platform/bitmap/bitmap_file.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/exceptions.h"
#include "support/bytes.h"
#include "support/expected_texts.h"
#include "support/named_rows.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale::platform {
namespace {

using testing::Bytes;
using testing::PrintTo;

// A file of the given length that starts with "BM" and names an information header of the given length.
Bytes Headed(std::size_t length, std::uint8_t infoLength, bool signature = true)
{
    Bytes bytes(length, 0);
    if (length >= 2 && signature) {
        bytes[0] = 'B';
        bytes[1] = 'M';
    }
    // Index 14 is the first byte after the 14-byte file header, so the file needs 15 bytes to hold
    // it. The length's other three bytes stay zero.
    if (length >= 15)
        bytes[14] = infoLength;
    return bytes;
}

struct HeaderCase {
    const char *name;
    Bytes bytes;
    std::optional<FileFault> fault;
};

class BitmapHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(BitmapHeaders, GiveThePlatformsOutcome)
{
    testing::TempDir folder;
    const std::string path = (folder / "picture.bmp").string();
    testing::WriteBytes(path, GetParam().bytes);
    const BitmapFile file = ReadBitmapFile(path);
    EXPECT_EQ(file.error ? std::optional(file.error->fault) : std::nullopt, GetParam().fault);
    EXPECT_EQ(file.bytes.size(), GetParam().fault ? 0 : GetParam().bytes.size());
}

// Thirteen bytes cut the file header short, a read fault; fourteen complete it, so the missing
// signature is what counts. Sixteen hold two of the length's four bytes, eighteen all four.
INSTANTIATE_TEST_SUITE_P(
    Files, BitmapHeaders,
    ::testing::Values(HeaderCase{"EmptyFileIsAnEmptyBitmap", {}, std::nullopt},
                      HeaderCase{"OneByte", {'B'}, FileFault::StreamRead},
                      HeaderCase{"ThirteenBytes", Headed(13, 40), FileFault::StreamRead},
                      HeaderCase{"FourteenBytesWithoutSignature", Headed(14, 40, false), FileFault::NotValid},
                      HeaderCase{"SignatureButNoInfoLength", Headed(16, 40), FileFault::StreamRead},
                      HeaderCase{"PlainText", Bytes(2000, 'x'), FileFault::NotValid},
                      HeaderCase{"InfoLength12", Headed(18, 12), std::nullopt},
                      HeaderCase{"InfoLength40", Headed(1078, 40), std::nullopt},
                      HeaderCase{"InfoLength108", Headed(1078, 108), FileFault::NotValid}),
    testing::RowName());

TEST(BitmapFile, MissingFilesAndFoldersCannotBeOpened)
{
    testing::TempDir folder;
    for (const std::string &path : {(folder / "absent.bmp").string(), folder.path().string(), std::string()}) {
        const BitmapFile file = ReadBitmapFile(path);
        // Must stop the test on failure, since the next line reads through the error.
        ASSERT_TRUE(file.error) << path;
        EXPECT_EQ(file.error->Message(), testing::CannotOpenFile(path));
    }
}

}  // namespace
}  // namespace hoarvale::platform
