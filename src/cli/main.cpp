#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include "cli/command_line.h"

int main(int argc, char **argv)
{
    using namespace hoarvale;
#ifdef SIGXFSZ
    // Beyond a file-size limit the write then fails and is reported like a full disk, with the temporary file
    // removed and the run going on, instead of the process ending without a word.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // The program owns the process's one snow generator and hands it to the command it runs.
    season::SnowGenerator snow;
    return cli::RunWithLastResort(
        [&] {
            const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
            return cli::RunCommandLine(arguments, std::cout, std::cerr, snow);
        },
        std::cerr);
}
