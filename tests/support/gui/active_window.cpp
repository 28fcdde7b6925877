#include "support/gui/active_window.h"

#include <QApplication>
#include <QWidget>

namespace hoarvale::testing {

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)

void ActivateWindow(QWidget *window)
{
    QApplication::setActiveWindow(window);
}

#else

namespace {

// Qt 6.5 deprecates setting the active window directly; the window asks the window system instead. The offscreen
// platform answers with an event it queues at once, so delivering the pending events takes the answer in.
void RequestActivation(QWidget *window)
{
    window->activateWindow();
    QCoreApplication::processEvents();
}

}  // namespace

void ActivateWindow(QWidget *window)
{
    if (window != nullptr) {
        RequestActivation(window);
        return;
    }
    // A window of this program that goes away while it is active leaves none of them active.
    QWidget elsewhere;
    elsewhere.show();
    RequestActivation(&elsewhere);
}

#endif

}  // namespace hoarvale::testing
