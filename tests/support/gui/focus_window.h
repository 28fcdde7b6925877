#pragma once

#include <QLineEdit>
#include <QWidget>

namespace hoarvale::testing {

// A top-level window for the widgets under test, with one more field that can take the focus when a test moves it
// away from them. Show it once its widgets are made.
class FocusWindow {
public:
    FocusWindow();

    QWidget *widget() { return &window_; }
    QLineEdit *other() const { return other_; }

    // Shows the window and makes it the active one.
    void Show();

    // Gives the widget the focus, as a click or the Tab key would, and says whether it has it.
    bool Focus(QWidget *target);

private:
    QWidget window_;
    QLineEdit *other_ = nullptr;
};

}  // namespace hoarvale::testing
