/*
 * Checks how a title is derived from an executable's path and where an exception thrown inside a
 * handler ends up. The title cases are table rows that need no fixture. The dispatch tests share
 * one that captures error boxes, so an error swallowed by Dispatch or RaiseEvent can still be read
 * back as a message.
 */
#include "platform/gui/application.h"

#include <QObject>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/exceptions.h"
#include "platform/gui/dispatch.h"
#include "support/expected_texts.h"
#include "support/gui/error_boxes.h"
#include "support/named_rows.h"

namespace hoarvale::platform {
namespace {

using testing::PrintTo;

struct TitleCase {
    const char *name;
    const char *path;
    const char *title;
};

class TitleFromExecutableTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleFromExecutableTest, DerivesTitleFromFileName)
{
    EXPECT_EQ(TitleFromExecutable(GetParam().path), GetParam().title);
}

// Only dots in the file name cut the title, so "/a.b/Run" gives "Run". An all-capitals name is
// recased, but "tool" keeps its small first letter.
INSTANTIATE_TEST_SUITE_P(Paths, TitleFromExecutableTest,
                         ::testing::Values(TitleCase{"plain", "/opt/hoarvale/Kestrune", "Kestrune"},
                                           TitleCase{"upper_case_with_extension", "/x/KESTRUNE.EXE", "Kestrune"},
                                           TitleCase{"cut_at_first_dot", "/x/tool.v2.bin", "tool"},
                                           TitleCase{"dot_in_folder_only", "/a.b/Run", "Run"},
                                           TitleCase{"bare_name", "Kestrune", "Kestrune"}),
                         testing::RowName());

// The captured error boxes show what the user would have been shown.
class DispatchTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so messages from one test never count in
    // another.
    testing::ErrorBoxes errors_;
};

TEST_F(DispatchTest, HandsEveryErrorKindToTheApplicationAndCarriesOn)
{
    Dispatch([] { throw EInvalidGraphic(testing::kNotAValidBitmap); });
    Dispatch([] { throw std::runtime_error("plain library error"); });
    bool ranAfterwards = false;
    Dispatch([&] { ranAfterwards = true; });

    EXPECT_EQ(errors_.messages(), (std::vector<std::string>{testing::kNotAValidBitmap, "plain library error"}));
    EXPECT_TRUE(ranAfterwards);
}

TEST_F(DispatchTest, RaisesAHandlerWithItsSenderAndSkipsAnEmptyEvent)
{
    QObject *seen = nullptr;
    TNotifyEvent event = [&](QObject *sender) { seen = sender; };
    QObject sender;
    for (const EventErrors errors : {EventErrors::ToTheErrorBox, EventErrors::ToTheCaller}) {
        // Without this reset the second round would pass on the pointer left by the first.
        seen = nullptr;
        RaiseEvent(event, &sender, errors);
        // An exception from the empty event would fail the test either way: as a captured message
        // in the first round, by escaping in the second.
        RaiseEvent(TNotifyEvent{}, &sender, errors);
        EXPECT_EQ(seen, &sender);
    }
    EXPECT_TRUE(errors_.messages().empty());
}

// The user's input shows a handler's error in the error box and goes on; a program that raised the event is told.
TEST_F(DispatchTest, AHandlersErrorGoesWhereTheEventSays)
{
    const TNotifyEvent failing = [](QObject *) { throw EInvalidGraphic(testing::kNotAValidBitmap); };
    QObject sender;
    RaiseEvent(failing, &sender, EventErrors::ToTheErrorBox);
    EXPECT_EQ(errors_.messages(), (std::vector<std::string>{testing::kNotAValidBitmap}));

    // The box still holds the message from the first raise, so a count of 1 afterwards shows this
    // error reached the caller alone.
    EXPECT_THROW(RaiseEvent(failing, &sender, EventErrors::ToTheCaller), EInvalidGraphic);
    EXPECT_EQ(errors_.messages().size(), 1u) << "nothing more in the error box";
}

}  // namespace
}  // namespace hoarvale::platform
