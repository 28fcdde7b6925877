/*
 * Checks a form from the binding of its handlers to its closing. The test form sets up its
 * controls and handler names and then calls Loaded, after which Qt events on the controls arrive
 * in its own methods. These record their senders or steer the close action, so each test can act
 * on the window and read the result from the form itself. Errors raised in a handler during an
 * event are read from the collected error boxes.
 */
#include "platform/gui/form.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/exceptions.h"
#include "platform/gui/application.h"
#include "platform/gui/image.h"
#include "support/gui/active_window.h"
#include "support/gui/error_boxes.h"

namespace hoarvale::platform {
namespace {

// A form whose layout is made in code the way uic makes it: controls, then the names of the handlers as properties.
class TTestForm : public TForm {
    Q_OBJECT

public:
    explicit TTestForm(const char *clickHandler = "ButtonClick") : TForm(nullptr)
    {
        // The member initialisers have already run here, so the controls exist.
        setPosition(poScreenCenter);
        resize(300, 200);
        setProperty("OnClose", "FormClose");
        image->setGeometry(0, 0, 50, 50);
        image->setProperty("OnDblClick", "ImageDblClick");
        first->setGeometry(60, 0, 50, 20);
        button->setGeometry(60, 30, 50, 20);
        button->setProperty("OnClick", clickHandler);
        // Comes after the properties, since a handler name set later would not be seen. A name
        // without a method makes the constructor throw.
        Loaded();
    }

    // Q_INVOKABLE makes the method reachable by its name at run time.
    Q_INVOKABLE void ButtonClick(QObject *Sender) { calls.push_back(Sender); }
    Q_INVOKABLE void ImageDblClick(QObject *Sender) { calls.push_back(Sender); }
    // The type is spelled with its namespaces because Qt's meta-object keeps parameter types as
    // text, just as they are written here.
    Q_INVOKABLE void FormClose(QObject *, hoarvale::platform::TCloseAction &Action)
    {
        // Counted before the throw, so a failed attempt to close counts too.
        ++closes;
        if (failClose)
            throw ERegistryException("Failed to set data for 'Texture'");
        Action = action;
    }

    // The order of creation is also the focus order: the line edit comes before the button, and
    // the focus test relies on it.
    TImage *image = new TImage(this);
    QLineEdit *first = new QLineEdit(this);
    QPushButton *button = new QPushButton(this);
    std::vector<QObject *> calls;
    int closes = 0;
    bool failClose = false;
    TCloseAction action = TCloseAction::caHide;
};

class FormTest : public ::testing::Test {
protected:
    testing::ErrorBoxes errors_;
};

TEST_F(FormTest, EventsReachTheHandlersTheLayoutNames)
{
    TTestForm form;
    QTest::mouseClick(form.button, Qt::LeftButton);
    QTest::mouseDClick(form.image, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(form.calls, (std::vector<QObject *>{form.button, form.image}));
}

TEST_F(FormTest, AHandlerNameWithoutAMethodFailsTheLayout)
{
    EXPECT_THROW(TTestForm("Button9Click"), Exception);
}

TEST_F(FormTest, IsFixedInSizeCentredWhenFirstShownAndFocusesTheFirstControl)
{
    TTestForm form;
    form.show();
    testing::ActivateWindow(&form);
    EXPECT_EQ(form.size(), QSize(300, 200));
    // The distance is the sum of the horizontal and vertical offsets, so four pixels cover both
    // directions together.
    const QPoint offCentre = form.geometry().center() - form.screen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 4) << "centred up to the frame's border and rounding";
    EXPECT_TRUE(form.first->hasFocus());
}

// The border is fixed, but the frame has a system menu, a minimize and a maximize button; maximized, the window
// grows and its controls stay where they are, and restored it has its own size again.
TEST_F(FormTest, HasAFixedFrameThatMaximizesWithTheControlsInPlace)
{
    TTestForm form;
    const Qt::WindowFlags flags = form.windowFlags();
    for (const Qt::WindowType hint : {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                      Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint}) {
        EXPECT_TRUE(flags.testFlag(hint)) << hint;
    }
    EXPECT_EQ(form.minimumSize(), QSize(300, 200)) << "never smaller than its layout";
    const QRect button = form.button->geometry();
    form.show();
    form.showMaximized();
    QCoreApplication::processEvents();  // The platform reports the new geometry as an event.
    EXPECT_TRUE(form.isMaximized());
    EXPECT_GT(form.width(), 300) << "a window manager may maximize it";
    EXPECT_EQ(form.button->geometry(), button);
    form.showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.size(), QSize(300, 200));
}

TEST_F(FormTest, AnErrorInOnCloseKeepsTheWindowOpenAndClosingAgainRepeats)
{
    TTestForm form;
    form.show();
    form.failClose = true;
    // The exception does not leave close(): it ends in an error box, and the window stays open.
    // The next two attempts take caNone, which refuses without an error, and caHide, which closes,
    // so the handler runs three times.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(errors_.messages(), (std::vector<std::string>{"Failed to set data for 'Texture'"}));

    form.failClose = false;
    form.action = TCloseAction::caNone;
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());

    form.action = TCloseAction::caHide;
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.closes, 3);
}

}  // namespace
}  // namespace hoarvale::platform

#include "form_test.moc"
