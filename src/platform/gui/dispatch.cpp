#include "dispatch.h"

#include "application.h"

namespace hoarvale::platform {

void Dispatch(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {  // The platform's Exception family included.
        Application->HandleException(error);
    }
}

void Fire(const TNotifyEvent &event, QObject *sender)
{
    if (event)
        Dispatch([&] { event(sender); });
}

}  // namespace hoarvale::platform
