#pragma once

#include "platform/gui/dispatch.h"

#include <string_view>

namespace hoarvale::platform {

// What a control placed by a stored layout offers the form that loads it: its event slots by name, and a step that
// runs once the whole layout exists, so that links to controls named in the layout (and made after this one) can
// be resolved.
class TComponent {
public:
    virtual ~TComponent() = default;

    // The event slot of that name ("OnChange", "OnDblClick"), or null when the control has none.
    virtual TNotifyEvent *Event(std::string_view name)
    {
        (void)name;
        return nullptr;
    }

    virtual void Loaded() {}
};

// Runs an event's handler now, if one is assigned. Errors travel on to whoever caused the event, so a program that
// sets a property learns of a handler's failure; input from the user goes through Dispatch instead.
inline void RaiseEvent(const TNotifyEvent &event, QObject *sender)
{
    if (event)
        event(sender);
}

}  // namespace hoarvale::platform
