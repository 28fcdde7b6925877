#pragma once

#include "number_text/field_number.h"
#include "platform/gui/custom_edit.h"

namespace hoarvale::controls {

// A single-line field that holds one floating-point number between two limits. Its text is the authority: reading
// Number parses it. Writes of the properties start from the number last held, clamp it and rewrite the text. Typing
// is filtered to digits and, where allowed, a leading minus and one decimal point; the field validates when the
// focus leaves it and on Enter. Text that bypasses the filter (pasted, or written by a spinner) counts by its leading
// numeral when next read or validated.
class TNumEdit : public platform::TCustomEdit {
    Q_OBJECT
    Q_PROPERTY(bool AllowDecimal READ AllowDecimal WRITE setAllowDecimal)
    Q_PROPERTY(bool AllowMinus READ AllowMinus WRITE setAllowMinus)
    Q_PROPERTY(double Number READ Number WRITE setNumber)
    Q_PROPERTY(double Max READ Max WRITE setMax)
    Q_PROPERTY(double Min READ Min WRITE setMin)
    Q_PROPERTY(int KeyPressed READ KeyPressed)

public:
    // Installs ValidateNumber as the OnExit handler; a handler assigned later takes its place.
    explicit TNumEdit(QWidget *owner);

    bool AllowDecimal() const;
    // While false, the held number is made whole now and on every write of Number.
    virtual void setAllowDecimal(bool allow);

    bool AllowMinus() const;
    // Turning it off makes a negative held number positive, without clamping.
    virtual void setAllowMinus(bool allow);

    // Parses the text and holds the result, neither clamped nor made whole.
    virtual double Number();
    // Holds the value as number_text::HeldNumber says: clamped to Max, then Min, then made whole unless decimals
    // are allowed.
    virtual void setNumber(double value);

    double Max() const;
    // Ignored unless above Min; the held number is clamped to Max either way.
    virtual void setMax(double max);

    double Min() const;
    // Ignored unless below Max; the held number is clamped to Min either way.
    virtual void setMin(double min);

    // The code of the last character offered by the keyboard, as a signed 8-bit value.
    int KeyPressed() const;

    // Holds the parsed text clamped to Min, then Max, and rewrites the text; the sender is ignored.
    Q_INVOKABLE virtual void ValidateNumber(QObject *sender);

protected:
    void KeyPress(char &key) override;

private:
    void ShowHeldNumber();

    bool allowDecimal_ = false;
    bool allowMinus_ = false;
    number_text::FieldLimits limits_;
    double held_ = 0.0;
    int keyPressed_ = 0;
};

}  // namespace hoarvale::controls
