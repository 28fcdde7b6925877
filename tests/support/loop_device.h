#pragma once

#include <filesystem>
#include <string>

namespace hoarvale::testing {

// A block device that stands for a disk: a loop device over the given file, detached when the object goes. Only
// root can attach one, and only where the system has loop devices; otherwise the path is empty and the reason says
// why.
class LoopDevice {
public:
    explicit LoopDevice(const std::filesystem::path &backingFile);
    ~LoopDevice();
    LoopDevice(const LoopDevice &) = delete;
    LoopDevice &operator=(const LoopDevice &) = delete;

    const std::filesystem::path &path() const { return path_; }
    const std::string &reason() const { return reason_; }

private:
    std::filesystem::path path_;
    std::string reason_;
    int device_ = -1;
};

}  // namespace hoarvale::testing
