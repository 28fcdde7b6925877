/*
 * Arrow clicks and the field's Up and Down keys both end in Step, which picks its start with
 * StartOfStep, applies the range and stores the result in position_ before WritePosition shows it.
 * An event filter on the field brings in those keys and also the moves, resizes and parent changes
 * after which AttachToField puts the spinner back at the field's right edge. A field given by name
 * is only remembered until Loaded looks it up.
 */
#include "platform/gui/updown.h"

#include <QEvent>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/gui/dispatch.h"

namespace hoarvale::platform {

namespace {

constexpr int Increment = 1;
constexpr QSize DefaultSize{15, 21};

QToolButton *MakeArrow(QWidget *owner, Qt::ArrowType arrow, const char *name, const char *spokenName)
{
    auto *button = new QToolButton(owner);
    button->setObjectName(QString::fromLatin1(name));
    // An arrow has no text, so a screen reader would announce an unnamed button.
    button->setAccessibleName(QString::fromLatin1(spokenName));
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    // The arrows never take the focus: a click leaves it in the field.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return button;
}

}  // namespace

TUpDown::TUpDown(QWidget *owner)
    : QWidget(owner),
      up_(MakeArrow(this, Qt::UpArrow, "up", "Up")),
      down_(MakeArrow(this, Qt::DownArrow, "down", "Down"))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    resize(DefaultSize);
    connect(up_, &QToolButton::clicked, this, [this] { Dispatch([this] { Step(+1); }); });
    connect(down_, &QToolButton::clicked, this, [this] { Dispatch([this] { Step(-1); }); });
}

TCustomEdit *TUpDown::Associate() const
{
    return Field();
}

void TUpDown::setAssociate(TCustomEdit *field)
{
    // Without this the old field's keys and moves would still be sent here. A null field only
    // detaches: the spinner stays where it is and keeps its position.
    if (associate_ != nullptr)
        associate_->removeEventFilter(this);
    associate_ = field;
    if (field == nullptr)
        return;
    field->installEventFilter(this);
    AttachToField();
    WritePosition();
}

void TUpDown::setAssociate(const QString &fieldName)
{
    associateName_ = fieldName;
}

void TUpDown::Loaded()
{
    // The search covers the window at any depth; a name not found gives null, which leaves the
    // spinner without a field.
    if (!associateName_.isEmpty())
        setAssociate(window()->findChild<TCustomEdit *>(associateName_));
}

int TUpDown::Min() const
{
    return min_;
}

void TUpDown::setMin(int min)
{
    min_ = min;
}

int TUpDown::Max() const
{
    return max_;
}

void TUpDown::setMax(int max)
{
    max_ = max;
}

int TUpDown::Position() const
{
    return position_;
}

void TUpDown::setPosition(int position)
{
    position_ = position;
    WritePosition();
}

bool TUpDown::Wrap() const
{
    return wrap_;
}

void TUpDown::setWrap(bool wrap)
{
    wrap_ = wrap;
}

bool TUpDown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != associate_.data())
        return QWidget::eventFilter(watched, event);
    // Qt's event types are an open set, so they are told apart by tests rather than a switch over all of them.
    const QEvent::Type type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::ParentChange) {
        AttachToField();
    } else if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Dispatch([this, key] { Step(key == Qt::Key_Up ? +1 : -1); });
            // Stops the key here, so the field does not act on it too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TUpDown::Step(int direction)
{
    // Computed in a wider type, so a step from the largest int cannot overflow. With the range 0
    // to 100, a step up from 100 gives 101, which becomes 0 when wrapping and 100 otherwise.
    const long long next = static_cast<long long>(StartOfStep()) + direction * Increment;
    if (next > max_)
        position_ = wrap_ ? min_ : max_;
    else if (next < min_)
        position_ = wrap_ ? max_ : min_;
    else
        position_ = static_cast<int>(next);
    WritePosition();
}

int TUpDown::StartOfStep() const
{
    TCustomEdit *field = Field();
    if (field == nullptr)
        return position_;
    bool whole = false;
    const int shown = field->text().toInt(&whole);
    // With the range 0 to 100 and position 3, a typed "7" steps up to 8, while "250" or "abc" is
    // passed over and the step gives 4.
    return whole && shown >= min_ && shown <= max_ ? shown : position_;
}

void TUpDown::WritePosition()
{
    if (TCustomEdit *field = Field())
        field->setText(QString::number(position_));
}

void TUpDown::AttachToField()
{
    // The geometry below is in the parent's coordinates, so both widgets need the same parent.
    // setParent hides a widget, hence the visibility is set again, from isHidden because isVisible
    // is also false while the window itself is not shown.
    if (parentWidget() != associate_->parentWidget()) {
        setParent(associate_->parentWidget());
        setVisible(!associate_->isHidden());
    }
    setGeometry(associate_->x() + associate_->width(), associate_->y(), width(), associate_->height());
}

TCustomEdit *TUpDown::Field() const
{
    return qobject_cast<TCustomEdit *>(associate_.data());
}

}  // namespace hoarvale::platform
