#include "platform/base/file_size_limit.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_folder.h"
#endif

namespace hoarvale::platform {
namespace {

#ifndef _WIN32
// A process under a 4 KiB file-size limit, with the signal at its default as a shell leaves it, writes 8 KiB: with
// the file-size limit treated as a full disk it lives to see the write fail with EFBIG.
TEST(FileSizeLimit, AWriteBeyondItFailsInsteadOfEndingTheProcess)
{
    testing::TempDir folder;
    const std::string path = (folder / "big").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || signal(SIGXFSZ, SIG_DFL) == SIG_ERR)
            _exit(3);
        TreatFileSizeLimitAsFullDisk();
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        static const char bytes[8192] = {};
        ssize_t written = 0;
        while (written >= 0 && written < 8192) {
            const ssize_t more = write(file, bytes + written, sizeof bytes - static_cast<std::size_t>(written));
            if (more < 0)
                _exit(errno == EFBIG ? 0 : 4);
            written += more;
        }
        _exit(5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

}  // namespace
}  // namespace hoarvale::platform
