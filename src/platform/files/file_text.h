#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/base/file_fault.h"
#include "platform/files/input_file.h"

namespace hoarvale::platform {

// The whole of an opened file, for files that are only scanned, read into memory taken from the system at once and in
// large pages where it has them, where a vector's would be zeroed and then taken page by page, which costs more than
// the read. The file is read, never mapped:
// a mapped file that another program cuts short in place would end this one. Not on Windows.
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
