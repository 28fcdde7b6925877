#include "platform/bitmap/bitmap_file.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/exceptions.h"
#include "support/bytes.h"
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
    if (length >= 15)
        bytes[14] = infoLength;
    return bytes;
}

struct HeaderCase {
    const char *name;
    Bytes bytes;
    std::optional<BitmapFault> fault;
};

class BitmapHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(BitmapHeaders, GiveThePlatformsOutcome)
{
    testing::TempDir folder;
    const std::string path = (folder / "picture.bmp").string();
    testing::WriteBytes(path, GetParam().bytes);
    const BitmapFile file = ReadBitmapFile(path);
    EXPECT_EQ(file.fault, GetParam().fault);
    EXPECT_EQ(file.bytes.size(), GetParam().fault ? 0 : GetParam().bytes.size());
}

INSTANTIATE_TEST_SUITE_P(
    Files, BitmapHeaders,
    ::testing::Values(HeaderCase{"EmptyFileIsAnEmptyBitmap", {}, std::nullopt},
                      HeaderCase{"OneByte", {'B'}, BitmapFault::StreamRead},
                      HeaderCase{"ThirteenBytes", Headed(13, 40), BitmapFault::StreamRead},
                      HeaderCase{"FourteenBytesWithoutSignature", Headed(14, 40, false), BitmapFault::NotValid},
                      HeaderCase{"SignatureButNoInfoLength", Headed(16, 40), BitmapFault::StreamRead},
                      HeaderCase{"PlainText", Bytes(2000, 'x'), BitmapFault::NotValid},
                      HeaderCase{"InfoLength12", Headed(18, 12), std::nullopt},
                      HeaderCase{"InfoLength40", Headed(1078, 40), std::nullopt},
                      HeaderCase{"InfoLength108", Headed(1078, 108), BitmapFault::NotValid}),
    testing::RowName());

TEST(BitmapFile, MissingFilesAndFoldersCannotBeOpened)
{
    testing::TempDir folder;
    EXPECT_EQ(ReadBitmapFile((folder / "absent.bmp").string()).fault, BitmapFault::CannotOpen);
    EXPECT_EQ(ReadBitmapFile(folder.path().string()).fault, BitmapFault::CannotOpen);
    EXPECT_EQ(ReadBitmapFile("").fault, BitmapFault::CannotOpen);
}

TEST(BitmapFile, FaultsRaiseThePlatformsExceptionsWithTheirMessages)
{
    try {
        RaiseBitmapFault(BitmapFault::CannotOpen, "/work/tempw.bmp");
    } catch (const EFOpenError &error) {
        EXPECT_EQ(error.Message(), "Cannot open file /work/tempw.bmp");
    }
    EXPECT_THROW(RaiseBitmapFault(BitmapFault::StreamRead, "x"), EReadError);
    try {
        RaiseBitmapFault(BitmapFault::StreamRead, "x");
    } catch (const EReadError &error) {
        EXPECT_EQ(error.Message(), "Stream read error");
    }
    try {
        RaiseBitmapFault(BitmapFault::NotValid, "x");
    } catch (const EInvalidGraphic &error) {
        EXPECT_EQ(error.Message(), "Bitmap image is not valid");
    }
}

}  // namespace
}  // namespace hoarvale::platform
