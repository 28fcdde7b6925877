#pragma once

#include <filesystem>

namespace hoarvale::platform::backend {

// An exclusive lock on a file beside the hive, held while the object lives, or not held when another process keeps
// it past a short patience: a write holds it for the moment it takes to replace one small file, so a holder that
// keeps it longer is stuck, and the write fails rather than hang the program. The hive itself is replaced by each
// write, so it cannot carry the lock; the lock file is never opened through a link.
class HiveLock {
public:
    explicit HiveLock(const std::filesystem::path &hive);
    ~HiveLock();
    HiveLock(const HiveLock &) = delete;
    HiveLock &operator=(const HiveLock &) = delete;

    bool Held() const { return file_ >= 0; }

private:
    int file_ = -1;
};

}  // namespace hoarvale::platform::backend
