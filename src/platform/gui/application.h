#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace hoarvale::platform {

// The program-wide application object: its title and what becomes of an error that ends an event handler.
class TApplication {
public:
    using ExceptionHook = std::function<void(const std::exception &error)>;

    // The title captions the error boxes; it comes from the executable's file name.
    std::string Title() const;

    // Receives every error that ends an event handler: the hook when one is set, otherwise the error box.
    void HandleException(const std::exception &error);

    // Shows the error's message with a full stop appended in a critical box captioned with the title.
    void ShowException(const std::exception &error);

    // Takes the place of the error box while set; tests capture errors here and never meet a modal box.
    ExceptionHook OnException;
};

// The one application object.
extern TApplication *const Application;

// The title the platform derives from an executable path: the name after the last delimiter, cut at its first '.',
// every character after the first lower-cased.
std::string TitleFromExecutable(std::string_view path);

}  // namespace hoarvale::platform
