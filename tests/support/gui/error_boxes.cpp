/*
 * Diverts the application's exception handler into a list of messages for as long as the object
 * lives.
 */
#include "support/gui/error_boxes.h"

#include "platform/gui/application.h"

namespace hoarvale::testing {

ErrorBoxes::ErrorBoxes()
{
    // The handler captures this, so the destructor has to clear it.
    platform::Application->OnException = [this](const std::exception &error) { messages_.emplace_back(error.what()); };
}

ErrorBoxes::~ErrorBoxes()
{
    platform::Application->OnException = nullptr;
}

}  // namespace hoarvale::testing
