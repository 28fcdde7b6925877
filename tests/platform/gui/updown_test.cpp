/*
 * Checks a spinner coupled to an edit field: where it sits, how it steps, and which way values
 * pass between the two. The fixture builds both in a real window and the tests drive them with
 * mouse clicks and key presses. The spinner writes its position into the field when it is attached
 * and on each step. Typing does not move the spinner; the field's text is only read at the next
 * step, and then only counts if it is a whole number in range.
 */
#include "platform/gui/updown.h"

#include <QTest>
#include <QToolButton>
#include <string>

#include <gtest/gtest.h>

#include "platform/gui/custom_edit.h"
#include "support/gui/focus_window.h"
#include "support/gui/key_input.h"
#include "support/named_rows.h"

namespace hoarvale::platform {
namespace {

using hoarvale::testing::FocusWindow;
using hoarvale::testing::Type;
using testing::PrintTo;

// A field at 136, 296 with its spinner over 0..255 at 105, as the winter threshold has them.
class UpDownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The position is set before the field is attached, so attaching is what puts 105 into the
        // field. Both widgets get the window's widget as parent, and the pointers here do not own
        // them.
        field_ = new TCustomEdit(window_.widget());
        field_->setObjectName("NumEdit1");
        field_->setGeometry(136, 296, 65, 21);
        spinner_ = new TUpDown(window_.widget());
        spinner_->setMin(0);
        spinner_->setMax(255);
        spinner_->setPosition(105);
        spinner_->setAssociate(field_);
        window_.Show();
    }

    // The arrows are child buttons found by object name, "up" or "down"; another name would give a
    // null button.
    void Click(const char *arrow) { QTest::mouseClick(spinner_->findChild<QToolButton *>(arrow), Qt::LeftButton); }

    FocusWindow window_;
    TCustomEdit *field_ = nullptr;
    TUpDown *spinner_ = nullptr;
};

TEST_F(UpDownTest, AssociatingWritesThePositionAndAttachesAtTheRightEdge)
{
    EXPECT_EQ(field_->Text(), "105");
    // The left edge is the field's 136 plus its width of 65, so 201, and the height is the field's
    // own. After the move below it is 10 + 65 = 75, so the spinner follows its field.
    EXPECT_EQ(spinner_->geometry(), QRect(201, 296, 15, 21));

    field_->move(10, 20);
    EXPECT_EQ(spinner_->pos(), QPoint(75, 20));
}

// A stored layout may name the field before the field is made: the name is resolved once the layout is loaded, as
// the other controls resolve theirs.
TEST_F(UpDownTest, AssociatingByNameFindsTheFieldOnceTheLayoutIsLoaded)
{
    auto *second = new TUpDown(window_.widget());
    second->show();
    second->setPosition(7);
    second->setAssociate(QStringLiteral("NumEdit2"));
    auto *later = new TCustomEdit(window_.widget());
    later->setObjectName("NumEdit2");
    later->show();
    EXPECT_EQ(second->Associate(), nullptr) << "nothing is attached before the layout is loaded";

    second->Loaded();
    EXPECT_EQ(second->Associate(), later);
    EXPECT_EQ(later->Text(), "7");
}

TEST_F(UpDownTest, ArrowsAndArrowKeysStepByOneWithoutTakingTheFocus)
{
    ASSERT_TRUE(window_.Focus(field_));
    Click("up");
    EXPECT_EQ(field_->Text(), "106");
    Click("down");
    Click("down");
    EXPECT_EQ(field_->Text(), "104");
    // The keys are sent to the field, yet the spinner steps: 104 to 105 and back.
    QTest::keyClick(field_, Qt::Key_Up);
    EXPECT_EQ(field_->Text(), "105");
    QTest::keyClick(field_, Qt::Key_Down);
    EXPECT_EQ(field_->Text(), "104");
    EXPECT_EQ(spinner_->Position(), 104);
    EXPECT_TRUE(field_->hasFocus());
}

