// Loading a bitmap must survive any bytes: the platform's decoder refuses them with one of its two loading errors, or
// gives an image of the size the header names. Where Qt's own decoder also accepts the bytes, every pixel agrees,
// with two exceptions that the format leaves open:
// - Pixels that run-length data skips are index 0 here, and whatever memory Qt got there: only pixels of another
//   index are compared.
// - A 1-bit bitmap whose table has one colour: here the missing colour is black, as for every index beyond a table;
//   Qt shows it white. Such bitmaps are not compared.
// Anything else (a crash, another exception, an image of another size, a pixel that differs) is a finding.

#include <QImage>
#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/base/exceptions.h"
#include "platform/bitmap/bitmap_decode.h"
#include "platform/gui/image.h"

namespace {

std::uint32_t Little(const std::vector<std::uint8_t> &bytes, std::size_t offset, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = value << 8 | bytes[offset + i];
    return value;
}

// What the header says, read only once the decoder has accepted the bytes, so the headers are there.
struct Header {
    qint64 width = 0;
    qint64 height = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
};

Header ReadHeader(const std::vector<std::uint8_t> &bytes)
{
    Header header;
    if (Little(bytes, 14, 4) == 12) {
        header.width = Little(bytes, 18, 2);
        header.height = Little(bytes, 20, 2);
        header.bits = Little(bytes, 24, 2);
        return header;
    }
    header.width = static_cast<std::int32_t>(Little(bytes, 18, 4));
    header.height = static_cast<std::int32_t>(Little(bytes, 22, 4));
    header.bits = Little(bytes, 28, 2);
    header.compression = Little(bytes, 30, 4);
    header.coloursUsed = Little(bytes, 46, 4);
    return header;
}

// Larger pictures come only from run-length data; comparing them pixel by pixel would cost seconds an input.
constexpr qint64 kMaxComparedPixels = 1 << 20;

void CompareWithQt(const std::vector<std::uint8_t> &bytes, const Header &header, const QImage &ours)
{
    if (header.width * ours.height() > kMaxComparedPixels)
        return;
    if (header.bits == 1 && header.coloursUsed == 1)
        return;
    const QImage qt = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
    if (qt.isNull())
        return;
    if (qt.size() != ours.size())
        std::abort();
    if (header.compression == 1 || header.compression == 2) {
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x)
                if (ours.pixelIndex(x, y) != 0 && ours.pixelIndex(x, y) != qt.pixelIndex(x, y))
                    std::abort();
        return;
    }
    if (ours.convertToFormat(QImage::Format_RGB32) != qt.convertToFormat(QImage::Format_RGB32))
        std::abort();
}

}  // namespace

// Qt warns on the console about much of what the fuzzer makes (colour indices out of range, short data); millions of
// such lines would only slow the run down.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace hoarvale::platform;
    const std::vector<std::uint8_t> bytes(data, data + size);
    // The first bytes of a file and its size must come to the whole file's verdict wherever they settle it.
    const std::span<const std::uint8_t> front(bytes.data(), std::min(bytes.size(), kBitmapHeadBytes));
    if (const HeadCheck check = CheckBitmapHead(front, bytes.size());
        check.settled && check.fault != CheckBitmap(bytes))
        std::abort();
    QImage image;
    try {
        image = DecodeBitmap(bytes);
    } catch (const EReadError &) {
        return 0;
    } catch (const EInvalidGraphic &) {
        return 0;
    }
    if (image.isNull() != bytes.empty())
        std::abort();
    if (image.isNull())
        return 0;
    const Header header = ReadHeader(bytes);
    if (image.width() != header.width || image.height() != (header.height < 0 ? -header.height : header.height))
        std::abort();
    // A wrong stride or height would reach outside the pixels at the ends of the first and the last row. Only the
    // ends are read: a picture of run-length data may be hundreds of millions of pixels wide.
    volatile unsigned sink = 0;
    for (const int y : {0, image.height() - 1}) {
        const uchar *row = image.constScanLine(y);
        sink = sink + row[0] + row[image.bytesPerLine() - 1];
    }
    CompareWithQt(bytes, header, image);
    return 0;
}
