#pragma once

#include "bitmap8.h"
#include "support/bytes.h"

// Helpers for tables of bitmap files made from their parts (tools::BitmapParts), broken or not.
namespace hoarvale::testing {

// The file of the parts after a change to them, for a row of a table that differs from a good file in one thing.
template <typename Change>
Bytes Encoded(tools::BitmapParts parts, Change change)
{
    change(parts);
    return tools::EncodeBitmap(parts);
}

using tools::BottomUpRows;

}  // namespace hoarvale::testing
