#include <iostream>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "platform/base/file_size_limit.h"

int main(int argc, char **argv)
{
    using namespace hoarvale;
    platform::TreatFileSizeLimitAsFullDisk();
    // The program owns the process's one snow generator and hands it to the command it runs.
    season::SnowGenerator snow;
    return cli::RunWithLastResort(
        [&] {
            const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
            return cli::RunCommandLine(arguments, std::cout, std::cerr, snow);
        },
        std::cerr);
}
