#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace hoarvale::platform {

// The program-wide application object: its title and what becomes of an error that ends an event handler.
class TApplication {
public:
    using ExceptionHook = std::function<void(const std::exception &error)>;

    // Prepares the running program: the beep becomes the desktop's own. Needs the QApplication.
    void Initialize();

    // Creates a form owned by the application; the first one created becomes the main form. The reference is null
    // while the form is being made and stays null when making it raises, which passes the error on.
    template <typename Form>
    void CreateForm(Form *&reference)
    {
        reference = nullptr;
        auto form = std::make_unique<Form>(nullptr);
        reference = form.get();
        Adopt(std::move(form));
    }

    // Shows the main form and runs the event loop until the application is terminated.
    void Run();
    // Ends the event loop; Run then returns.
    void Terminate();
    // Destroys the forms the application owns, the main form last. Runs before the QApplication goes.
    void DestroyForms();

    QWidget *MainForm() const { return mainForm_; }

    // The title captions the error boxes; it comes from the executable's file name.
    std::string Title() const;

    // Receives every error that ends an event handler: the hook when one is set, otherwise the error box.
    void HandleException(const std::exception &error);

    // Shows the error's message with a full stop appended in a critical box captioned with the title.
    void ShowException(const std::exception &error);

    // Takes the place of the error box while set; tests capture errors here and never meet a modal box.
    ExceptionHook OnException;

private:
    void Adopt(std::unique_ptr<QWidget> form);

    std::vector<std::unique_ptr<QWidget>> forms_;
    QWidget *mainForm_ = nullptr;
};

// The one application object.
extern TApplication *const Application;

// The title the platform derives from an executable path: the name after the last delimiter, cut at its first '.',
// every ASCII letter after the first lower-cased.
std::string TitleFromExecutable(std::string_view path);

}  // namespace hoarvale::platform
