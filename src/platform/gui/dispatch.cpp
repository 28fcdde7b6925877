/*
 * Runs event code and settles where its errors go: Dispatch turns a std::exception into a call on
 * the application object and a false result, while RaiseEvent either uses Dispatch or lets the
 * exception reach its caller.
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

void RaiseEvent(const TNotifyEvent &event, QObject *sender, EventErrors errors)
{
    if (!event)
        return;
    switch (errors) {
    case EventErrors::ToTheErrorBox:
        Dispatch([&] { event(sender); });
        return;
    case EventErrors::ToTheCaller:
        event(sender);
        return;
    }
}

}  // namespace hoarvale::platform
