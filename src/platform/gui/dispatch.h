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

// Who learns of an error that ends an event's handler. The user's input goes to the error box, through Dispatch;
// a program that sets a property is told, so it learns of a handler's failure.
enum class EventErrors { ToTheErrorBox, ToTheCaller };

// Runs an event's handler now, if one is assigned, its errors going where `errors` says.
void RaiseEvent(const TNotifyEvent &event, QObject *sender, EventErrors errors);

}  // namespace hoarvale::platform
