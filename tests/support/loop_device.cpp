/*
 * Attaches a file to a free loop device on Linux and keeps that device open until the destructor
 * detaches it. Failure raises nothing: path_ stays empty and reason_ says why, so callers check
 * the path first.
 */
#include "support/loop_device.h"

#ifdef __linux__
#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace hoarvale::testing {

#ifdef __linux__

LoopDevice::LoopDevice(const std::filesystem::path &backingFile)
{
    const int backing = open(backingFile.c_str(), O_RDWR | O_CLOEXEC);
    const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    // Tests running at the same time may be given the same free device; the one that loses tries the next.
    for (int attempt = 0; backing >= 0 && control >= 0 && attempt < 10 && path_.empty(); ++attempt) {
        // This names a free device but does not reserve it, so another process can attach to it
        // before the call below.
        const int index = ioctl(control, LOOP_CTL_GET_FREE);
        if (index < 0)
            break;
        const std::string path = "/dev/loop" + std::to_string(index);
        const int device = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (device < 0)
            break;
        if (ioctl(device, LOOP_SET_FD, backing) == 0) {
            path_ = path;
            device_ = device;
        } else {
            close(device);
        }
    }
    if (path_.empty())
        reason_ = control < 0 ? "no loop device can be attached here (it needs root and /dev/loop-control)"
                              : "no free loop device could be attached here";
    // The kernel keeps its own hold on an attached backing file, so both descriptors can be closed
    // here.
    if (control >= 0)
        close(control);
    if (backing >= 0)
        close(backing);
}

LoopDevice::~LoopDevice()
{
    // device_ is still -1 when nothing was attached. Detaching needs the open descriptor, so it
    // comes before the close.
    if (device_ >= 0) {
        ioctl(device_, LOOP_CLR_FD, 0);
        close(device_);
    }
}

#else

LoopDevice::LoopDevice(const std::filesystem::path &) : reason_("this system has no loop devices") {}

LoopDevice::~LoopDevice() = default;

#endif

}  // namespace hoarvale::testing
