/*
 * Pins down the behaviour of a Qt number field that keeps a held number apart from the text it
 * shows. Writing the number or a limit adjusts the held number and rewrites the text, while
 * reading the number takes it from the text and leaves the text alone. Typed keys and committed
 * text pass a character filter, but pasted text does not, so out-of-range or malformed text can
 * stand until validation. Validation runs on Enter or when the focus leaves, and clamps the number
 * to the limits. The table tests cover writes, validation and filtering on fields that are not
 * shown; the focus tests use a real window.
 */
#include "controls/numedit.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/gui/focus_window.h"
#include "support/gui/key_input.h"
#include "support/named_rows.h"

namespace hoarvale::controls {
namespace {

using hoarvale::testing::Commit;
using hoarvale::testing::FocusWindow;
using hoarvale::testing::Type;
using testing::PrintTo;

TEST(NumEditConstruction, StartsEmptyWithDefaultLimitsAndFlags)
{
    QWidget window;
    // The window is the Qt parent and deletes the field, so the test does not.
    auto *field = new TNumEdit(&window);

    EXPECT_EQ(field->Text(), "");
    EXPECT_EQ(field->Number(), 0.0);
    // Checked a second time because the read in between must not put the "0" it returned into the
    // field.
    EXPECT_EQ(field->Text(), "");
    EXPECT_EQ(field->Max(), 1000.0);
    EXPECT_EQ(field->Min(), -1000.0);
    EXPECT_FALSE(field->AllowDecimal());
    EXPECT_FALSE(field->AllowMinus());
    EXPECT_EQ(field->KeyPressed(), 0);
}

// One row: the calls to make and the state they must leave. The limits are expected results, not
// inputs; their defaults are those of a new field, so a row names a limit only when its calls
// change it.
struct WriteCase {
    const char *name;
    std::function<void(TNumEdit &)> writes;
    std::string text;
    double max = 1000.0;
    double min = -1000.0;
};

class NumEditWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(NumEditWriteTest, ClampsRoundsAndRewritesTheText)
{
    QWidget window;
    auto *field = new TNumEdit(&window);

    GetParam().writes(*field);

