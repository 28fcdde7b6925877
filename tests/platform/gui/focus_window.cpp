#include "focus_window.h"

#include <QApplication>

namespace hoarvale::testing {

FocusWindow::FocusWindow() : other_(new QLineEdit(&window_))
{
    other_->setObjectName("other");
    other_->setGeometry(0, 100, 60, 21);
    window_.resize(400, 300);
}

void FocusWindow::Show()
{
    window_.show();
    // Activating directly rather than waiting on the window system keeps the tests free of timers.
    QApplication::setActiveWindow(&window_);
}

bool FocusWindow::Focus(QWidget *target)
{
    target->setFocus(Qt::OtherFocusReason);
    return target->hasFocus();
}

}  // namespace hoarvale::testing
