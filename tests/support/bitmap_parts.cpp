/*
 * Joins pixel rows into the order a bitmap file stores them, the bottom row first.
 */
#include "support/bitmap_parts.h"

namespace hoarvale::testing {

Bytes BottomUpRows(const std::vector<Bytes> &rowsFromTheTop)
{
    Bytes bytes;
    for (auto row = rowsFromTheTop.rbegin(); row != rowsFromTheTop.rend(); ++row) {
        bytes.insert(bytes.end(), row->begin(), row->end());
        // Pads each row to a multiple of four: 5 bytes gain 3, 8 gain none.
        bytes.resize(bytes.size() + (4 - row->size() % 4) % 4, 0);
    }
    return bytes;
}

}  // namespace hoarvale::testing