    EXPECT_EQ(field->Text(), GetParam().text);
    EXPECT_EQ(field->Max(), GetParam().max);
    EXPECT_EQ(field->Min(), GetParam().min);
}

// Writes a whole-number field limited to 255 like the winter threshold.
std::function<void(TNumEdit &)> Winter(double number)
{
    // The number is captured by value, since the function runs long after the call that built it
    // has returned.
    return [number](TNumEdit &f) {
        f.setMax(255);
        f.setNumber(number);
    };
}

// Rounding takes the nearest whole number and sends halves upwards, like the floor of the number
// plus 0.5: 254.5 gives 255, -2.5 gives -2 and -2.7 gives -3. Negative numbers pass although the
// minus is not allowed, because writing a number does not consult that flag.
INSTANTIATE_TEST_SUITE_P(
    Writes, NumEditWriteTest,
    ::testing::Values(WriteCase{"half_rounds_up", Winter(254.5), "255", 255},
                      WriteCase{"above_max_clamped", Winter(300), "255", 255},
                      // Stored numbers pass through here at every start, so a whole number must stay as it is.
                      WriteCase{"whole_negative_stays", Winter(-5), "-5", 255},
                      WriteCase{"fraction_below_half_down", Winter(2.4), "2", 255},
                      WriteCase{"negative_half_rounds_up", Winter(-2.5), "-2", 255},
                      WriteCase{"negative_fraction_rounds_down", Winter(-2.7), "-3", 255},
                      WriteCase{"small_negative_rounds_down", Winter(-0.7), "-1", 255},
                      WriteCase{"below_min_clamped", Winter(-2000), "-1000", 255},
                      WriteCase{"fractional_limit_passed",
                                [](TNumEdit &f) {
                                    // Clamping comes before rounding: 10.6 is within the limit, is
                                    // then rounded to 11, and so ends above the maximum.
                                    f.setMax(10.6);
                                    f.setNumber(10.6);
                                },
                                "11", 10.6},
                      WriteCase{"decimals_kept_when_allowed",
                                [](TNumEdit &f) {
                                    // Must come before the write, which would otherwise round
                                    // 254.5 to 255.
                                    f.setAllowDecimal(true);
                                    f.setNumber(254.5);
                                },
                                "254.5"},
                      WriteCase{"fifteen_significant_digits",
                                [](TNumEdit &f) {
                                    // One third has no finite decimal form, so the text shows
                                    // where the output is cut: after fifteen digits.
                                    f.setAllowDecimal(true);
                                    f.setNumber(1.0 / 3.0);
                                },
                                "0.333333333333333"},
                      WriteCase{"no_number_becomes_zero", [](TNumEdit &f) { f.setNumber(std::nan("")); }, "0"},
                      WriteCase{"beyond_32_bits_saturates",
                                [](TNumEdit &f) {
                                    // Raised far beyond 32 bits, or the default limit of 1000
                                    // would clamp the number first and hide the saturation.
                                    f.setMax(1e12);
                                    f.setNumber(5e9);
                                },
                                "2147483647", 1e12},
                      WriteCase{"max_equal_to_min_ignored_text_rewritten",
                                [](TNumEdit &f) {
                                    // The held number is 5 and the typed 77 is not read. The new
                                    // maximum equals the minimum of -1000 and is ignored, but the
                                    // text is still rewritten from the held number, so 77 is lost.
                                    f.setNumber(5);
                                    f.SetText("77");
                                    f.setMax(-1000);
                                },
                                "5"},
                      WriteCase{"min_equal_to_max_ignored_text_rewritten", [](TNumEdit &f) { f.setMin(1000); }, "0"},
                      WriteCase{"max_clamps_the_held_number",
                                [](TNumEdit &f) {
                                    // 200 is within the default limit of 1000, so it is the later
                                    // limit write that brings it down to 150.
                                    f.setNumber(200);
                                    f.setMax(150);
                                },
                                "150", 150},
                      WriteCase{"min_clamps_the_held_number",
                                [](TNumEdit &f) {
                                    f.setNumber(-500);
                                    f.setMin(-100);
                                },
                                "-100", 1000, -100},
                      WriteCase{"max_replaces_unread_typed_text",
                                [](TNumEdit &f) {
                                    // The typed 300 only becomes the held number when it is read.
                                    // Here the limit write comes first, finds 105 still held and
                                    // shows that.
                                    f.setNumber(105);
                                    f.SetText("300");
                                    f.setMax(255);
                                },
                                "105", 255},
                      WriteCase{"max_clamps_read_typed_text",
                                [](TNumEdit &f) {
                                    f.SetText("300");
                                    // The read matters for its effect: it makes 300 the held
                                    // number, which the limit write then clamps to 255. Without it
                                    // the 300 would be dropped, as in the row above.
                                    f.Number();
                                    f.setMax(255);
                                },
                                "255", 255},
                      WriteCase{"minus_off_makes_positive_past_max",
                                [](TNumEdit &f) {
                                    // Switching the minus off only changes the sign of the held
                                    // number. The limits are not applied again, so -300 becomes
                                    // 300 and stays above 255.
                                    f.setMax(255);
                                    f.SetText("-300");
                                    f.Number();
                                    f.setAllowMinus(false);
                                },
                                "300", 255},
                      WriteCase{"decimal_off_makes_whole",
                                [](TNumEdit &f) {
                                    f.setAllowDecimal(true);
                                    // Held as 2.5 while decimals are allowed; switching them off
                                    // rounds the half up to 3.
                                    f.setNumber(2.5);
                                    f.setAllowDecimal(false);
                                },
                                "3"},
                      WriteCase{"decimal_off_does_not_clamp",
                                [](TNumEdit &f) {
                                    // Above the default maximum of 1000. Switching decimals off
                                    // rounds the number read, 2000.4, to 2000 but does not clamp
                                    // it.
                                    f.SetText("2000.4");
                                    f.Number();
                                    f.setAllowDecimal(false);
                                },
                                "2000"},
                      WriteCase{"decimal_off_with_infinity_read_saturates",
                                [](TNumEdit &f) {
                                    // Too large for a double, so it reads as infinity. Making it
                                    // whole then gives the largest 32-bit integer.
                                    f.SetText("1e999");
                                    f.Number();
                                    f.setAllowDecimal(false);
                                },
                                "2147483647"}),
    testing::RowName());

// One row: the text as entered, the number it reads as before validation, and the text that
// validation leaves.
struct ValidateCase {
    const char *name;
    std::string text;
    double read;
    std::string validated;
};

class NumEditValidateTest : public ::testing::TestWithParam<ValidateCase> {};

TEST_P(NumEditValidateTest, ReadLeavesTheTextValidationClampsIt)
{
    const ValidateCase &c = GetParam();
    QWidget window;
    auto *field = new TNumEdit(&window);
    // The limit has to be set before the text, because writing a limit replaces the text with the
    // held number.
    field->setMax(255);
    field->SetText(c.text);

    EXPECT_EQ(field->Number(), c.read);
    EXPECT_EQ(field->Text(), c.text);
    // Calls the slot by name through Qt's meta-object system. Field and test share a thread, so
    // the call has finished when this returns. If the name does not resolve, the test stops here,
    // as the checks below would mean nothing.
    ASSERT_TRUE(QMetaObject::invokeMethod(field, "ValidateNumber", Q_ARG(QObject *, nullptr)));
    EXPECT_EQ(field->Text(), c.validated);
    EXPECT_EQ(field->Number(), std::stod(c.validated));
}

// Validation reads the number at the start of the text, so "12abc" gives 12 and text without one
// gives 0. It then applies only the limits, here -1000 and 255: -300 and 2.5 are kept although
// neither a minus nor decimals may be typed into this field.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumEditValidateTest,
    ::testing::Values(ValidateCase{"empty", "", 0, "0"}, ValidateCase{"above_max", "300", 300, "255"},
                      ValidateCase{"pasted_with_letters", "12abc", 12, "12"},
                      ValidateCase{"letters_only", "abc", 0, "0"}, ValidateCase{"below_min", "-2000", -2000, "-1000"},
                      ValidateCase{"negative_kept", "-300", -300, "-300"},
                      ValidateCase{"fraction_kept", "2.5", 2.5, "2.5"}, ValidateCase{"padded", " 007", 7, "7"}),
    testing::RowName());

// One row: the text and flags to start with, the keys to type and the expected result. The key
// code is that of the last character typed, whether or not the filter let it through.
struct KeyCase {
    const char *name;
    std::string initial;
    std::string keys;
    std::string text;
    int keyPressed;
    bool allowMinus = false;
    bool allowDecimal = false;
    int selStart = -1;  // -1: the caret at the end.
    int selLength = 0;
};

class NumEditKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(NumEditKeyTest, FiltersTypedCharacters)
{
    const KeyCase &c = GetParam();
    // Gives a paste something to insert: if the control-V row got past the filter, "99" would show
    // up in the field.
    QApplication::clipboard()->setText("99");
    QWidget window;
    auto *field = new TNumEdit(&window);
    field->setMax(255);
    field->setAllowMinus(c.allowMinus);
    field->setAllowDecimal(c.allowDecimal);
    // Set after the limit and the flags, since those writes put the held number into the field.
    field->SetText(c.initial);
    // A length of 0 selects nothing and only places the caret.
    if (c.selStart >= 0)
        field->setSelection(c.selStart, c.selLength);

