/*
 * Builds a window with a spare field and moves the focus within it.
 */
#include "support/gui/focus_window.h"

#include "support/gui/active_window.h"

namespace hoarvale::testing {

// window_ is declared before other_, so it already exists when it becomes the field's parent and
// owner.
FocusWindow::FocusWindow() : other_(new QLineEdit(&window_))
{
    other_->setObjectName("other");
    other_->setGeometry(0, 100, 60, 21);
    window_.resize(400, 300);
}

void FocusWindow::Show()
{
    window_.show();
    ActivateWindow(&window_);
}

bool FocusWindow::Focus(QWidget *target)
{
    target->setFocus(Qt::OtherFocusReason);
    return target->hasFocus();
}

}  // namespace hoarvale::testing
