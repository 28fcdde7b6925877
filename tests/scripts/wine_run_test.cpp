#include <csignal>
#include <filesystem>
#include <string>

#include <sys/types.h>

#include <gtest/gtest.h>

#include "support/build_paths.h"
#include "support/bytes.h"
#include "support/processes.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;
using testing::ReadBytes;
using testing::RunProcess;

// cmake/wine-run.sh with /bin/sh standing in for Wine: the script does not care what runs the program.
ProcessResult RunThroughWrapper(const std::string &shellLine)
{
    return RunProcess("/bin/bash", {"-c", shellLine});
}

std::string Wrapper()
{
    return (fs::path(testing::build::kSourceFolder) / "cmake" / "wine-run.sh").string();
}

TEST(WineRun, PassesTheProgramsInputOutputAndExitStatus)
{
    const ProcessResult run =
        RunThroughWrapper("printf 'from the caller' | " + Wrapper() + " /bin/sh -c 'cat; echo problem >&2; exit 3'");

    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, "from the caller");
    EXPECT_EQ(run.err, "problem\n");
}

// What Wine starts lazily (its desktop, its services) outlives the program and keeps the program's standard error.
// The caller, reading through a pipe as CTest does, must still see the end of the output when the program ends.
TEST(WineRun, EndsWithTheProgramThoughSomethingItStartedHoldsItsOutput)
{
    testing::TempDir folder;
    const fs::path helper = folder / "helper";
    // Left alone, the pipe would stay open for ten minutes; the outer limit turns that into a failure.
    const ProcessResult run =
        RunThroughWrapper("set -o pipefail; timeout 60 bash -c \"" + Wrapper() +
                          " /bin/sh -c 'sleep 600 & echo \\$! >" + helper.string() + "; echo done' 2>&1 | cat\"");
    const testing::Bytes written = fs::exists(helper) ? ReadBytes(helper) : testing::Bytes{};
    const std::string helperId(written.begin(), written.end());
    if (!helperId.empty())
        kill(static_cast<pid_t>(std::stol(helperId)), SIGKILL);

    EXPECT_EQ(run.exitCode, 0) << "124 means the caller waited for the program's helper";
    EXPECT_EQ(run.out, "done\n");
    EXPECT_FALSE(helperId.empty()) << "the program did not start its helper";
}

}  // namespace
}  // namespace hoarvale
