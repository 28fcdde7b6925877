// Writes the application's icon as PNG files for the desktop's icon theme, one per size, into the folders the
// theme expects: OUT/NxN/apps/hoarvale.png.
//   render_icon OUT SIZE...

#include <QImage>
#include <QString>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "app/app_icon.h"

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("usage: render_icon OUT SIZE...\n", stderr);
        return 2;
    }
    const QImage icon = hoarvale::app::AppIconImage();
    for (int i = 2; i < argc; ++i) {
        const std::string_view text(argv[i]);
        int size = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
        if (error != std::errc() || end != text.data() + text.size() || size < 1 || size > 1024) {
            std::fprintf(stderr, "render_icon: not a size: %s\n", argv[i]);
            return 2;
        }
        // The picture is pixel art: whole-number enlargements keep its pixels square and sharp; smaller sizes
        // are smoothed so that no band disappears.
        const Qt::TransformationMode mode =
            size % icon.width() == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
        const QImage scaled = icon.scaled(size, size, Qt::IgnoreAspectRatio, mode);
        const std::filesystem::path folder =
            std::filesystem::path(argv[1]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / "hoarvale.png";
        if (!scaled.save(QString::fromStdString(file.string()), "PNG")) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
