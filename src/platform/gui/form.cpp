/*
 * Turns a window filled from a stored layout into a working form. Loaded lets the controls resolve
 * their links, sizes labels, then has BindEvent join each dynamic property whose name begins with
 * On to a method that HandlerIndex finds by name and parameters. The bound handlers are closures
 * that hold a method index and invoke it through Qt's meta-object system. Later the Qt event
 * overrides centre the window, place the focus and let OnClose decide what closing does.
 */
#include "platform/gui/form.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMetaMethod>
#include <QScreen>

#include "platform/base/exceptions.h"
#include "platform/gui/application.h"
#include "platform/gui/fixed_frame.h"

namespace hoarvale::platform {

namespace {

// The fonts the window's controls use: the system's sans-serif at the pixel size of the classic 8-point dialog font.
QFont WindowFont()
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

}  // namespace

TForm::TForm(QWidget *owner) : QWidget(owner, Qt::Window)
{
    // CustomizeWindowHint switches off Qt's default decorations, so the title bar gets just the
    // hints listed here.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(WindowFont());
}

void TForm::setClientWidth(int width)
{
    resize(width, height());
}

void TForm::setClientHeight(int height)
{
    resize(width(), height);
}

TNotifyEvent *TForm::Event(std::string_view)
{
    // OnClose has a second parameter and does not fit a TNotifyEvent slot; BindEvent handles it
    // separately.
    return nullptr;
}

void TForm::Loaded()
{
    // The search covers nested children but not the form itself, so the loop below does not call
    // this method again.
    QList<QObject *> controls = findChildren<QObject *>();
    for (QObject *control : controls) {
        if (auto *component = dynamic_cast<TComponent *>(control))
            component->Loaded();
    }
    for (QObject *control : controls) {
        // A label sized to its text, as the layout asks, takes the extent of its text in the window's font.
        if (auto *label = qobject_cast<QLabel *>(control); label != nullptr && label->property("AutoSize").toBool())
            label->resize(label->fontMetrics().horizontalAdvance(label->text()), label->fontMetrics().height());
    }
    controls.prepend(this);
    for (QObject *control : controls) {
        // Qt keeps a property that the class does not declare as a dynamic one; the layout's event
        // names are read from there.
        for (const QByteArray &property : control->dynamicPropertyNames()) {
            if (property.startsWith("On"))
                BindEvent(control, property, control->property(property.constData()).toString());
        }
    }
    AskForFixedFrame(*this);
}

void TForm::closeEvent(QCloseEvent *event)
{
    // Without an OnClose handler this value stands and the window closes.
    TCloseAction action = TCloseAction::caHide;
    const bool completed = Dispatch([&] {
        if (OnClose)
            OnClose(this, action);
    });
    if (!completed || action == TCloseAction::caNone) {
        event->ignore();
        return;
    }
    if (action == TCloseAction::caMinimize) {
        event->ignore();
        showMinimized();
        return;
    }
    event->accept();
    // Reached only for an accepted close, so a main form that refuses or minimizes leaves the
    // application running.
    if (Application->MainForm() == this)
        Application->Terminate();
}

void TForm::showEvent(QShowEvent *event)
{
    if (!shownBefore_ && position_ == poScreenCenter) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            // On an available area of 1920 by 1040 at the origin the centre is (959, 519), and a
            // 400 by 300 window moves to (760, 370).
            QRect area = rect();
            area.moveCenter(screen->availableGeometry().center());
            move(area.topLeft());
        }
    }
    shownBefore_ = true;
    QWidget::showEvent(event);
    ApplyFixedFrameHints(*this);
}

void TForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The event comes on losing activation too, hence isActiveWindow. A form that already has a
    // focus widget keeps it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && focusWidget() == nullptr)
        FocusFirstControl();
}

void TForm::BindEvent(QObject *control, const QByteArray &eventName, const QString &handlerName)
{
    const std::string where = control->objectName().toStdString() + "." + eventName.toStdString();
    if (control == this && eventName == "OnClose") {
        const int index = HandlerIndex(handlerName, "TCloseAction&");
        if (index < 0)
            throw Exception("No close handler " + handlerName.toStdString() + " for " + where);
        OnClose = [this, index](QObject *sender, TCloseAction &action) {
            // Slot 0 is for a return value, unused here; the others point to the arguments.
            // `action` is the caller's own variable, so what the handler writes reaches
            // closeEvent.
            void *arguments[] = {nullptr, &sender, &action};
            QMetaObject::metacall(this, QMetaObject::InvokeMetaMethod, index, arguments);
        };
        return;
    }
    const int index = HandlerIndex(handlerName, nullptr);
    if (index < 0)
        throw Exception("No handler " + handlerName.toStdString() + " for " + where);
    TNotifyEvent handler = [this, index](QObject *sender) {
        void *arguments[] = {nullptr, &sender};
        QMetaObject::metacall(this, QMetaObject::InvokeMetaMethod, index, arguments);
    };
    if (auto *component = dynamic_cast<TComponent *>(control)) {
        // A component's own slot comes first; one that returns null for the name can still be
        // bound as a button below.
        if (TNotifyEvent *slot = component->Event(eventName.toStdString())) {
            *slot = std::move(handler);
            return;
        }
    }
    if (auto *button = qobject_cast<QAbstractButton *>(control); button != nullptr && eventName == "OnClick") {
        connect(button, &QAbstractButton::clicked, this,
                [button, handler] { RaiseEvent(handler, button, EventErrors::ToTheErrorBox); });
        return;
    }
    throw Exception("No event " + where);
}

int TForm::HandlerIndex(const QString &handlerName, const char *secondParameterSuffix) const
{
    // metaObject is virtual and gives the derived form's class; starting at methodOffset leaves
    // out inherited methods.
    const QMetaObject *meta = metaObject();
    const int parameters = secondParameterSuffix == nullptr ? 1 : 2;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // The count is tested before at(0), since a method without parameters has no first type.
        if (method.name() != handlerName.toLatin1() || method.parameterCount() != parameters ||
            method.parameterTypes().at(0) != "QObject*")
            continue;
        // Comparing only the ending accepts the type with or without its namespace in front.
        if (secondParameterSuffix != nullptr && !method.parameterTypes().at(1).endsWith(secondParameterSuffix))
            continue;
        return i;
    }
    return -1;
}

void TForm::FocusFirstControl()
{
    // The focus chain is a ring, so coming back to the form means that no control qualified.
    for (QWidget *next = nextInFocusChain(); next != nullptr && next != this; next = next->nextInFocusChain()) {
        if (isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled() &&
            next->isVisibleTo(this)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

}  // namespace hoarvale::platform
