/*
 * Drives TCustomEdit with key, input-method, drag, mouse and focus events and checks the text it
 * ends up with, the characters its filter saw and the handlers it fired. The first suites use
 * RecordingEdit, whose KeyPress override notes a character's code and then passes, changes or
 * drops it, so they compare both Text() and the recorded codes. The later tests use a fixture that
 * logs handler calls in one list, which makes their order across kinds of event visible. The edits
 * are created with new but belong to their parent window, which deletes them when it goes out of
 * scope.
 */
#include "platform/gui/custom_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/exceptions.h"
#include "platform/gui/application.h"
#include "support/expected_texts.h"
#include "support/gui/active_window.h"
#include "support/gui/error_boxes.h"
#include "support/gui/focus_window.h"
#include "support/gui/key_input.h"
#include "support/named_rows.h"

namespace hoarvale::platform {
namespace {

using hoarvale::testing::Commit;
using hoarvale::testing::FocusWindow;
using hoarvale::testing::Type;
using testing::PrintTo;

// A filter that records every code it is offered, discards 'x', turns 'a' into 'A' and '!' into a Tab.
class RecordingEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;

    // Holds the codes as they were offered, before KeyPress changes them, so a discarded 'x' is
    // still listed.
    std::vector<int> offered;

protected:
    // The reference is also the filter's answer: leaving it alone lets the character through, 0
    // drops it, and another value arrives in its place.
    void KeyPress(char &key) override
    {
        // The cast makes the recorded code the same whether plain char is signed or not: byte 0xE9
        // is 233, which becomes 233 - 256 = -23. Recording has to come before the branches below,
        // which overwrite key.
        offered.push_back(static_cast<signed char>(key));
        if (key == 'x')
            key = 0;
        else if (key == 'a')
            key = 'A';
        else if (key == '!')
            key = '\t';
    }
};

// The keys field uses the notation of Type, where some control characters stand for special keys.
// The offered field lists the codes before the filter's changes, so it can be longer than the text
// that arrives.
struct KeyPressCase {
    const char *name;
    std::string initial;
    std::string keys;
    std::string text;
    std::vector<int> offered;
};

class KeyPressTest : public ::testing::TestWithParam<KeyPressCase> {};

TEST_P(KeyPressTest, OffersEachCharacterBeforeTheFieldReceivesIt)
{
    const KeyPressCase &c = GetParam();
    // The Control+V row pastes this text. It is set for every row, so that row does not depend on
    // what the clipboard held before.
    QApplication::clipboard()->setText("77");
    QWidget window;
    auto *edit = new RecordingEdit(&window);
    edit->SetText(c.initial);

    Type(edit, c.keys);

    EXPECT_EQ(edit->Text(), c.text);
    EXPECT_EQ(edit->offered, c.offered);
}

// In "1!2" the filter turns '!' into a Tab; the text becomes "12", so the Tab is neither inserted
// nor allowed to stop the next character. Return and line feed likewise reach the filter but add
// nothing. The Home row splits its literal because a hex escape takes every hex digit that
// follows: "\x01d" would be the single character 0x1D.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyPressTest,
    ::testing::Values(KeyPressCase{"unchanged_characters_arrive", "", "bc", "bc", {'b', 'c'}},
                      KeyPressCase{"zero_discards", "", "bxc", "bc", {'b', 'x', 'c'}},
                      KeyPressCase{"a_changed_character_arrives_instead", "", "abc", "Abc", {'a', 'b', 'c'}},
                      KeyPressCase{"a_tab_in_its_place_inserts_nothing", "", "1!2", "12", {'1', '!', '2'}},
                      KeyPressCase{"backspace_is_offered_and_deletes", "ab", "\b", "a", {8}},
                      KeyPressCase{"return_is_offered_and_inserts_nothing", "5", "\r", "5", {13}},
                      KeyPressCase{"line_feed_is_offered", "5", "\n", "5", {10}},
                      KeyPressCase{"home_moves_the_caret_unoffered",
                                   "bc",
                                   "\x01"
                                   "d",
                                   "dbc",
                                   {'d'}},
                      KeyPressCase{"latin1_character_as_signed_code", "", "\xE9", "\xE9", {-23}},
                      KeyPressCase{"control_v_is_offered_then_pastes", "", "\x16", "77", {22}}),
    testing::RowName());

