// Loading a bitmap must survive any bytes: our header checks refuse a file with one of the platform's two errors, or
// Qt decodes what they let through into an image that is not null. Anything else (a crash, another exception, a
// silently empty image) is a finding.

#include <QImage>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/gui/image.h"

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
    try {
        const QImage image = DecodeBitmap(bytes);
        if (image.isNull() != bytes.empty())
            std::abort();
        // The first and the last row are where a wrong stride or height would reach outside the pixels.
        if (!image.isNull()) {
            volatile unsigned sink = 0;
            for (const int y : {0, image.height() - 1})
                for (int x = 0; x < image.width(); ++x)
                    sink = sink + static_cast<unsigned>(image.pixel(x, y));
        }
    } catch (const EReadError &) {
    } catch (const EInvalidGraphic &) {
    }
    return 0;
}
