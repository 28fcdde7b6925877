#pragma once

#include <string_view>

#include "platform/gui/dispatch.h"

// The controls of this layer have setters in two styles, and the style says who calls them:
// - Pascal case, taking std::string (SetDirectory, SetMask, SetFileName): the platform's own API, called by the
//   program with its 8-bit texts.
// - lower camel case, taking QString or a plain value (setMask, setCaption, setMin, setFileList): the WRITE accessor
//   of a Qt property, which the code uic generates from a stored layout (.ui) calls; an overload may take the linked
//   control itself. Where the platform's API takes the same text (Mask), the lower-camel setter converts the
//   QString and calls the Pascal-case one, so a layout and the program set it alike.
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

}  // namespace hoarvale::platform
