#pragma once

#include <exception>
#include <string>

namespace hoarvale::platform {

// The platform's error family. Handlers let these travel to the application object, which shows the message.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const std::string &Message() const { return message_; }
    const char *what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A file that cannot be opened: "Cannot open file %s".
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be created or written: "Cannot create file %s".
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

// A stream that ends too early, with FileFault::StreamRead's message.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// A picture file that is not a valid bitmap, with FileFault::NotValid's message.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// A registry key or value that cannot be read or written as asked.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// A folder or drive that cannot be entered.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// Replaces the first "%s" of a message pattern, as the platform's formatted messages do.
std::string FormatText(const std::string &pattern, const std::string &argument);

}  // namespace hoarvale::platform
