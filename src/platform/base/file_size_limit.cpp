/*
 * With SIGXFSZ ignored, an oversized write returns EFBIG to its caller.
 */
#include "platform/base/file_size_limit.h"

#include <csignal>

namespace hoarvale::platform {

void TreatFileSizeLimitAsFullDisk()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace hoarvale::platform