    Type(field, c.keys);

    EXPECT_EQ(field->Text(), c.text);
    EXPECT_EQ(field->KeyPressed(), c.keyPressed);
}

// In front of a leading minus everything is refused, Enter's validation included, unless the minus
// itself is selected. The check for an existing point covers the selection too, so a point cannot
// replace text that contains one. After "300" and Enter the field shows 255, and the next 5 makes
// it 2555, as typing does not check the limits. Codes above 127 are kept as a signed char: E9 is
// 233, and 233 - 256 = -23.
INSTANTIATE_TEST_SUITE_P(
    Keys, NumEditKeyTest,
    ::testing::Values(KeyCase{"digits_pass", "", "123", "123", '3'},
                      KeyCase{"everything_else_discarded", "", "1a 2+b3,", "123", ','},
                      KeyCase{"backspace_passes", "123", "\b", "12", 8},
                      KeyCase{"minus_first_when_allowed", "", "-5", "-5", '5', true},
                      KeyCase{"minus_refused_when_not_allowed", "", "-5", "5", '5'},
                      KeyCase{"minus_refused_after_digits", "", "5-", "5", '-', true},
                      KeyCase{"minus_at_the_start_of_text", "12", "-", "-12", '-', true, false, 0},
                      KeyCase{"minus_replaces_selection_from_start", "12", "-", "-", '-', true, false, 0, 2},
                      KeyCase{"nothing_before_a_leading_minus", "-12", "3-\b", "-12", 8, true, false, 0},
                      KeyCase{"selected_leading_minus_replaced", "-12", "7", "712", '7', true, false, 0, 1},
                      KeyCase{"digits_after_a_leading_minus", "-12", "3", "-123", '3', true},
                      KeyCase{"point_refused_without_decimals", "", "1.5", "15", '5'},
                      KeyCase{"one_point_with_decimals", "", "1.5.2", "1.52", '2', false, true},
                      KeyCase{"point_first_with_decimals", "", ".5", ".5", '5', false, true},
                      KeyCase{"point_cannot_replace_a_selected_point", "1.5", ".", "1.5", '.', false, true, 0, 3},
                      KeyCase{"point_replaces_a_selection_without_one", "12", ".", ".", '.', false, true, 0, 2},
                      KeyCase{"enter_validates_and_inserts_nothing", "", "300\r5", "2555", '5'},
                      KeyCase{"line_feed_validates", "", "300\n", "255", 10},
                      KeyCase{"enter_on_empty_shows_zero", "", "\r", "0", 13},
                      KeyCase{"no_validation_before_a_leading_minus", "-2000", "\r", "-2000", 13, true, false, 0},
                      KeyCase{"control_v_discarded", "", "\x16", "", 22},
                      KeyCase{"character_above_127_as_signed_code", "", "\xE9", "", -23}),
    testing::RowName());

struct Chord {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// One row: chords pressed in order on the same field. The text shows their combined effect, the
// key code that of the last one that produced a character, or 0 if none did.
struct ChordCase {
    const char *name;
    std::string initial;
    std::vector<Chord> chords;
    std::string text;
    int keyPressed;
    int caret = -1;  // -1: at the end.
    bool allowMinus = false;
};

class NumEditChordTest : public ::testing::TestWithParam<ChordCase> {};

// A letter typed with Alt, Meta or AltGr held would make the field read 0, and a winter threshold of 0 turns every
// colour to snow: whatever is held, the filter decides.
TEST_P(NumEditChordTest, FiltersKeysTypedWithModifiers)
{
    const ChordCase &c = GetParam();
    // The Shift+Insert row pastes this: "5" becomes "599", above the limit and unfiltered.
    QApplication::clipboard()->setText("99");
    QWidget window;
    auto *field = new TNumEdit(&window);
    field->setMax(255);
    field->setAllowMinus(c.allowMinus);
    field->SetText(c.initial);
    if (c.caret >= 0)
        field->setCursorPosition(c.caret);

    for (const Chord &chord : c.chords)
        QTest::keyClick(field, chord.key, chord.modifiers);

    EXPECT_EQ(field->Text(), c.text);
    EXPECT_EQ(field->KeyPressed(), c.keyPressed);
}

// Windows reports AltGr as Ctrl and Alt held together. A filter that dropped every Ctrl
// combination would therefore also refuse characters typed with AltGr.
constexpr Qt::KeyboardModifiers AltGr = Qt::ControlModifier | Qt::AltModifier;

// In the first row only the 7 is accepted, giving "57", while the refused letter after it still
// sets the key code. Ctrl+H arrives as code 8 and erases one character, like Backspace. Ctrl with
// Backspace or Delete arrives as 127 and is refused; as a word erase it would have emptied the
// field. The Delete row puts the caret at 0 so that there is a word after it to erase.
INSTANTIATE_TEST_SUITE_P(
    Chords, NumEditChordTest,
    ::testing::Values(
        ChordCase{"letters_refused_whatever_is_held",
                  "5",
                  {{Qt::Key_B, Qt::NoModifier},
                   {Qt::Key_A, Qt::AltModifier},
                   {Qt::Key_7, Qt::AltModifier},
                   {Qt::Key_A, Qt::MetaModifier},
                   {Qt::Key_A, AltGr},
                   {Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier}},
                  "57",
                  'a'},
        ChordCase{"digit_with_altgr_passes", "5", {{Qt::Key_8, AltGr}}, "58", '8'},
        ChordCase{"point_with_alt_refused", "5", {{Qt::Key_Period, Qt::AltModifier}}, "5", '.'},
        ChordCase{"minus_with_alt_allowed_at_the_start", "5", {{Qt::Key_Minus, Qt::AltModifier}}, "-5", '-', 0, true},
        ChordCase{
            "control_keypad_digit_types_nothing", "5", {{Qt::Key_7, Qt::ControlModifier | Qt::KeypadModifier}}, "5", 0},
        ChordCase{"control_h_erases_like_backspace", "12", {{Qt::Key_H, Qt::ControlModifier}}, "1", 8},
        ChordCase{
            "control_h_refused_before_a_leading_minus", "-12", {{Qt::Key_H, Qt::ControlModifier}}, "-12", 8, 0, true},
        ChordCase{"control_backspace_word_erase_refused", "12", {{Qt::Key_Backspace, Qt::ControlModifier}}, "12", 127},
        ChordCase{"control_delete_word_erase_refused", "12", {{Qt::Key_Delete, Qt::ControlModifier}}, "12", 127, 0},
        ChordCase{"shift_insert_pastes_unfiltered", "5", {{Qt::Key_Insert, Qt::ShiftModifier}}, "599", 0}),
    testing::RowName());

// One row: the text to start with and a string delivered in one piece, which may hold both
// accepted and refused characters.
struct CommitCase {
    const char *name;
    std::string initial;
    QString commit;
    std::string text;
    int keyPressed;
    int caret = -1;  // -1: at the end.
};

class NumEditCommitTest : public ::testing::TestWithParam<CommitCase> {};

// Dead keys, Compose and input methods deliver committed text rather than keys; it is filtered all the same.
TEST_P(NumEditCommitTest, FiltersCommittedText)
{
    const CommitCase &c = GetParam();
    QWidget window;
    auto *field = new TNumEdit(&window);
    // Allowed throughout, so that a refused minus is refused for its position and not because of
    // the flag.
    field->setAllowMinus(true);
    field->SetText(c.initial);
    if (c.caret >= 0)
        field->setCursorPosition(c.caret);

    Commit(field, c.commit);

    EXPECT_EQ(field->Text(), c.text);
    EXPECT_EQ(field->KeyPressed(), c.keyPressed);
}

// The filter works character by character: of "a7b" only the 7 is inserted, and "b" is still
// recorded as the last key. The accented letter is U+00E1, 225, which as a signed char is 225 -
// 256 = -31. The minus in "-1-" is accepted only at the start of the text.
INSTANTIATE_TEST_SUITE_P(Commits, NumEditCommitTest,
                         ::testing::Values(CommitCase{"letters_refused_digits_kept", "5", "a7b", "57", 'b'},
                                           CommitCase{"accented_letter_refused", "5", QString::fromUtf8("\u00e1"), "5",
                                                      -31},
                                           CommitCase{"second_minus_refused", "", "-1-", "-1", '-'},
                                           CommitCase{"nothing_before_a_leading_minus", "-12", "3", "-12", '3', 0}),
                         testing::RowName());

// Puts a field limited to 255, empty and focused, into a window with a second widget, so that the
// tests can move the focus away and back.
class NumEditFocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        field_ = new TNumEdit(window_.widget());
        field_->setMax(255);
        // The limit write showed the held 0; typing starts in an empty field.
        field_->clear();
        window_.Show();
        // A failed assertion in the set-up makes GoogleTest skip the test body, so no test types
        // into a field without focus.
        ASSERT_TRUE(window_.Focus(field_));
    }

