// The window program: one window on the settings of the user who runs it, and on the file it is given, if any.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <optional>
#include <span>
#include <string>

#include "app/app_icon.h"
#include "app/main_window.h"
#include "app/start_arguments.h"
#include "platform/base/file_size_limit.h"
#include "platform/gui/application.h"

int main(int argc, char *argv[])
{
    hoarvale::platform::TreatFileSizeLimitAsFullDisk();
#ifdef _WIN32
    // Qt's GDI font engine draws no text in the numeric fields under Wine, where many players run their Windows
    // programs; the DirectWrite engine draws every control there as on Windows. A platform the user names still wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=directwrite");
#endif
    const std::span<char *const> arguments(argv, static_cast<std::size_t>(argc));
    if (const std::optional<std::string> answer = hoarvale::app::AnswerWithoutWindow(arguments)) {
        std::fputs(answer->c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    QApplication qt(argc, argv);
    using hoarvale::platform::Application;
    // Taken before the window exists: making it moves the working directory a relative name depends on.
    const hoarvale::app::StartArguments start =
        hoarvale::app::ReadStartArguments(std::span<char *const>(argv, static_cast<std::size_t>(argc)));
    for (const std::string &ignored : start.ignored)
        std::fprintf(stderr, "Kestrune: ignoring %s\n", ignored.c_str());
    const std::string &startFile = start.file;
    // The reference the application fills as it creates the window. The application owns the window and nothing
    // else reaches for it, so the reference lives here and is no global.
    hoarvale::app::TForm1 *Form1 = nullptr;
    try {
        Application->Initialize();
        qt.setWindowIcon(hoarvale::app::AppIcon());
        Application->CreateForm(Form1);
        // The source list reads its folder once shown, so the file is opened once the event loop runs, over the
        // shown window; an error box then stands in front of it.
        if (!startFile.empty())
            QTimer::singleShot(0, Form1, [Form1, startFile] { Form1->OpenTexture(startFile); });
        Application->Run();
    } catch (const std::exception &error) {
        // Also an error that is not the platform's own ends here in the box rather than in a crash.
        Application->ShowException(error);
    }
    Application->DestroyForms();
    return 0;
}