// One key press from a start position at or next to a limit. Without wrap, 255 stays 255 on Up;
// with wrap it goes to 0, and 0 goes to 255 on Down.
struct BoundCase {
    const char *name;
    bool wrap;
    int start;
    Qt::Key key;
    int position;
};

class UpDownBoundTest : public UpDownTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(UpDownBoundTest, StopsOrWrapsAtTheLimits)
{
    const BoundCase &c = GetParam();
    spinner_->setWrap(c.wrap);
    spinner_->setPosition(c.start);

    QTest::keyClick(field_, c.key);

    EXPECT_EQ(spinner_->Position(), c.position);
    EXPECT_EQ(field_->Text(), std::to_string(c.position));
}

INSTANTIATE_TEST_SUITE_P(Limits, UpDownBoundTest,
                         ::testing::Values(BoundCase{"stops_at_max", false, 255, Qt::Key_Up, 255},
                                           BoundCase{"reaches_max", false, 254, Qt::Key_Up, 255},
                                           BoundCase{"stops_at_min", false, 0, Qt::Key_Down, 0},
                                           BoundCase{"wraps_past_max", true, 255, Qt::Key_Up, 0},
                                           BoundCase{"wraps_past_min", true, 0, Qt::Key_Down, 255}),
                         testing::RowName());

// The text put in the field and the position after one click up. "7" is in range, so the step
// starts there and gives 8; "300" is not, so it starts from the spinner's own 105 and gives 106.
struct StartCase {
    const char *name;
    std::string shown;
    int position;
};

class UpDownStartTest : public UpDownTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(UpDownStartTest, StepsFromAWholeNumberInRangeShownInTheField)
{
    field_->SetText(GetParam().shown);

    Click("up");

    EXPECT_EQ(spinner_->Position(), GetParam().position);
    EXPECT_EQ(field_->Text(), std::to_string(GetParam().position));
}

INSTANTIATE_TEST_SUITE_P(FieldTexts, UpDownStartTest,
                         ::testing::Values(StartCase{"whole_number_in_range", "7", 8},
                                           StartCase{"top_of_range", "255", 255}, StartCase{"above_range", "300", 106},
                                           StartCase{"below_range", "-4", 106}, StartCase{"fraction", "7.5", 106},
                                           StartCase{"trailing_letters", "12abc", 106}, StartCase{"empty", "", 106}),
                         testing::RowName());

TEST_F(UpDownTest, NothingFlowsFromTheFieldToTheSpinner)
{
    // Three Backspaces remove the three characters of "105" before 42 is typed.
    Type(field_, "\b\b\b42");

    EXPECT_EQ(field_->Text(), "42");
    EXPECT_EQ(spinner_->Position(), 105);
}

TEST_F(UpDownTest, OutlivesItsField)
{
    // Deleting the field early also takes it out of its Qt parent, so the window does not delete
    // it again.
    delete field_;
    Click("up");

    EXPECT_EQ(spinner_->Associate(), nullptr);
    EXPECT_EQ(spinner_->Position(), 106);
}

TEST_F(UpDownTest, PropertiesCanBeSetByName)
{
    auto *second = new TUpDown(window_.widget());
    // For a QObject, setProperty returns true only for a declared property that accepts the value;
    // an unknown name would become a dynamic property and return false. Associate comes last, so
    // the field receives 10.
    EXPECT_TRUE(second->setProperty("Min", 0));
    EXPECT_TRUE(second->setProperty("Max", 25));
    EXPECT_TRUE(second->setProperty("Position", 10));
    EXPECT_TRUE(second->setProperty("Wrap", false));
    EXPECT_TRUE(second->setProperty("Associate", QVariant::fromValue(field_)));

    EXPECT_EQ(field_->Text(), "10");
    EXPECT_EQ(second->property("Associate").value<TCustomEdit *>(), field_);
    EXPECT_EQ(second->property("Max").toInt(), 25);
}

}  // namespace
}  // namespace hoarvale::platform
