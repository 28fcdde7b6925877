#include "platform/registry/hive_lock.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace hoarvale::platform::backend {

namespace {

constexpr std::chrono::milliseconds kLockPatience{2000};
constexpr std::chrono::milliseconds kLockRetry{20};

}  // namespace

HiveLock::HiveLock(const std::filesystem::path &hive)
    : file_(open((hive.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600))
{
    const auto giveUp = std::chrono::steady_clock::now() + kLockPatience;
    while (file_ >= 0 && flock(file_, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= giveUp) {
            close(file_);
            file_ = -1;
            break;
        }
        std::this_thread::sleep_for(kLockRetry);
    }
}

HiveLock::~HiveLock()
{
    if (file_ >= 0)
        close(file_);
}

}  // namespace hoarvale::platform::backend
