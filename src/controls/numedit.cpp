#include "controls/numedit.h"

#include <cmath>
#include <cstdint>
#include <limits>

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
        MakeWhole();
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
    held_ = value;
    if (held_ > max_)
        held_ = max_;
    if (held_ < min_)
        held_ = min_;
    if (!allowDecimal_)
        MakeWhole();
    ShowHeldNumber();
}

double TNumEdit::Max() const
{
    return max_;
}

void TNumEdit::setMax(double max)
{
    if (max > min_)
        max_ = max;
    if (held_ > max_)
        held_ = max_;
    ShowHeldNumber();
}

double TNumEdit::Min() const
{
    return min_;
}

void TNumEdit::setMin(double min)
{
    if (min < max_)
        min_ = min;
    if (held_ < min_)
        held_ = min_;
    ShowHeldNumber();
}

int TNumEdit::KeyPressed() const
{
    return keyPressed_;
}

void TNumEdit::ValidateNumber(QObject *)
{
    held_ = number_text::TextToNumber(Text());
    if (held_ < min_)
        held_ = min_;
    if (held_ > max_)
        held_ = max_;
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
    if (key == Tab || key == LineFeed || key == CarriageReturn) {
        ValidateNumber(nullptr);
        key = Tab;
        return;
    }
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

void TNumEdit::MakeWhole()
{
    // Adding 0.5 before truncating toward zero moves a whole negative number up by one: -5 becomes -4.
    const double raised = held_ + 0.5;
    // A value a 32-bit integer cannot hold saturates, and one that is no number becomes 0, rather than leaving the
    // conversion undefined.
    if (std::isnan(raised))
        held_ = 0.0;
    else if (raised >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        held_ = std::numeric_limits<std::int32_t>::max();
    else if (raised <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        held_ = std::numeric_limits<std::int32_t>::min();
    else
        held_ = static_cast<double>(static_cast<std::int32_t>(raised));
}

void TNumEdit::ShowHeldNumber()
{
    const std::string text = number_text::NumberToText(held_);
    if (text != Text())
        SetText(text);
}

}  // namespace hoarvale::controls
