/*
 * Drives a TNumEdit and its associated TUpDown in a shown window with simulated clicks, key
 * presses and a paste. SetUp builds the pair and gives the field the focus; the tests then compare
 * the field's text, its Number and the spinner's Position, which can disagree while a number is
 * being typed. Expected values come from the season's row, except where the typed number fits the
 * range of both rows.
 */
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QToolButton>
#include <string>

#include <gtest/gtest.h>

#include "controls/numedit.h"
#include "platform/gui/updown.h"
#include "support/gui/focus_window.h"
#include "support/gui/key_input.h"
#include "support/named_rows.h"

namespace hoarvale::controls {
namespace {

using hoarvale::testing::FocusWindow;
using hoarvale::testing::Type;
using platform::TUpDown;
using testing::PrintTo;

// One season's field and spinner as the main window's layout describes them.
struct SeasonField {
    const char *name;
    int top;
    double number;
    double max;
    int spinnerMax;
    int position;
};

// Builds the pair as the window's stored layout does: the field's properties by name in the order Number, Max, Min,
// then the spinner associated with it.
class SeasonFieldTest : public ::testing::TestWithParam<SeasonField> {
protected:
    void SetUp() override
    {
        const SeasonField &f = GetParam();
        field_ = new TNumEdit(window_.widget());
        field_->setObjectName(f.name);
        field_->setGeometry(136, f.top, 65, 21);
        field_->setProperty("Number", f.number);
        field_->setProperty("Max", f.max);
        field_->setProperty("Min", -1000.0);
        spinner_ = new TUpDown(window_.widget());
        spinner_->setGeometry(201, f.top, 15, 21);
        // The variant is made with the base-class pointer type, so it carries a TCustomEdit
        // pointer rather than a TNumEdit one.
        spinner_->setProperty("Associate", QVariant::fromValue<platform::TCustomEdit *>(field_));
        spinner_->setProperty("Min", 0);
        spinner_->setProperty("Max", f.spinnerMax);
        spinner_->setProperty("Position", f.position);
        spinner_->setProperty("Wrap", false);
        window_.Show();
        // A failed assertion here keeps the test body from running, so no test sends keys to a
        // field without the focus.
        ASSERT_TRUE(window_.Focus(field_));
    }

    void ClickUp() { QTest::mouseClick(spinner_->findChild<QToolButton *>("up"), Qt::LeftButton); }
    // The cast drops any fraction, which is harmless for the whole numbers in the rows: 255.0
    // gives "255".
    std::string Shown(double value) const { return std::to_string(static_cast<int>(value)); }

    FocusWindow window_;
    TNumEdit *field_ = nullptr;
    TUpDown *spinner_ = nullptr;
};

TEST_P(SeasonFieldTest, StartsWithItsStoredNumberBesideItsSpinner)
{
    EXPECT_EQ(field_->Text(), Shown(GetParam().number));
    EXPECT_EQ(field_->Number(), GetParam().number);
    EXPECT_EQ(field_->Max(), GetParam().max);
    EXPECT_EQ(field_->Min(), -1000.0);
    EXPECT_EQ(spinner_->geometry(), QRect(201, GetParam().top, 15, 21));
}

TEST_P(SeasonFieldTest, StepsUpByOneAndStopsAtTheSpinnersMax)
{
    ClickUp();
    EXPECT_EQ(field_->Text(), Shown(GetParam().position + 1));
    // The count exceeds the longest way to go, 149 steps from 106 to 255, so the remaining presses
    // show that the value stays at the limit and does not wrap.
    for (int i = 0; i < 300; ++i)
        QTest::keyClick(field_, Qt::Key_Up);
    EXPECT_EQ(field_->Text(), Shown(GetParam().spinnerMax));
    EXPECT_EQ(field_->Number(), GetParam().spinnerMax);
    EXPECT_TRUE(field_->hasFocus());
}

TEST_P(SeasonFieldTest, AStepAfterTypingStartsFromTheTypedNumber)
{
    field_->selectAll();
    Type(field_, "7");
    // The key goes to the field, not the spinner. The step starts from the typed 7 rather than
    // from the stored position, and the spinner takes over the result.
    QTest::keyClick(field_, Qt::Key_Down);

    EXPECT_EQ(field_->Text(), "6");
    EXPECT_EQ(spinner_->Position(), 6);
}

TEST_P(SeasonFieldTest, TypedNumberAboveMaxReadsAsTypedUntilTheFocusLeaves)
{
    field_->selectAll();
    Type(field_, "300");
    EXPECT_EQ(field_->Number(), 300.0);

    // The tab moves the focus away, and that is when 300 is cut to the row's max, 255 or 25.
    Type(field_, "\t");

    EXPECT_EQ(field_->Text(), Shown(GetParam().max));
    EXPECT_EQ(field_->Number(), GetParam().max);
}

TEST_P(SeasonFieldTest, AStepFromTypedTextOutOfRangeStartsFromThePosition)
{
    field_->selectAll();
    Type(field_, "300");
    ClickUp();

    // 300 lies beyond the spinner's range in both rows, so the step counts from the position kept
    // before: 105 gives 106 and 10 gives 11.
    EXPECT_EQ(field_->Text(), Shown(GetParam().position + 1));
}

TEST_P(SeasonFieldTest, PastedTextCountsByItsLeadingNumber)
{
    QApplication::clipboard()->setText("12abc");
    field_->selectAll();
    field_->paste();
    EXPECT_EQ(field_->Number(), 12.0);

    ASSERT_TRUE(window_.Focus(window_.other()));

    EXPECT_EQ(field_->Text(), "12");
}

TEST_P(SeasonFieldTest, StoredSettingsWrittenAsNumbersAreClampedAndRounded)
{
    // Half below the limit rounds up to it: 254.5 becomes 255 and 24.5 becomes 25.
    field_->setNumber(GetParam().max - 0.5);
    EXPECT_EQ(field_->Text(), Shown(GetParam().max));
    field_->setNumber(300);
    EXPECT_EQ(field_->Text(), Shown(GetParam().max));
    field_->setNumber(-5);
    EXPECT_EQ(field_->Text(), "-5");
    // Setting the number from code leaves the spinner's position alone, even for -5, which the
    // field's Min allows and the spinner's Min of 0 does not.
    EXPECT_EQ(spinner_->Position(), GetParam().position);
}

TEST_P(SeasonFieldTest, NoMinusCanBeTyped)
{
    field_->selectAll();
    Type(field_, "-3");

    EXPECT_EQ(field_->Text(), "3");
}

// A new row needs number equal to position, since one test reads the first and another counts a
// step from the second. Its max must lie between 12 and 300 for the typed and pasted numbers to
// work.
INSTANTIATE_TEST_SUITE_P(Seasons, SeasonFieldTest,
                         ::testing::Values(SeasonField{"NumEdit1", 296, 105, 255, 255, 105},
                                           SeasonField{"NumEdit2", 328, 10, 25, 25, 10}),
                         testing::RowName());

}  // namespace
}  // namespace hoarvale::controls
