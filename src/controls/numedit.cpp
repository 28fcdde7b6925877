/*
 * Keeps a number in two places, the text on screen and held_, and moves it between them. Reading
 * Number and validating go from text to held_; the property setters change held_ and end in
 * ShowHeldNumber, which writes it back to the text. KeyPress filters what is typed before it
 * reaches the text, and the limits are applied only when a number is set or validated, not on each
 * key.
 */
#include "controls/numedit.h"

#include <cstdint>

#include "number_text/number_text.h"
#include "platform/gui/key_codes.h"

namespace hoarvale::controls {

using namespace platform::keys;

TNumEdit::TNumEdit(QWidget *owner) : TCustomEdit(owner)
{
    OnExit = [this](QObject *sender) { ValidateNumber(sender); };
}

bool TNumEdit::AllowDecimal() const
{
    return allowDecimal_;
}

void TNumEdit::setAllowDecimal(bool allow)
{
    allowDecimal_ = allow;
    if (!allow)
        held_ = number_text::MadeWhole(held_);
    ShowHeldNumber();
}

bool TNumEdit::AllowMinus() const
{
    return allowMinus_;
}

void TNumEdit::setAllowMinus(bool allow)
{
    allowMinus_ = allow;
    if (!allow && held_ < 0)
        held_ = -held_;
    ShowHeldNumber();
}

double TNumEdit::Number()
{
    held_ = number_text::TextToNumber(Text());
    return held_;
}

void TNumEdit::setNumber(double value)
{
    held_ = number_text::HeldNumber(value, limits_, allowDecimal_);
    ShowHeldNumber();
}

double TNumEdit::Max() const
{
    return limits_.max;
}

// Works from held_, not the text: with 5 held and 7 typed but not yet read, this puts 5 back on
// screen. The strict comparison here and in setMin keeps Min below Max.
void TNumEdit::setMax(double max)
{
    if (max > limits_.min)
        limits_.max = max;
    if (held_ > limits_.max)
        held_ = limits_.max;
    ShowHeldNumber();
}

double TNumEdit::Min() const
{
    return limits_.min;
}

void TNumEdit::setMin(double min)
{
    if (min < limits_.max)
        limits_.min = min;
    if (held_ < limits_.min)
        held_ = limits_.min;
    ShowHeldNumber();
}

int TNumEdit::KeyPressed() const
{
    return keyPressed_;
}

// A text without a numeral parses as 0 before clamping, so an emptied field whose Min is 1 comes
// back as 1.
void TNumEdit::ValidateNumber(QObject *)
{
    held_ = number_text::TextToNumber(Text());
    if (held_ < limits_.min)
        held_ = limits_.min;
    if (held_ > limits_.max)
        held_ = limits_.max;
    ShowHeldNumber();
}

void TNumEdit::KeyPress(char &key)
{
    keyPressed_ = static_cast<std::int8_t>(key);
    const std::string text = Text();
    const bool caretAtStart = SelStart() == 0;
    // Nothing may be typed in front of a leading minus sign.
    if (!text.empty() && caretAtStart && SelLength() == 0 && text.front() == '-') {
        key = 0;
        return;
    }
    if ((key >= '0' && key <= '9') || key == Backspace)
        return;
    // Enter is validated like leaving the field and then passed on as a Tab.
    if (key == Tab || key == LineFeed || key == CarriageReturn) {
        ValidateNumber(nullptr);
        key = Tab;
        return;
    }
    // A minus is taken only at the start: before "12" it passes, after the 1 it is dropped by
    // setting the key to 0.
    if (key == '-') {
        if (!allowMinus_ || !(text.empty() || caretAtStart))
            key = 0;
        return;
    }
    // A typed '.' cannot replace a selected '.': any point in the text refuses another.
    if (key == '.') {
        if (!allowDecimal_ || text.find('.') != std::string::npos)
            key = 0;
        return;
    }
    key = 0;
}

void TNumEdit::ShowHeldNumber()
{
    // Compared as text, so "7.0" is rewritten as "7" although the number is the same.
    const std::string text = number_text::NumberToText(held_);
    if (text != Text())
        SetText(text);
}

}  // namespace hoarvale::controls
