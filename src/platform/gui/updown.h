#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/gui/component.h"
#include "platform/gui/custom_edit.h"

class QToolButton;

namespace hoarvale::platform {

// The up-down spinner: two arrows attached at the right edge of an associated edit field. Each step writes the new
// position into the field's text; nothing flows back from the field, except that a step starts from a whole number
// the user put in the field when it lies within the range.
class TUpDown : public QWidget, public TComponent {
    Q_OBJECT
    Q_PROPERTY(hoarvale::platform::TCustomEdit *Associate READ Associate WRITE setAssociate)
    Q_PROPERTY(int Min READ Min WRITE setMin)
    Q_PROPERTY(int Max READ Max WRITE setMax)
    Q_PROPERTY(int Position READ Position WRITE setPosition)
    Q_PROPERTY(bool Wrap READ Wrap WRITE setWrap)

public:
    explicit TUpDown(QWidget *owner);

    TCustomEdit *Associate() const;
    // Attaches the arrows to the field and writes the position into its text.
    void setAssociate(TCustomEdit *field);
    // The field of that name in this window, as a stored layout names it: attached once the whole layout exists.
    void setAssociate(const QString &fieldName);

    int Min() const;
    void setMin(int min);
    int Max() const;
    void setMax(int max);

    // Writing the position writes it into the associated field. The range is applied by steps only, so a layout may
    // write Min, Max and Position in any order.
    int Position() const;
    void setPosition(int position);

    bool Wrap() const;
    void setWrap(bool wrap);

    // Attaches the field the layout named, which may have been made after the spinner.
    void Loaded() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Step(int direction);
    int StartOfStep() const;
    void WritePosition();
    void AttachToField();
    TCustomEdit *Field() const;

    // Held as a plain widget: the field's own events still arrive here while it is being destroyed, when it is no
    // longer an edit control.
    QPointer<QWidget> associate_;
    // The field the layout named, until the layout is loaded.
    QString associateName_;
    QToolButton *up_ = nullptr;
    QToolButton *down_ = nullptr;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    bool wrap_ = false;
};

}  // namespace hoarvale::platform
