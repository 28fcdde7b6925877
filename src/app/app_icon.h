#pragma once

#include <QIcon>
#include <QImage>

namespace hoarvale::app {

// The 32 × 32 picture of the window and the application: a ground texture in its three seasons, drawn in the
// 16 colours of the classic icon palette.
QIcon AppIcon();

// The same picture as an image, at its own size; needs no running application.
QImage AppIconImage();

}  // namespace hoarvale::app
