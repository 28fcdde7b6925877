#pragma once

class QWidget;

namespace hoarvale::platform {

// Gives a window the frame of a fixed single border with a system menu, a minimize and a maximize button: never
// smaller than its layout, and maximized it keeps its controls where they are. Qt states a fixed size only as equal
// least and greatest sizes, for which no window manager offers to maximize, so the window keeps its least size alone.
// X11 window managers offer to maximize only a window they may also resize, so there the border can be dragged larger
// (never smaller); on Windows the sizing border goes once the window is shown. Call it once the window has its size.
void AskForFixedFrame(QWidget &window);

// Takes the sizing border off the shown window's native frame on Windows, keeping its maximize box; elsewhere does
// nothing.
void ApplyFixedFrameHints(QWidget &window);

}  // namespace hoarvale::platform
