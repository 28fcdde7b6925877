// Writes the application's icon: as PNG files for the desktop's icon theme, one per size, into the folders the theme
// expects (OUT/NxN/apps/hoarvale.png), or as one Windows icon file holding every size, for the Windows installer.
//   render_icon OUT SIZE...
//   render_icon --ico FILE SIZE...

#include <QImage>
#include <QString>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "app/app_icon.h"

namespace {

// A Windows icon file's directory gives a size in one byte.
constexpr int kLargestIconFileSize = 255;
constexpr int kLargestSize = 1024;

std::optional<int> SizeOf(std::string_view text, int largest)
{
    int size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc() || end != text.data() + text.size() || size < 1 || size > largest)
        return std::nullopt;
    return size;
}

QImage Scaled(const QImage &icon, int size)
{
    // The picture is pixel art: whole-number enlargements keep its pixels square and sharp; smaller sizes are
    // smoothed so that no band disappears.
    const Qt::TransformationMode mode = size % icon.width() == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
    return icon.scaled(size, size, Qt::IgnoreAspectRatio, mode);
}

void Put(std::vector<std::uint8_t> &bytes, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// One image of a Windows icon file as every Windows version reads it: a 32-bit bitmap, rows from the bottom up, of
// twice the height, the second half being the mask of transparent pixels, one bit each, its rows padded to 4 bytes.
std::vector<std::uint8_t> IconBitmap(const QImage &scaled)
{
    const QImage image = scaled.convertToFormat(QImage::Format_ARGB32);
    const int size = image.width();
    const int maskRow = (size + 31) / 32 * 4;
    std::vector<std::uint8_t> bytes;
    Put(bytes, 40, 4);  // The header's own size.
    Put(bytes, static_cast<std::uint32_t>(size), 4);
    Put(bytes, static_cast<std::uint32_t>(2 * size), 4);
    Put(bytes, 1, 2);   // Planes.
    Put(bytes, 32, 2);  // Bits per pixel.
    Put(bytes, 0, 4);   // No compression.
    Put(bytes, static_cast<std::uint32_t>(size * size * 4 + size * maskRow), 4);
    Put(bytes, 0, 16);  // Resolution and palette, unused.
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x)
            Put(bytes, image.pixel(x, y), 4);  // Blue, green, red, alpha.
    }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(maskRow), 0);
        for (int x = 0; x < size; ++x) {
            if (qAlpha(image.pixel(x, y)) == 0)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    return bytes;
}

// A Windows icon file: its directory, an entry per image, then the images.
std::vector<std::uint8_t> IconFile(const QImage &icon, const std::vector<int> &sizes)
{
    std::vector<std::vector<std::uint8_t>> images;
    for (const int size : sizes)
        images.push_back(IconBitmap(Scaled(icon, size)));
    std::vector<std::uint8_t> bytes;
    Put(bytes, 0, 2);
    Put(bytes, 1, 2);  // An icon, not a cursor.
    Put(bytes, static_cast<std::uint32_t>(sizes.size()), 2);
    std::size_t offset = 6 + 16 * sizes.size();
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        Put(bytes, static_cast<std::uint32_t>(sizes[i]), 1);
        Put(bytes, static_cast<std::uint32_t>(sizes[i]), 1);
        Put(bytes, 0, 2);  // No palette; reserved.
        Put(bytes, 1, 2);  // Planes.
        Put(bytes, 32, 2);
        Put(bytes, static_cast<std::uint32_t>(images[i].size()), 4);
        Put(bytes, static_cast<std::uint32_t>(offset), 4);
        offset += images[i].size();
    }
    for (const auto &image : images)
        bytes.insert(bytes.end(), image.begin(), image.end());
    return bytes;
}

}  // namespace

int main(int argc, char **argv)
{
    const bool ico = argc > 1 && std::string_view(argv[1]) == "--ico";
    const int first = ico ? 2 : 1;
    if (argc < first + 2) {
        std::fputs("usage: render_icon OUT SIZE...\n       render_icon --ico FILE SIZE...\n", stderr);
        return 2;
    }
    const int largest = ico ? kLargestIconFileSize : kLargestSize;
    std::vector<int> sizes;
    for (int i = first + 1; i < argc; ++i) {
        const std::optional<int> size = SizeOf(argv[i], largest);
        if (!size) {
            std::fprintf(stderr, "render_icon: not a size from 1 to %d: %s\n", largest, argv[i]);
            return 2;
        }
        sizes.push_back(*size);
    }
    const QImage icon = hoarvale::app::AppIconImage();
    if (ico) {
        const std::vector<std::uint8_t> bytes = IconFile(icon, sizes);
        std::ofstream out(argv[first], std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", argv[first]);
            return 1;
        }
        return 0;
    }
    for (const int size : sizes) {
        const std::filesystem::path folder =
            std::filesystem::path(argv[first]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / "hoarvale.png";
        if (!Scaled(icon, size).save(QString::fromStdString(file.string()), "PNG")) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
