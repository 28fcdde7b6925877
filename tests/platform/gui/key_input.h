#pragma once

#include <string_view>

class QWidget;

namespace hoarvale::testing {

// Types the keys through real key events: '\b' is Backspace, '\r' Return, '\t' Tab, '\x01' Home, '\x16' Control+V,
// '\n' Control+J (a line feed); a byte above 127 is the Latin-1 character with that code.
void Type(QWidget *target, std::string_view keys);

}  // namespace hoarvale::testing
