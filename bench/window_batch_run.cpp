// The window's batch run of both seasons, timed offscreen: the window is opened on a texture folder, pointed at a
// destination, and both buttons are clicked, with the settings a user starts with. Prints the seconds the two runs
// took, for the batch benchmark script to set beside the command line's; a Windows build's run is compared with a
// Linux build's on the files they write.
//   window_batch_run TEXTURES LIST OUT

#include <QApplication>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main_window.h"
#include "platform/base/beep.h"
#include "platform/gui/application.h"
#include "platform/gui/directory_list_box.h"
#include "support/environment_variables.h"
#include "support/isolated_user_folders.h"

namespace fs = std::filesystem;

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fputs("usage: window_batch_run TEXTURES LIST OUT\n", stderr);
        return 2;
    }
    // The folder lists move the working directory, so every path is made whole first.
    const std::string textures = fs::absolute(argv[1]).string();
    const std::string list = fs::absolute(argv[2]).string();
    const std::string out = fs::absolute(argv[3]).string();
    // Settings, work files and the Wine prefix in folders of this run only, as in the tests; the user's own stay
    // untouched.
    const hoarvale::testing::IsolatedUserFolders folders;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        hoarvale::testing::SetVariable("QT_QPA_PLATFORM", "offscreen");
    hoarvale::platform::SetBeepHandler([] {});

    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    bool failed = false;
    hoarvale::platform::Application->OnException = [&failed](const std::exception &error) {
        std::fprintf(stderr, "window_batch_run: %s\n", error.what());
        failed = true;
    };
    int status = 0;
    {
        hoarvale::app::TForm1 window(nullptr);
        window.show();
        window.ListFilePath = list;
        window.DirectoryListBox1->SetDirectory(textures);
        window.DirectoryListBox2->SetDirectory(out);
        const auto start = std::chrono::steady_clock::now();
        window.Button3->click();
        window.Button5->click();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (failed)
            status = 1;
        else
            std::printf("%.3f\n", took.count());
    }
    return status;
}
