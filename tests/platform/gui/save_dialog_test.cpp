/*
 * Checks how a save dialog completes the chosen name and asks before an existing file is replaced.
 * The fixture stands in for the user at two points: Answer hands out queued replies and notes the
 * folder shown, and ConfirmOverwrite notes the name and returns confirm_. A test fills answers_,
 * runs Execute, then reads FileName and the records. The records are not cleared between two runs
 * within one test.
 */
#include "platform/gui/save_dialog.h"

#include <deque>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/native_paths.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale::platform {
namespace {

// The dialog as the window sets it up, answered by a scripted user.
class SaveDialogTest : public ::testing::Test {
protected:
    SaveDialogTest()
    {
        dialog_.setDefaultExt("bmp");
        dialog_.setFilter("Windows Bitmap|*.bmp");
        dialog_.setOptions(TSaveDialog::ofOverwritePrompt);
        dialog_.Answer = [this](const TSaveDialog &shown) -> std::optional<std::string> {
            shownFolders_.push_back(shown.InitialDir());
            // An empty queue counts as a cancel, which ends an Execute that keeps asking after a
            // declined overwrite.
            if (answers_.empty())
                return std::nullopt;
            std::optional<std::string> answer = answers_.front();
            answers_.pop_front();
            return answer;
        };
        dialog_.ConfirmOverwrite = [this](const std::string &name) {
            asked_.push_back(name);
            return confirm_;
        };
    }

    std::string Folder() const { return folder_.path().string(); }

    testing::TempDir folder_;
    TSaveDialog dialog_{nullptr};
    std::deque<std::optional<std::string>> answers_;
    std::vector<std::string> shownFolders_;
    std::vector<std::string> asked_;
    bool confirm_ = false;
};

TEST_F(SaveDialogTest, ANameWithoutExtensionGetsTheDefaultOne)
{
    dialog_.SetInitialDir(Folder());
    answers_ = {std::string("winter")};
    ASSERT_TRUE(dialog_.Execute());
    EXPECT_EQ(dialog_.FileName(), testing::PathIn(Folder(), "winter.bmp"));
    EXPECT_EQ(shownFolders_, (std::vector<std::string>{Folder()}));

    // This name brings its own extension, so bmp is not added. No question comes for either name,
    // as neither file exists.
    answers_ = {Folder() + "/copy.dat"};
    ASSERT_TRUE(dialog_.Execute());
    EXPECT_EQ(dialog_.FileName(), Folder() + "/copy.dat");
    EXPECT_TRUE(asked_.empty());
}

TEST_F(SaveDialogTest, AnExistingFileIsAcceptedOnlyAfterTheUserConfirms)
{
    testing::WriteText(folder_ / "old.bmp", "x");
    answers_ = {Folder() + "/old", Folder() + "/old.bmp"};
    confirm_ = false;
    EXPECT_FALSE(dialog_.Execute()) << "declined twice, then cancelled";
    // Both answers lead to a question about old.bmp, so the extension is added before the file is
    // looked for.
    EXPECT_EQ(asked_, (std::vector<std::string>{Folder() + "/old.bmp", Folder() + "/old.bmp"}));
    EXPECT_EQ(dialog_.FileName(), "") << "a cancelled dialog keeps its name";

    answers_ = {Folder() + "/old"};
    confirm_ = true;
    ASSERT_TRUE(dialog_.Execute());
    EXPECT_EQ(dialog_.FileName(), Folder() + "/old.bmp");
}

}  // namespace
}  // namespace hoarvale::platform
