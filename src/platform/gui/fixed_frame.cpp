#include "platform/gui/fixed_frame.h"

#include <QWidget>

#ifdef _WIN32
#include <windows.h>
#endif

namespace hoarvale::platform {

void AskForFixedFrame(QWidget &window)
{
    window.setMinimumSize(window.size());
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void ApplyFixedFrameHints(QWidget &window)
{
#ifdef _WIN32
    // Qt gives a window that may grow a sizing border; Windows keeps the maximize box on a border without one.
    const auto handle = reinterpret_cast<HWND>(window.winId());
    const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
    if ((style & WS_THICKFRAME) == 0)
        return;
    SetWindowLongPtrW(handle, GWL_STYLE, (style & ~WS_THICKFRAME) | WS_MAXIMIZEBOX);
    SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
#else
    (void)window;
#endif
}

}  // namespace hoarvale::platform
