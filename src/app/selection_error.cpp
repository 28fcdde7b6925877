/*
 * Turns the fault of a texture selection into one of three exception types, carrying the error's
 * message unchanged.
 */
#include "app/selection_error.h"

#include "platform/base/exceptions.h"

namespace hoarvale::app {

void RaiseSelectionError(const batch::SelectionError &error)
{
    switch (error.fault) {
    case batch::SelectionFault::StreamRead:
        throw platform::EReadError(error.Message());
    case batch::SelectionFault::NotValid:
        throw platform::EInvalidGraphic(error.Message());
    case batch::SelectionFault::Missing:
    case batch::SelectionFault::Unreadable:
    case batch::SelectionFault::NotAFile:
    case batch::SelectionFault::TooLarge:
        // These faults leave the switch for the last throw, so the function ends in an exception.
        break;
    }
    throw platform::EFOpenError(error.Message());
}

}  // namespace hoarvale::app
