#pragma once

#include <QWidget>
#include <functional>

#include "platform/gui/component.h"

namespace hoarvale::platform {

// What becomes of a form after its OnClose handler: caHide and caFree close it, caMinimize minimizes it instead,
// caNone keeps it open.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(QObject *sender, TCloseAction &action)>;

// A top-level window built from a stored layout. Its border is fixed (the user cannot resize it; it has minimize and
// maximize buttons, and maximized it keeps its controls where they are), it is centred on the screen when first shown,
// and when it is activated without a focused control the first control in tab order takes the focus. Closing runs
// OnClose; an error there keeps the window open and goes to the error box. Closing the main form ends the application.
class TForm : public QWidget, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE setClientWidth)
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE setClientHeight)
    Q_PROPERTY(TPosition Position READ Position WRITE setPosition)

public:
    enum TPosition { poDesigned, poScreenCenter };
    Q_ENUM(TPosition)

    explicit TForm(QWidget *owner = nullptr);

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString &caption) { setWindowTitle(caption); }
    int ClientWidth() const { return width(); }
    void setClientWidth(int width);
    int ClientHeight() const { return height(); }
    void setClientHeight(int height);
    TPosition Position() const { return position_; }
    void setPosition(TPosition position) { position_ = position; }

    TCloseEvent OnClose;
    TNotifyEvent *Event(std::string_view name) override;

protected:
    // Completes a loaded layout: lets every control resolve the controls it names, binds each event that the layout
    // names ("OnClick" = "Button3Click") to the published method of this form with that name, and fixes the frame
    // (AskForFixedFrame).
    // A handler that does not exist or does not fit raises Exception.
    void Loaded() override;

    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void BindEvent(QObject *control, const QByteArray &eventName, const QString &handlerName);
    int HandlerIndex(const QString &handlerName, const char *secondParameterSuffix) const;
    void FocusFirstControl();

    TPosition position_ = poDesigned;
    bool shownBefore_ = false;
};

}  // namespace hoarvale::platform
