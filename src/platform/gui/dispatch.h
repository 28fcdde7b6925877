#pragma once

#include <functional>

class QObject;

namespace hoarvale::platform {

// An event slot of a control: a handler that takes the object that raised the event.
using TNotifyEvent = std::function<void(QObject *sender)>;

// The one place where the platform layer runs event code. An Exception or std::exception that ends the code goes to
// the application object instead of unwinding through Qt's event loop, which cannot carry exceptions. Returns
// whether the code ran to its end.
bool Dispatch(const std::function<void()> &action);

// Runs an event's handler, if one is assigned, through Dispatch.
void Fire(const TNotifyEvent &event, QObject *sender);

}  // namespace hoarvale::platform
