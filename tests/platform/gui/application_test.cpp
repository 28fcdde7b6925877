#include "platform/gui/application.h"
#include "platform/gui/dispatch.h"
#include "platform/core/exceptions.h"

#include <QObject>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace hoarvale::platform {
namespace {

struct TitleCase {
    const char *name;
    const char *path;
    const char *title;
};

void PrintTo(const TitleCase &c, std::ostream *out) { *out << c.name; }

class TitleFromExecutableTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleFromExecutableTest, DerivesTitleFromFileName)
{
    EXPECT_EQ(TitleFromExecutable(GetParam().path), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Paths, TitleFromExecutableTest,
                         ::testing::Values(TitleCase{"plain", "/opt/hoarvale/Kestrune", "Kestrune"},
                                           TitleCase{"upper_case_with_extension", "/x/KESTRUNE.EXE", "Kestrune"},
                                           TitleCase{"cut_at_first_dot", "/x/tool.v2.bin", "tool"},
                                           TitleCase{"dot_in_folder_only", "/a.b/Run", "Run"},
                                           TitleCase{"bare_name", "Kestrune", "Kestrune"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The hook stands in for the error box so that a test sees what the user would have been shown.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application->OnException = [this](const std::exception &error) { caught_.emplace_back(error.what()); };
    }
    void TearDown() override { Application->OnException = nullptr; }

    std::vector<std::string> caught_;
};

TEST_F(DispatchTest, HandsEveryErrorKindToTheApplicationAndCarriesOn)
{
    Dispatch([] { throw EInvalidGraphic("Bitmap image is not valid"); });
    Dispatch([] { throw std::runtime_error("plain library error"); });
    bool ranAfterwards = false;
    Dispatch([&] { ranAfterwards = true; });

    EXPECT_EQ(caught_, (std::vector<std::string>{"Bitmap image is not valid", "plain library error"}));
    EXPECT_TRUE(ranAfterwards);
}

TEST_F(DispatchTest, FiresAHandlerWithItsSenderAndSkipsAnEmptyEvent)
{
    QObject *seen = nullptr;
    TNotifyEvent event = [&](QObject *sender) { seen = sender; };
    QObject sender;
    Fire(event, &sender);
    Fire(TNotifyEvent{}, &sender);

    EXPECT_EQ(seen, &sender);
    EXPECT_TRUE(caught_.empty());
}

}  // namespace
}  // namespace hoarvale::platform
