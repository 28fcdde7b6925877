#pragma once

class QWidget;

namespace hoarvale::testing {

// Makes the window the active one at once, as when the user switches to it; with none, no window of this program is
// active, as when the user switches to another program. Never waits on a timer.
void ActivateWindow(QWidget *window);

}  // namespace hoarvale::testing
