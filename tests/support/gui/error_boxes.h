#pragma once

#include <string>
#include <vector>

namespace hoarvale::testing {

// Takes the place of the error box while it lives: each message Application->ShowException would have shown is
// kept in order, and no test meets a modal box.
class ErrorBoxes {
public:
    ErrorBoxes();
    ~ErrorBoxes();
    ErrorBoxes(const ErrorBoxes &) = delete;
    ErrorBoxes &operator=(const ErrorBoxes &) = delete;

    const std::vector<std::string> &messages() const { return messages_; }

private:
    std::vector<std::string> messages_;
};

}  // namespace hoarvale::testing