// An empty offered list is an expectation of its own: the key must not reach the filter at all,
// even if it edits the text as Delete does.
struct ChordCase {
    const char *name;
    std::string initial;
    int caret;  // -1: at the end.
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::string text;
    std::vector<int> offered;
};

class ChordTest : public ::testing::TestWithParam<ChordCase> {};

// Whatever keys are held, a key that types text offers it to the filter, and erasing keys either offer the
// Backspace they stand for or the DEL of a word erase.
TEST_P(ChordTest, OffersWhatTheKeyTypesWhateverIsHeld)
{
    const ChordCase &c = GetParam();
    QWidget window;
    auto *edit = new RecordingEdit(&window);
    edit->SetText(c.initial);
    // A negative caret keeps the position that SetText left. The Delete rows need 0 instead,
    // because Delete erases what follows the caret and would find nothing at the end.
    if (c.caret >= 0)
        edit->setCursorPosition(c.caret);

    QTest::keyClick(edit, c.key, c.modifiers);

    EXPECT_EQ(edit->Text(), c.text);
    EXPECT_EQ(edit->offered, c.offered);
}

// Alt+A shows that a chord takes the same path as plain typing: 'a' is offered, the filter makes
// it 'A' and "5" becomes "5A". A word erase offers 127 once for the whole word, where a single
// Backspace offers 8. From "12 34", Control+Backspace at the end leaves "12 ", while
// Control+Delete at 0 takes the blank along and leaves "34".
INSTANTIATE_TEST_SUITE_P(
    Chords, ChordTest,
    ::testing::Values(
        ChordCase{"alt_letter", "5", -1, Qt::Key_B, Qt::AltModifier, "5b", {'b'}},
        ChordCase{"alt_letter_as_the_filter_changed_it", "5", -1, Qt::Key_A, Qt::AltModifier, "5A", {'a'}},
        ChordCase{"alt_letter_discarded", "5", -1, Qt::Key_X, Qt::AltModifier, "5", {'x'}},
        ChordCase{"meta_letter_discarded", "5", -1, Qt::Key_X, Qt::MetaModifier, "5", {'x'}},
        ChordCase{
            "altgr_as_control_alt_discarded", "5", -1, Qt::Key_X, Qt::ControlModifier | Qt::AltModifier, "5", {'x'}},
        ChordCase{"control_keypad_digit_types_nothing",
                  "5",
                  -1,
                  Qt::Key_7,
                  Qt::ControlModifier | Qt::KeypadModifier,
                  "5",
                  {}},
        ChordCase{"control_h_is_a_backspace", "ab", -1, Qt::Key_H, Qt::ControlModifier, "a", {8}},
        ChordCase{"shift_backspace_is_a_backspace", "ab", -1, Qt::Key_Backspace, Qt::ShiftModifier, "a", {8}},
        ChordCase{"control_backspace_offers_del_then_erases_a_word",
                  "12 34",
                  -1,
                  Qt::Key_Backspace,
                  Qt::ControlModifier,
                  "12 ",
                  {127}},
        ChordCase{"control_delete_offers_del_then_erases_a_word",
                  "12 34",
                  0,
                  Qt::Key_Delete,
                  Qt::ControlModifier,
                  "34",
                  {127}},
        ChordCase{"delete_is_no_character", "12", 0, Qt::Key_Delete, Qt::NoModifier, "2", {}}),
    testing::RowName());

// The replacement start is relative to the caret, as in Qt's input-method events, so -1 with
// length 1 names the character just before it.
struct CommitCase {
    const char *name;
    std::string initial;
    QString commit;
    int replacementStart;
    int replacementLength;
    std::string text;
    std::vector<int> offered;
};

class CommitTest : public ::testing::TestWithParam<CommitCase> {};

TEST_P(CommitTest, OffersEachCommittedCharacter)
{
    const CommitCase &c = GetParam();
    QWidget window;
    auto *edit = new RecordingEdit(&window);
    edit->SetText(c.initial);

    // The second argument is the text being committed and the third the composition still in
    // progress, which stays empty in these rows.
    Commit(edit, c.commit, {}, c.replacementStart, c.replacementLength);

    EXPECT_EQ(edit->Text(), c.text);
    EXPECT_EQ(edit->offered, c.offered);
}

