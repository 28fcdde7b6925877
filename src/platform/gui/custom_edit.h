#pragma once

#include <QLineEdit>
#include <string>

#include "platform/gui/dispatch.h"

namespace hoarvale::platform {

// The platform's single-line edit control. Its text is a counted 8-bit string (Latin-1); its events fire through the
// platform's dispatch point; every character the keyboard offers passes KeyPress before the field receives it,
// whatever keys are held with it, and so does text committed by an input method. Pasting is the one way text
// arrives unfiltered; dropped text is refused.
class TCustomEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TCustomEdit(QWidget *owner);

    std::string Text() const;
    void SetText(const std::string &text);

    // The caret position when nothing is selected.
    int SelStart() const;
    int SelLength() const;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnChange;
    TNotifyEvent OnClick;

protected:
    // Sees each offered character as an 8-bit code before the field does. Setting the key to 0 discards the
    // character; any other value is what the field receives instead. The platform's own filter passes everything.
    virtual void KeyPress(char &key);

    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Offers each character to KeyPress and hands what it leaves to the field, one character at a time.
    void TypeCharacters(const std::string &offered);
    // The field's own handling of a key that types nothing, or of a command character the filter let pass.
    void RunCommand(QKeyEvent *event);
    // What the field does with a character that passed the filter: insert it, or erase for Backspace.
    void Receive(char key);
};

}  // namespace hoarvale::platform
