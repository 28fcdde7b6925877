#pragma once

#include <QString>
#include <string_view>

class QWidget;

namespace hoarvale::testing {

// Types the keys through real key events: '\b' is Backspace, '\r' Return, '\t' Tab, '\x01' Home, '\x16' Control+V,
// '\n' Control+J (a line feed); a byte above 127 is the Latin-1 character with that code.
void Type(QWidget *target, std::string_view keys);

// An input method's event: it commits the text in place of replacementLength characters from replacementStart
// (relative to the caret), then shows the composition still under way.
void Commit(QWidget *target, const QString &text, const QString &composing = {}, int replacementStart = 0,
            int replacementLength = 0);

}  // namespace hoarvale::testing