// "xab!c" after "5" runs through the filter one character at a time: 'x' is dropped, 'a' becomes
// 'A', 'b' passes, '!' becomes a Tab that inserts nothing, and 'c' passes, giving "5Abc". In the
// replacement rows the '2' of "12" goes before the filter has its say, so a discarded 'x' still
// leaves "1". The euro sign has no Latin-1 code and is offered as '?'.
INSTANTIATE_TEST_SUITE_P(
    Commits, CommitTest,
    ::testing::Values(CommitCase{"characters_in_turn", "5", "xab!c", 0, 0, "5Abc", {'x', 'a', 'b', '!', 'c'}},
                      CommitCase{"latin1_as_signed_code", "", QString::fromUtf8("\u00e9"), 0, 0, "\xE9", {-23}},
                      CommitCase{"beyond_latin1_as_question_mark", "", QString::fromUtf8("\u20ac"), 0, 0, "?", {'?'}},
                      CommitCase{"replaced_text_removed_first", "12", "b", -1, 1, "1b", {'b'}},
                      CommitCase{"replacement_kept_when_all_discarded", "12", "x", -1, 1, "1", {'x'}}),
    testing::RowName());

// The first event carries a composition alone, so neither the text nor the filter may notice it.
// The second commits "xb" and starts a new composition "c" in the same event, and only the
// committed part may be filtered.
TEST(CustomEditInputMethod, CompositionIsNoTextUntilCommitted)
{
    QWidget window;
    auto *edit = new RecordingEdit(&window);
    edit->SetText("1");

    Commit(edit, {}, "x");
    EXPECT_EQ(edit->Text(), "1");
    EXPECT_TRUE(edit->offered.empty());

    Commit(edit, "xb", "c");
    EXPECT_EQ(edit->Text(), "1b");
    EXPECT_EQ(edit->offered, (std::vector<int>{'x', 'b'}));
    // The caret stands after "1b", at 2: the discarded 'x' takes no place, and the composing 'c'
    // is not counted as text.
    EXPECT_EQ(edit->inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
}

TEST(CustomEditDrop, DroppedTextIsRefused)
{
    QWidget window;
    auto *edit = new RecordingEdit(&window);
    edit->SetText("5");
    QMimeData data;
    data.setText("7x");

    // The events go straight to the edit and offer plain text with both copy and move, so a
    // refusal cannot come from an unsuitable action or format.
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);

    EXPECT_FALSE(edit->acceptDrops());
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(edit->Text(), "5");
    EXPECT_TRUE(edit->offered.empty());
}

// A negative length selects backwards from start, leaving the caret at the lower end.
struct SelectionCase {
    const char *name;
    int start;
    int length;  // 0: the caret stands at start.
    int selStart;
    int selLength;
};

class SelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(SelectionTest, ReportsCaretOrSelection)
{
    const SelectionCase &c = GetParam();
    QWidget window;
    auto *edit = new TCustomEdit(&window);
    edit->SetText("12345");
    if (c.length == 0)
        edit->setCursorPosition(c.start);
    else
        edit->setSelection(c.start, c.length);

    EXPECT_EQ(edit->SelStart(), c.selStart);
    EXPECT_EQ(edit->SelLength(), c.selLength);
}

// The backward row starts at 4 and runs -3, so it covers positions 1 to 4 and must read as start
// 1, length 3, just as if it had been selected forwards.
INSTANTIATE_TEST_SUITE_P(Selections, SelectionTest,
                         ::testing::Values(SelectionCase{"caret_at_start", 0, 0, 0, 0},
                                           SelectionCase{"caret_inside", 3, 0, 3, 0},
                                           SelectionCase{"forward_selection", 1, 2, 1, 2},
                                           SelectionCase{"backward_selection", 4, -3, 1, 3}),
                         testing::RowName());

// Text() and SetText use one byte per character, while Qt's text() is Unicode. The byte 0xE9 must
// therefore become one 'é' and come back as the same byte, not as the two bytes of its UTF-8 form.
TEST(CustomEditText, IsLatin1BothWays)
{
    QWidget window;
    auto *edit = new TCustomEdit(&window);
    edit->SetText("\xE9t\xE9");

    EXPECT_EQ(edit->text(), QString::fromUtf8("été"));
    EXPECT_EQ(edit->Text(), "\xE9t\xE9");
}

class CustomEditEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit_ = new TCustomEdit(window_.widget());
        // The handlers are attached before the window is shown, so an event fired by showing it
        // would also land in the list and break the exact comparisons in the tests.
        edit_->OnEnter = [this](QObject *sender) { Record("enter", sender); };
        edit_->OnExit = [this](QObject *sender) { Record("exit", sender); };
        edit_->OnChange = [this](QObject *sender) { Record("change", sender); };
        edit_->OnClick = [this](QObject *sender) { Record("click", sender); };
        window_.Show();
    }

    // Checks the sender on every event, so the tests need to compare only names and their order.
    void Record(const std::string &event, QObject *sender)
    {
        events_.push_back(event);
        EXPECT_EQ(sender, edit_);
    }

    // Declared first and so destroyed last: it outlives the window and the edit inside it.
    testing::ErrorBoxes errors_;
    FocusWindow window_;
    TCustomEdit *edit_ = nullptr;
    std::vector<std::string> events_;
};

// The Tab is typed into the edit and moves the focus on to the other field, which gives the first
// exit. The two direct focus changes give the second enter and exit.
TEST_F(CustomEditEventsTest, FocusMovesWithinTheWindowFireEnterAndExit)
{
    ASSERT_TRUE(window_.Focus(edit_));
    Type(edit_, "\t");
    ASSERT_TRUE(window_.other()->hasFocus());
    ASSERT_TRUE(window_.Focus(edit_));
    ASSERT_TRUE(window_.Focus(window_.other()));

    EXPECT_EQ(events_, (std::vector<std::string>{"enter", "exit", "enter", "exit"}));
}

// Losing the focus because the whole window is deactivated must fire no exit, and getting it back
// must fire no second enter.
TEST_F(CustomEditEventsTest, SwitchingWindowsKeepsTheFieldCurrent)
{
    ASSERT_TRUE(window_.Focus(edit_));
    testing::ActivateWindow(nullptr);
    ASSERT_FALSE(edit_->hasFocus());
    testing::ActivateWindow(window_.widget());

    EXPECT_TRUE(edit_->hasFocus());
    EXPECT_EQ(events_, (std::vector<std::string>{"enter"}));
}

// Typing sends key events directly to the edit, so the first change comes without an enter.
// Replacing "1" with "25" counts as one change, and the click gives the edit the focus before its
// own handler runs.
TEST_F(CustomEditEventsTest, ChangeFiresForTypingAndWrittenTextAndAClickEntersThenClicks)
{
    Type(edit_, "1");
    edit_->SetText("25");
    QTest::mouseClick(edit_, Qt::LeftButton);

    EXPECT_EQ(events_, (std::vector<std::string>{"change", "change", "enter", "click"}));
}

// Qt does not support exceptions thrown through its event loop, so the edit has to catch them.
// Typing, clicking and leaving make each failing handler throw once, hence three messages; the
// text stays "7" because a failing OnChange does not undo the typing.
TEST_F(CustomEditEventsTest, ErrorsInHandlersReachTheApplicationNotTheEventLoop)
{
    const auto fail = [](QObject *) { throw EFOpenError(testing::CannotOpenFile("tempw.bmp")); };
    edit_->OnChange = fail;
    edit_->OnExit = fail;
    edit_->OnClick = fail;

    Type(edit_, "7");
    QTest::mouseClick(edit_, Qt::LeftButton);
    ASSERT_TRUE(window_.Focus(edit_));
    ASSERT_TRUE(window_.Focus(window_.other()));

    EXPECT_EQ(errors_.messages(), std::vector<std::string>(3, testing::CannotOpenFile("tempw.bmp")));
    EXPECT_EQ(edit_->Text(), "7");
}

// The filter throws a standard exception rather than one of the platform's own, and its text must
// still reach the error box. The character is dropped because the filter gave no answer for it.
TEST_F(CustomEditEventsTest, AnErrorInTheKeyFilterDropsTheKey)
{
    class FailingEdit : public TCustomEdit {
    public:
        using TCustomEdit::TCustomEdit;

    protected:
        void KeyPress(char &) override { throw std::runtime_error("filter failed"); }
    };
    auto *failing = new FailingEdit(window_.widget());
    // Qt does not show a child added to a window that is already visible, so it needs its own
    // call.
    failing->show();

    Type(failing, "4");

    EXPECT_EQ(errors_.messages(), std::vector<std::string>{"filter failed"});
    EXPECT_EQ(failing->Text(), "");
}

}  // namespace
}  // namespace hoarvale::platform
