#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

// Writing a file without ever leaving half of it where a good one was.
namespace hoarvale::platform {

// A new file that takes the place of its destination only once it is complete. The bytes go to a temporary file
// in the destination's folder, which Commit renames over the destination. When anything fails, or the object goes
// without Commit, the temporary file is removed and the destination stays exactly as it was. A link at the
// destination is replaced, never written through. A destination that is a device or a pipe (such as /dev/null or
// a terminal) cannot be replaced and is written straight into.
class ReplacementFile {
public:
    // Whether Commit waits until the data and the rename are on the disk.
    enum class Durability { Buffered, Synced };

    // Creates the temporary file; a destination that is a folder fails here. A new destination gets newFileMode
    // less the process's umask; one that exists keeps its permissions.
    explicit ReplacementFile(std::filesystem::path destination, unsigned newFileMode = 0666);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // The first failure so far; empty while everything worked.
    std::error_code Error() const { return error_; }

    // Appends the bytes; false once anything failed.
    bool Write(std::span<const std::uint8_t> bytes);
    bool Write(std::string_view text);
    // Puts the file in the destination's place; false, with the destination unchanged, when it cannot.
    bool Commit(Durability durability = Durability::Buffered);

private:
    bool Fail(int error);
    void Discard();

    std::filesystem::path destination_;
    std::filesystem::path temporary_;  // Empty when writing straight into the destination.
    int file_ = -1;
    std::error_code error_;
};

// Writes the whole text in the destination's place as one ReplacementFile; empty when it worked.
std::error_code ReplaceFileContents(const std::filesystem::path &destination, std::string_view text,
                                    ReplacementFile::Durability durability, unsigned newFileMode = 0666);

// Removes the temporary files that writers of this destination left behind when they were killed. Only for
// callers that hold a lock which keeps every other writer of the destination away.
void RemoveLeftoverReplacements(const std::filesystem::path &destination);

}  // namespace hoarvale::platform
