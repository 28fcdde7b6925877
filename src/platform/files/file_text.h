#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/base/file_fault.h"
#include "platform/files/input_file.h"

namespace hoarvale::platform {

// The whole of an opened file, for files that are only scanned, where a vector's memory would be zeroed and then taken
// page by page, which costs more than the read. A file of more than a mebibyte is mapped as it lies in the system's
// cache rather than copied: a program that cuts such a file short in place while it is scanned ends this one, as
// with any mapped file, so only large files, which people rarely edit by hand, are mapped. Not on Windows.
class FileText {
public:
    FileText() = default;
    ~FileText();
    FileText(FileText &&other) noexcept;
    FileText &operator=(FileText &&other) noexcept;

    std::string_view Text() const { return {static_cast<const char *>(memory_), size_}; }

private:
    friend std::optional<FileFault> ReadFileText(InputFile &source, std::uintmax_t maxBytes, FileText &text);
    void *memory_ = nullptr;
    std::size_t size_ = 0;
    std::size_t room_ = 0;
};

// Reads the rest of an opened source, as ReadRest does, into text.
std::optional<FileFault> ReadFileText(InputFile &source, std::uintmax_t maxBytes, FileText &text);

}  // namespace hoarvale::platform
