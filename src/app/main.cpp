// The window program: one window on the settings of the user who runs it.
#include "app/app_icon.h"
#include "app/main_window.h"
#include "platform/gui/application.h"

#include <QApplication>

#include <exception>

int main(int argc, char *argv[])
{
    QApplication qt(argc, argv);
    using hoarvale::platform::Application;
    // The reference the application fills as it creates the window. The application owns the window and nothing
    // else reaches for it, so the reference lives here and is no global.
    hoarvale::app::TForm1 *Form1 = nullptr;
    try {
        Application->Initialize();
        qt.setWindowIcon(hoarvale::app::AppIcon());
        Application->CreateForm(Form1);
        Application->Run();
    } catch (const std::exception &error) {
        // Also an error that is not the platform's own ends here in the box rather than in a crash.
        Application->ShowException(error);
    }
    Application->DestroyForms();
    return 0;
}
