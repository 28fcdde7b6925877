#include "app/app_icon.h"

#include <QImage>
#include <QPixmap>
#include <cstdlib>

namespace hoarvale::app {

namespace {

constexpr int kSize = 32;

// The classic 16-colour icon palette, of which the picture uses a few.
constexpr QRgb kBlack = 0xff000000;
constexpr QRgb kDarkGreen = 0xff008000;
constexpr QRgb kGreen = 0xff00ff00;
constexpr QRgb kOlive = 0xff808000;
constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kYellow = 0xffffff00;
constexpr QRgb kSilver = 0xffc0c0c0;
constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kBlue = 0xff0000ff;

// Three bands from top-left to bottom-right, summer, winter and fall, each a small checker of two shades, like
// the tiles the tool works on; a river of water crosses all three unchanged, as water does in every season.
QRgb PixelAt(int x, int y)
{
    if (x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1)
        return kBlack;
    if (std::abs(y - (kSize - 1 - x) - 2) <= 1)
        return kBlue;
    const bool light = ((x / 4) + (y / 4)) % 2 == 0;
    const int band = x + y;
    if (band < 21)
        return light ? kGreen : kDarkGreen;
    if (band < 42)
        return light ? kWhite : kSilver;
    if (band < 52)
        return light ? kYellow : kOlive;
    return light ? kRed : kOlive;
}

}  // namespace

QIcon AppIcon()
{
    return QIcon(QPixmap::fromImage(AppIconImage()));
}

QImage AppIconImage()
{
    QImage picture(kSize, kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x)
            picture.setPixel(x, y, PixelAt(x, y));
    }
    return picture;
}

}  // namespace hoarvale::app
