/*
 * Builds a small Wine prefix on disk: the drive folder, an optional drive link and a registry file
 * whose body is appended as given.
 */
#include "support/wine_test_prefix.h"

#include "support/test_files.h"

namespace hoarvale::testing {

void MakeWinePrefix(const std::filesystem::path &prefix, std::string_view systemRegBody, const WinePrefixLayout &layout)
{
    std::filesystem::create_directories(prefix / "drive_c");
    if (!layout.driveLink.empty()) {
        std::filesystem::create_directories(prefix / "dosdevices");
        // The relative target is resolved from dosdevices, where the link lies, not from the
        // working directory.
        std::filesystem::create_directory_symlink("../drive_c", prefix / "dosdevices" / layout.driveLink);
    }
    WriteText(prefix / "system.reg", "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=" +
                                         layout.arch + "\n\n" + std::string(systemRegBody));
}

}  // namespace hoarvale::testing
