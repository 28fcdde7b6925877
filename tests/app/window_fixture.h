#pragma once

// The window tests' common ground: each test gets its own user folders, a fresh working directory, a counted beep
// and captured error boxes.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "platform/base/beep.h"
#include "platform/files/folders.h"
#include "platform/gui/application.h"
#include "settings/work_files.h"
#include "support/build_paths.h"
#include "support/bytes.h"
#include "support/gui/active_window.h"
#include "support/gui/error_boxes.h"
#include "support/hive_test_files.h"
#include "support/isolated_user_folders.h"
#include "support/native_paths.h"
#include "support/test_files.h"

namespace hoarvale::app::testing_window {

namespace fs = std::filesystem;
using platform::GetCurrentDir;

using testing::kHostKeyLine;
using testing::kSectionLine;
using testing::kStoreKeyLine;

// The program's folder as the folder lists show it.
inline std::string ProgramFolderShown()
{
    return fs::canonical(testing::BuildPath(testing::build::kTestProgramFolder)).string();
}

// The season's work file as it stands, or none when there is none.
inline std::optional<testing::Bytes> WorkFile(season::Season season)
{
    if (!fs::exists(settings::WorkFilePath(season)))
        return std::nullopt;
    return testing::ReadBytes(settings::WorkFilePath(season));
}

// Each test gets its own user folders, a fresh working directory, a counted beep and captured error boxes. The
// working directory and the beep come back afterwards.
class MainWindow : public ::testing::Test {
protected:
    MainWindow()
    {
        fs::create_directories(Start());
        platform::SetCurrentDir(Start());
        previousBeep_ = platform::SetBeepHandler([this] { ++beeps_; });
        RemoveWorkFiles();
    }
    ~MainWindow() override
    {
        window_.reset();
        platform::SetBeepHandler(previousBeep_);
        platform::SetCurrentDir(startedIn_);
        RemoveWorkFiles();
    }

    std::string Root() const { return fs::canonical(folders_.root()).string(); }
    std::string Start() const { return testing::PathIn(Root(), "start"); }
    std::string HostTextures() const { return testing::PathIn(Root(), "cfs/Texture"); }
    void InstallHost()
    {
        fs::create_directories(HostTextures());
        for (const char *name : {"010101s1.bmp", "010102s1.bmp", "010101w1.bmp"})
            testing::WriteText(testing::PathIn(HostTextures(), name), "x");
        testing::WriteHive(testing::MachineHivePath(folders_),
                           std::string(kHostKeyLine) + "\"path\"=\"" + testing::PathIn(Root(), "cfs") + "\"\n");
    }
    void StoreSettings(const std::string &values)
    {
        testing::WriteHive(testing::UserHivePath(folders_), std::string(kSectionLine) + values);
    }
    TForm1 &Open()
    {
        window_ = std::make_unique<TForm1>(nullptr);
        return *window_;
    }
    void Show()
    {
        window_->show();
        testing::ActivateWindow(window_.get());
    }

    // On Windows the work files live in the user's own application data folder, which no variable moves into the
    // test's folders; so no test meets the work files of the one before. Elsewhere they are in the test's folders.
    static void RemoveWorkFiles()
    {
#ifdef _WIN32
        for (const season::Season season : {season::Season::Winter, season::Season::Fall}) {
            std::error_code ignored;
            fs::remove(settings::WorkFilePath(season), ignored);
        }
#endif
    }

    const std::string startedIn_ = GetCurrentDir();
    testing::IsolatedUserFolders folders_;
    std::unique_ptr<TForm1> window_;
    platform::BeepHandler previousBeep_;
    int beeps_ = 0;
    testing::ErrorBoxes errors_;
};

}  // namespace hoarvale::app::testing_window
