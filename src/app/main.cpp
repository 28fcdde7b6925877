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
    try {
        Application->Initialize();
        qt.setWindowIcon(hoarvale::app::AppIcon());
        Application->CreateForm(hoarvale::app::Form1);
        Application->Run();
    } catch (const std::exception &error) {
        // Also an error that is not the platform's own ends here in the box rather than in a crash.
        Application->ShowException(error);
    }
    Application->DestroyForms();
    return 0;
}
