/*
 * Hashes names and fills the table: Insert makes room first, then Place takes the first free slot
 * from the hash's own onwards, wrapping at the end.
 */
#include "platform/registry/folded_table.h"

#include <algorithm>
#include <utility>

#include "platform/base/sysutils.h"

namespace hoarvale::platform {

FoldedHash &FoldedHash::Add(std::string_view text)
{
    for (const char c : text)
        state_ = (state_ ^ static_cast<unsigned char>(LowerCaseChar(c))) * 0x100000001b3u;
    return *this;
}

void FoldedTable::Insert(std::uint32_t hash, std::uint32_t number)
{
    // The thirteenth number doubles 16 slots to 32, as 52 exceeds 48. The free slots kept this way
    // end the probing loops.
    if ((used_ + 1) * 4 > slots_.size() * 3) {
        const std::vector<Slot> old =
            std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(16, slots_.size() * 2)));
        for (const Slot &slot : old)
            if (slot.number != kFree)
                Place(slot);
    }
    Place(Slot{number, hash});
    ++used_;
}

void FoldedTable::Place(Slot slot)
{
    std::size_t at = slot.hash & Mask();
    while (slots_[at].number != kFree)
        at = (at + 1) & Mask();
    slots_[at] = slot;
}

}  // namespace hoarvale::platform
