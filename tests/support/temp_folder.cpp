/*
 * Makes a folder with a name no other has and removes it again, contents included, in the
 * destructor.
 */
#include "support/temp_folder.h"

#include <stdexcept>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <random>
#else
#include <cstdlib>
#endif

namespace hoarvale::testing {

TempDir::TempDir()
{
#ifdef _WIN32
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const auto candidate = std::filesystem::temp_directory_path() / ("hoarvale-test-" + std::to_string(random()));
        // create_directory gives false for a folder that already exists, so path_ is set only to
        // one made here and the destructor never removes another's. A taken name leads to another
        // try, up to 100.
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error))
            path_ = candidate;
    }
    if (path_.empty())
        throw std::runtime_error("cannot make a temporary folder");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "hoarvale-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
#endif
}

TempDir::~TempDir()
{
    // Errors are collected rather than thrown, as a destructor must not throw. Rights are added to
    // a folder before the iterator steps into it, so a closed one can be entered.
    std::error_code ignored;
    // Tests may take write rights away from folders; give them back so everything can go.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace hoarvale::testing