    FocusWindow window_;
    // Not owned: the field is a child of the window's widget and is deleted with it.
    TNumEdit *field_ = nullptr;
};

TEST_F(NumEditFocusTest, EnterValidatesAndTheFocusStays)
{
    Type(field_, "300");
    // Shows that 300 is readable above the limit of 255 first, so that the change further down is
    // the work of Enter.
    EXPECT_EQ(field_->Number(), 300.0);

    Type(field_, "\r");

    EXPECT_EQ(field_->Text(), "255");
    EXPECT_TRUE(field_->hasFocus());
}

TEST_F(NumEditFocusTest, LeavingTheFieldValidates)
{
    Type(field_, "300");
    EXPECT_EQ(field_->Number(), 300.0);
    EXPECT_EQ(field_->Text(), "300");

    // The loss of focus is what triggers the validation here; no key is involved.
    ASSERT_TRUE(window_.Focus(window_.other()));

    EXPECT_EQ(field_->Text(), "255");
    EXPECT_EQ(field_->Number(), 255.0);
}

TEST_F(NumEditFocusTest, TabMovesTheFocusAndValidates)
{
    // The tab moves the focus on instead of entering the text, and leaving the field this way
    // validates as well.
    Type(field_, "300\t");

    EXPECT_TRUE(window_.other()->hasFocus());
    EXPECT_EQ(field_->Text(), "255");
}

