/*
 * Runs event code inside one try block, so a failing handler is reported to the application object
 * and becomes a false result, which Fire drops.
 */
#include "platform/gui/dispatch.h"

#include "platform/gui/application.h"

namespace hoarvale::platform {

bool Dispatch(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const std::exception &error) {  // The platform's Exception family included.
        Application->HandleException(error);
        return false;
    }
}

void Fire(const TNotifyEvent &event, QObject *sender)
{
    if (event)
        Dispatch([&] { event(sender); });
}

}  // namespace hoarvale::platform
