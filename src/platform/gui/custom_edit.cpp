#include "custom_edit.h"

#include "platform/gui/key_codes.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace hoarvale::platform {

namespace {

using namespace keys;

// The characters a key offers, as 8-bit codes. Keys that only move the caret or edit (arrows, Delete, Home) offer
// none and reach the field unfiltered; a Control+letter chord offers its control code, as the desktop keyboard does,
// so Control+V is a character 22 the filter may refuse.
std::string OfferedCharacters(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {CarriageReturn};
    case Qt::Key_Backspace:
        return {Backspace};
    case Qt::Key_Tab:
        return {Tab};
    case Qt::Key_Escape:
        return {Escape};
    default:
        break;
    }
    const Qt::KeyboardModifiers chord =
        event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (chord == Qt::ControlModifier && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return {static_cast<char>(event.key() - Qt::Key_A + 1)};
    if (chord != Qt::NoModifier)
        return {};
    // Characters beyond Latin-1 have no 8-bit code and arrive as '?'.
    std::string offered;
    for (const char character : event.text().toLatin1()) {
        const auto code = static_cast<unsigned char>(character);
        if (code >= ' ' && code != Delete)
            offered += character;
    }
    return offered;
}

// Switching windows or opening a popup menu keeps the control current in its window: no enter or exit.
bool MovesFocusWithinWindow(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

TCustomEdit::TCustomEdit(QWidget *owner) : QLineEdit(owner)
{
    connect(this, &QLineEdit::textChanged, this, [this] { Fire(OnChange, this); });
}

std::string TCustomEdit::Text() const
{
    return text().toLatin1().toStdString();
}

void TCustomEdit::SetText(const std::string &text)
{
    setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

int TCustomEdit::SelStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

int TCustomEdit::SelLength() const
{
    return selectionLength();
}

void TCustomEdit::KeyPress(char &)
{
}

void TCustomEdit::keyPressEvent(QKeyEvent *event)
{
    const std::string offered = OfferedCharacters(*event);
    if (offered.empty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    Dispatch([&] {
        std::string kept;
        for (const char character : offered) {
            char key = character;
            KeyPress(key);
            if (key != 0)
                kept += key;
        }
        if (kept == offered) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        for (const char key : kept)
            Receive(key);
        event->accept();
    });
}

void TCustomEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (MovesFocusWithinWindow(event->reason()))
        Fire(OnEnter, this);
}

void TCustomEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (MovesFocusWithinWindow(event->reason()))
        Fire(OnExit, this);
}

void TCustomEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Fire(OnClick, this);
}

void TCustomEdit::Receive(char key)
{
    if (key == Backspace)
        backspace();
    else if (static_cast<unsigned char>(key) >= ' ')
        insert(QString(QChar::fromLatin1(key)));
    // A single-line field inserts no other control character: Tab, Enter and the rest leave the text alone.
}

}  // namespace hoarvale::platform
