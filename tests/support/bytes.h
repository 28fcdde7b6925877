#pragma once

#include <cstdint>
#include <vector>

#include "support/named_rows.h"

namespace hoarvale::testing {

using Bytes = std::vector<std::uint8_t>;

// A file that fails to load, with the message its failure gives; a row of a table of such files, named by name.
struct FailingFile {
    const char *name;
    Bytes bytes;
    const char *message;
};

}  // namespace hoarvale::testing
