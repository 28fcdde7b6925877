/*
 * Turns a string of characters into key events sent straight to a widget, and builds input method
 * events the same way. The events are delivered before each call returns, so a test can check the
 * widget at once.
 */
#include "support/gui/key_input.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>

namespace hoarvale::testing {

namespace {

// The event carries the text itself, so a character outside ASCII reaches the widget unchanged.
void SendCharacter(QWidget *target, Qt::Key key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

}  // namespace

void Type(QWidget *target, std::string_view keys)
{
    for (const char key : keys) {
        // char may be signed, in which case byte 0xE9 would compare as -23; the cast makes it 233.
        const auto code = static_cast<unsigned char>(key);
        switch (key) {
        case '\b':
            QTest::keyClick(target, Qt::Key_Backspace);
            break;
        case '\r':
            QTest::keyClick(target, Qt::Key_Return);
            break;
        case '\t':
            QTest::keyClick(target, Qt::Key_Tab);
            break;
        case '\x01':
            QTest::keyClick(target, Qt::Key_Home);
            break;
        case '\x16':
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
            break;
        case '\n':
            QTest::keyClick(target, Qt::Key_J, Qt::ControlModifier);
            break;
        default:
            // Qt's codes for Latin-1 letters are those of the capitals: byte 0xE9 gives key 0xC9,
            // while the text keeps the small letter.
            if (code > 127)
                SendCharacter(target, static_cast<Qt::Key>(QChar::fromLatin1(key).toUpper().unicode()),
                              QString(QChar::fromLatin1(key)));
            else
                QTest::keyClick(target, key);
            break;
        }
    }
}

void Commit(QWidget *target, const QString &text, const QString &composing, int replacementStart, int replacementLength)
{
    QInputMethodEvent event(composing, {});
    // A start of -2 with a length of 2 replaces the two characters before the caret.
    event.setCommitString(text, replacementStart, replacementLength);
    QApplication::sendEvent(target, &event);
}

}  // namespace hoarvale::testing