TEST_F(NumEditFocusTest, AnEmptyFieldReadsZeroAndShowsItOnceLeft)
{
    // Reading an empty field gives 0 without showing it. The "0" appears only through the
    // validation on leaving.
    EXPECT_EQ(field_->Number(), 0.0);
    EXPECT_EQ(field_->Text(), "");

    ASSERT_TRUE(window_.Focus(window_.other()));

    EXPECT_EQ(field_->Text(), "0");
}

TEST_F(NumEditFocusTest, PastedTextBypassesTheFilterUntilValidated)
{
    QApplication::clipboard()->setText("12abc");
    // Goes straight to the line edit's own paste, past the key filter, so the letters arrive in
    // the field. Reading then takes the leading 12 and leaves the text as it is.
    field_->paste();
    EXPECT_EQ(field_->Text(), "12abc");
    EXPECT_EQ(field_->Number(), 12.0);
    EXPECT_EQ(field_->Text(), "12abc");

    ASSERT_TRUE(window_.Focus(window_.other()));

    EXPECT_EQ(field_->Text(), "12");
}

TEST_F(NumEditFocusTest, AnOwnExitHandlerReplacesValidationOnLeavingButNotOnEnter)
{
    int exits = 0;
    // Once set, the handler runs instead of the validation on leaving, so the 300 stays. A handler
    // that wants the limits applied has to validate itself.
    field_->OnExit = [&](QObject *) { ++exits; };
    Type(field_, "300");

    ASSERT_TRUE(window_.Focus(window_.other()));
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(field_->Text(), "300");

    // Back in the field, Enter still validates: that path does not depend on the exit handler.
    ASSERT_TRUE(window_.Focus(field_));
    Type(field_, "\r");
    EXPECT_EQ(field_->Text(), "255");
}

