#include "platform/gui/custom_edit.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/gui/key_codes.h"

namespace hoarvale::platform {

namespace {

using namespace keys;

bool IsPrintable(char character)
{
    const auto code = static_cast<unsigned char>(character);
    return code >= ' ' && code != Delete;
}

// The printable characters of a text as 8-bit codes; characters beyond Latin-1 have none and arrive as '?'.
std::string TypedCharacters(const QString &text)
{
    std::string typed;
    for (const char character : text.toLatin1()) {
        if (IsPrintable(character))
            typed += character;
    }
    return typed;
}

// The characters a key offers, as 8-bit codes. Keys that only move the caret or edit (arrows, Delete, Home) offer
// none and reach the field unfiltered; a Control+letter chord offers its control code, as the desktop keyboard does,
// so Control+V is a character 22 the filter may refuse. The word erases offer DEL (127), the code Control+Backspace
// gives, so that a filter refusing control characters refuses them too. Every other chord (Alt, Meta, and AltGr,
// which some desktops report as Control+Alt) offers the text it types.
std::string OfferedCharacters(const QKeyEvent &event)
{
    const bool control = event.modifiers().testFlag(Qt::ControlModifier);
    if ((event.key() == Qt::Key_Backspace && control) || event.matches(QKeySequence::DeleteStartOfWord) ||
        event.matches(QKeySequence::DeleteEndOfWord))
        return {Delete};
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
    const Qt::KeyboardModifiers chord = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (chord == Qt::ControlModifier) {
        if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
            return {static_cast<char>(event.key() - Qt::Key_A + 1)};
        return {};
    }
    return TypedCharacters(event.text());
}

// A control character other than Backspace names a command of the field (paste, undo, a word erase, Enter); the
// field carries it out itself when the filter lets it pass unchanged.
bool IsCommand(const std::string &offered)
{
    return offered.size() == 1 && !IsPrintable(offered.front()) && offered.front() != Backspace;
}

// Switching windows or opening a popup menu keeps the control current in its window: no enter or exit.
bool MovesFocusWithinWindow(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

TCustomEdit::TCustomEdit(QWidget *owner) : QLineEdit(owner)
{
    // Text reaches the field by typing, through the filter, or by pasting; it takes no dropped text.
    setAcceptDrops(false);
    connect(this, &QLineEdit::textChanged, this, [this] { RaiseEvent(OnChange, this, EventErrors::ToTheErrorBox); });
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

void TCustomEdit::KeyPress(char &) {}

void TCustomEdit::keyPressEvent(QKeyEvent *event)
{
    const std::string offered = OfferedCharacters(*event);
    if (offered.empty()) {
        RunCommand(event);
        return;
    }
    Dispatch([&] {
        if (!IsCommand(offered)) {
            TypeCharacters(offered);
            event->accept();
            return;
        }
        char key = offered.front();
        KeyPress(key);
        if (key == offered.front()) {
            RunCommand(event);
            return;
        }
        Receive(key);
        event->accept();
    });
}

void TCustomEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Committed text is typed text: each character passes the filter as a typed one does. The field removes what the
    // commit replaces before the characters arrive and shows the new composition after them, as for the whole event.
    QInputMethodEvent replacement;
    replacement.setCommitString(QString(), event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&replacement);
    Dispatch([&] { TypeCharacters(TypedCharacters(event->commitString())); });
    QInputMethodEvent composition(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&composition);
    event->accept();
}

void TCustomEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (MovesFocusWithinWindow(event->reason()))
        RaiseEvent(OnEnter, this, EventErrors::ToTheErrorBox);
}

void TCustomEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (MovesFocusWithinWindow(event->reason()))
        RaiseEvent(OnExit, this, EventErrors::ToTheErrorBox);
}

void TCustomEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        RaiseEvent(OnClick, this, EventErrors::ToTheErrorBox);
}

void TCustomEdit::dragEnterEvent(QDragEnterEvent *event)
{
    event->ignore();
}

void TCustomEdit::dragMoveEvent(QDragMoveEvent *event)
{
    event->ignore();
}

void TCustomEdit::dropEvent(QDropEvent *event)
{
    event->ignore();
}

void TCustomEdit::TypeCharacters(const std::string &offered)
{
    // Each character meets the filter with the ones before it already in the field.
    for (const char character : offered) {
        char key = character;
        KeyPress(key);
        Receive(key);
    }
}

void TCustomEdit::RunCommand(QKeyEvent *event)
{
    // Without its text, the key can only move, erase, paste or signal: what it types has been offered already.
    QKeyEvent command(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                      event->nativeVirtualKey(), event->nativeModifiers(), QString(), event->isAutoRepeat(),
                      static_cast<quint16>(event->count()), event->device());
    QLineEdit::keyPressEvent(&command);
    event->setAccepted(command.isAccepted());
}

void TCustomEdit::Receive(char key)
{
    if (key == Backspace)
        backspace();
    else if (IsPrintable(key))
        insert(QString(QChar::fromLatin1(key)));
    // A single-line field inserts no other control character: Tab, Enter and the rest leave the text alone, and a
    // discarded character (0) does nothing.
}

}  // namespace hoarvale::platform
