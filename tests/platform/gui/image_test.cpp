/*
 * Checks that TImage shows an 8-bit bitmap in its palette's colours, that loads which fail leave
 * the earlier picture alone, and that a double click reaches its handler. The bitmaps are built in
 * memory, encoded, written to a temporary folder and loaded through the control's picture. The
 * results are read back either from the bitmap itself or from a grab of the control.
 */
#include "platform/gui/image.h"

#include <QImage>
#include <QTest>
#include <string>

#include <gtest/gtest.h>

#include "bitmap8.h"
#include "platform/base/exceptions.h"
#include "support/bytes.h"
#include "support/expected_texts.h"
#include "support/named_rows.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale::platform {
namespace {

using testing::Bytes;

// A 4 × 2 texture whose pixels use four palette entries chosen so that any colour conversion on the way would show.
tools::Bitmap8 SmallTexture()
{
    tools::Bitmap8 bitmap;
    bitmap.width = 4;
    bitmap.height = 2;
    bitmap.palette[0] = {0x01, 0x02, 0x03, 0};
    bitmap.palette[7] = {0xFE, 0x10, 0x80, 0};
    bitmap.palette[200] = {0x00, 0xFF, 0x7F, 0};
    bitmap.palette[255] = {0xFF, 0xFF, 0xFF, 0};
    // The second row mirrors the first, so swapped rows or reversed columns would change the
    // picture. The indices include both ends of the palette, 0 and 255.
    bitmap.pixels = {0, 7, 200, 255, 255, 200, 7, 0};
    return bitmap;
}

QRgb Colour(const season::PaletteEntry &entry)
{
    return qRgb(entry.red, entry.green, entry.blue);
}

class ImageTest : public ::testing::Test {
protected:
    std::string Write(const char *name, const Bytes &bytes)
    {
        const std::string path = (folder_ / name).string();
        testing::WriteBytes(path, bytes);
        return path;
    }

    testing::TempDir folder_;
    TImage image_{nullptr};
};

TEST_F(ImageTest, ShowsAnEightBitTextureInItsPalettesColoursFromTheTopLeftClipped)
{
    const tools::Bitmap8 texture = SmallTexture();
    // One column narrower and one row taller than the 4 × 2 texture, so the right column is cut
    // off and the bottom row lies outside the picture. The loops below cover just the 3 × 2 pixels
    // that both share.
    image_.resize(3, 3);
    image_.Picture()->Bitmap()->LoadFromFile(Write("texture.bmp", tools::EncodeBitmap8(texture)));
    ASSERT_EQ(image_.Picture()->Bitmap()->Image().width(), 4);

    const QImage shown = image_.grab().toImage();
    ASSERT_EQ(shown.size(), QSize(3, 3)) << "clipped to the control";
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // A row is 4 pixels long in the texture even though 3 are shown: x = 2, y = 1 reads
            // index 6, which holds palette entry 7.
            const season::PaletteEntry &entry = texture.palette[texture.pixels[static_cast<std::size_t>(y * 4 + x)]];
            // The mask drops the alpha byte, which the palette does not supply.
            EXPECT_EQ(shown.pixel(x, y) & 0xFFFFFF, Colour(entry) & 0xFFFFFF) << x << "," << y;
        }
    }
}

// ImageTest is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ImageLoadFailures : public ImageTest, public ::testing::WithParamInterface<testing::FailingFile> {};

TEST_P(ImageLoadFailures, RaiseThePlatformsMessageAndKeepThePicture)
{
    TBitmap *bitmap = image_.Picture()->Bitmap();
    bitmap->LoadFromFile(Write("good.bmp", tools::EncodeBitmap8(SmallTexture())));
    const QImage before = bitmap->Image();

    // Written out instead of using EXPECT_THROW because the message is compared too. ADD_FAILURE
    // reports a load that returns normally.
    try {
        bitmap->LoadFromFile(Write("bad.bmp", GetParam().bytes));
        ADD_FAILURE() << "no exception";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), GetParam().message);
    }
    EXPECT_EQ(bitmap->Image(), before);
}

// Meant for lengths below the encoded size, since a larger one would pad the file with zeros.
Bytes Truncated(std::size_t length)
{
    Bytes bytes = tools::EncodeBitmap8(SmallTexture());
    bytes.resize(length);
    return bytes;
}

// A BMP file header has 14 bytes, so 13 fall one short of it. With a 40-byte info header and 256
// palette entries of 4 bytes it comes to 14 + 40 + 1024 = 1078, where the pixels would begin.
INSTANTIATE_TEST_SUITE_P(
    Files, ImageLoadFailures,
    ::testing::Values(testing::FailingFile{"OneByte", {'B'}, testing::kStreamReadError},
                      testing::FailingFile{"ThirteenBytes", Truncated(13), testing::kStreamReadError},
                      testing::FailingFile{"PlainText", Bytes(2000, 'x'), testing::kNotAValidBitmap},
                      testing::FailingFile{"HeadersOnlyWithoutPixels", Truncated(1078), testing::kNotAValidBitmap}),
    testing::RowName());

TEST_F(ImageTest, AMissingFileNamesItselfAndAnEmptyFileGivesAnEmptyPicture)
{
    const std::string absent = (folder_ / "tempw.bmp").string();
    try {
        image_.Picture()->Bitmap()->LoadFromFile(absent);
        ADD_FAILURE() << "no exception";
    } catch (const EFOpenError &error) {
        EXPECT_EQ(error.Message(), testing::CannotOpenFile(absent));
    }
    image_.Picture()->Bitmap()->LoadFromFile(Write("texture.bmp", tools::EncodeBitmap8(SmallTexture())));
    // A good picture is loaded first, so Empty() shows that a file of no bytes clears it without
    // raising, unlike the damaged files, which keep it.
    image_.Picture()->Bitmap()->LoadFromFile(Write("empty.bmp", {}));
    EXPECT_TRUE(image_.Picture()->Bitmap()->Empty());
}

TEST_F(ImageTest, DoubleClickRaisesOnDblClickWithTheImageAsSender)
{
    QObject *sender = nullptr;
    image_.OnDblClick = [&](QObject *from) { sender = from; };
    // Makes the control large enough to contain the point that is clicked.
    image_.resize(256, 256);
    QTest::mouseDClick(&image_, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(sender, &image_);
}

}  // namespace
}  // namespace hoarvale::platform