TEST(NumEditProperties, AreReachableByNameAndKeyPressedIsReadOnly)
{
    QWidget window;
    auto *field = new TNumEdit(&window);
    // Decimals are switched on before the number is written, or 12.25 would be rounded to 12 and
    // the checks below would fail.
    EXPECT_TRUE(field->setProperty("AllowDecimal", true));
    EXPECT_TRUE(field->setProperty("AllowMinus", true));
    EXPECT_TRUE(field->setProperty("Max", 50.5));
    EXPECT_TRUE(field->setProperty("Min", -20.0));
    EXPECT_TRUE(field->setProperty("Number", 12.25));
    // Qt's setProperty returns false for a declared property that has no write function.
    EXPECT_FALSE(field->setProperty("KeyPressed", 5));

    EXPECT_EQ(field->Text(), "12.25");
    EXPECT_EQ(field->property("Number").toDouble(), 12.25);
    EXPECT_EQ(field->property("Max").toDouble(), 50.5);
    EXPECT_EQ(field->property("Min").toDouble(), -20.0);
    EXPECT_TRUE(field->property("AllowDecimal").toBool());
    EXPECT_TRUE(field->property("AllowMinus").toBool());
    EXPECT_EQ(field->property("KeyPressed").toInt(), 0);
}

}  // namespace
}  // namespace hoarvale::controls
