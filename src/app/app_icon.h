#pragma once

#include <QIcon>

namespace hoarvale::app {

// The 32 × 32 picture of the window and the application: a ground texture in its three seasons, drawn in the
// 16 colours of the classic icon palette.
QIcon AppIcon();

}  // namespace hoarvale::app
