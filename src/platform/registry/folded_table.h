#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Finding keys and values by their names, which compare without regard to the case of ASCII letters.
namespace hoarvale::platform {

// FNV-1a over the text with its ASCII letters in lower case. Add goes on from where the last call ended, so the
// hashes of a path's leading names come on the way to the whole path's.
class FoldedHash {
public:
    FoldedHash &Add(std::string_view text);
    std::uint32_t Value() const { return static_cast<std::uint32_t>(state_ ^ (state_ >> 32)); }

private:
    std::uint64_t state_ = 0xcbf29ce484222325u;
};

// Numbers (places in a list the caller keeps) found by the hash of their names, in open addressing: a search costs a
// few probes whatever the count, and each number takes 8 bytes, about 21 once the table's room is counted.
class FoldedTable {
public:
    // The slot of the number of that hash for which same(number) holds, so the caller may point it elsewhere; null
    // when there is none.
    template <typename Same>
    std::uint32_t *Find(std::uint32_t hash, Same same)
    {
        if (slots_.empty())
            return nullptr;
        for (std::size_t at = hash & Mask();; at = (at + 1) & Mask()) {
            Slot &slot = slots_[at];
            if (slot.number == kFree)
                return nullptr;
            if (slot.hash == hash && same(slot.number))
                return &slot.number;
        }
    }
    void Insert(std::uint32_t hash, std::uint32_t number);
    void Clear() { *this = FoldedTable(); }

private:
    static constexpr std::uint32_t kFree = UINT32_MAX;
    struct Slot {
        std::uint32_t number = kFree;
        std::uint32_t hash = 0;
    };
    std::size_t Mask() const { return slots_.size() - 1; }
    void Place(Slot slot);

    std::vector<Slot> slots_;  // A power of two in size, at most three quarters used.
    std::size_t used_ = 0;
};

}  // namespace hoarvale::platform
