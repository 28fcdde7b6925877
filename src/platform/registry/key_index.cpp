/*
 * Stores key paths as nodes in one array, with their names run together in one string and a hash
 * table that finds a node by its parent and name. Paths are added or looked up one name at a time
 * from the root, each step's node being the parent for the next. Nodes are never removed or
 * renumbered, so a node number stays valid while the index grows. The node, name and table arrays
 * change together in Add, and Grow rebuilds only the table.
 */
#include "platform/registry/key_index.h"

#include <algorithm>
#include <utility>

#include "platform/base/sysutils.h"

namespace hoarvale::platform {

namespace {

std::uint8_t Tag(std::uint64_t hash)
{
    // The top byte, because the slot comes from the low bits: names that crowd into neighbouring
    // slots can still differ here.
    return static_cast<std::uint8_t>(hash >> 56);
}

}  // namespace

// Names that SameText holds equal must hash alike, or Child would start at another slot and miss
// them.
std::uint64_t KeyIndex::Hash(Node parent, std::string_view name)
{
    // FNV-1a over the folded name, then the parent's number mixed in with the high bits folded down, since a slot
    // is chosen by the low ones.
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(LowerCaseChar(c))) * 0x100000001b3u;
    hash = (hash ^ parent) * 0x9e3779b97f4a7c15u;
    return hash ^ (hash >> 29);
}

std::size_t KeyIndex::FreeSlot(std::uint64_t hash) const
{
    std::size_t slot = static_cast<std::size_t>(hash) & Mask();
    // Ends only because Grow keeps some slots free; the table must not be empty here, as Mask
    // would wrap around.
    while (slots_[slot] != kRoot)
        slot = (slot + 1) & Mask();
    return slot;
}

std::optional<KeyIndex::Node> KeyIndex::Child(Node parent, std::string_view name) const
{
    if (slots_.empty())
        return std::nullopt;
    const std::uint64_t hash = Hash(parent, name);
    for (std::size_t slot = static_cast<std::size_t>(hash) & Mask();; slot = (slot + 1) & Mask()) {
        const Node node = slots_[slot];
        if (node == kRoot)
            return std::nullopt;
        // The tag and the parent are compared first, so the text comparison runs only for likely
        // matches.
        if (tags_[slot] == Tag(hash) && nodes_[node].parent == parent && SameText(Name(node), name))
            return node;
    }
}

void KeyIndex::Grow()
{
    // Doubling from 16 keeps the size a power of two, which Mask relies on.
    const std::size_t size = std::max<std::size_t>(16, slots_.size() * 2);
    const std::vector<Node> old = std::exchange(slots_, std::vector<Node>(size, kRoot));
    tags_.assign(size, 0);
    for (const Node node : old) {
        if (node == kRoot)
            continue;
        const std::uint64_t hash = Hash(nodes_[node].parent, Name(node));
        const std::size_t slot = FreeSlot(hash);
        slots_[slot] = node;
        tags_[slot] = Tag(hash);
    }
}

KeyIndex::Node KeyIndex::Add(Node parent, std::string_view name)
{
    if (const auto found = Child(parent, name))
        return *found;
    // The root counts in nodes_ but takes no slot: with 16 slots, the table grows once 12 nodes
    // exist (48 >= 48), when 11 slots are taken. An empty table grows at the first name. This must
    // come before FreeSlot, since growing moves the slots.
    if (nodes_.size() * 4 >= slots_.size() * 3)
        Grow();
    const std::uint64_t hash = Hash(parent, name);
    const std::size_t slot = FreeSlot(hash);
    const auto node = static_cast<Node>(nodes_.size());
    // The start is taken before the name is appended, so it is the old end of names_.
    nodes_.push_back(Data{parent, static_cast<std::uint32_t>(names_.size())});
    names_ += name;
    slots_[slot] = node;
    tags_[slot] = Tag(hash);
    return node;
}

KeyIndex::Node KeyIndex::Add(const KeyPath &path)
{
    Node node = kRoot;
    for (const std::string &name : path)
        node = Add(node, name);
    return node;
}

std::optional<KeyIndex::Node> KeyIndex::Find(const KeyPath &path) const
{
    Node node = kRoot;
    for (const std::string &name : path) {
        const auto found = Child(node, name);
        if (!found)
            return std::nullopt;
        node = *found;
    }
    return node;
}

std::size_t KeyIndex::HeldBytes() const
{
    return names_.capacity() + nodes_.capacity() * sizeof(Data) + slots_.capacity() * sizeof(Node) +
           tags_.capacity();
}

std::string_view KeyIndex::Name(Node node) const
{
    const std::size_t start = nodes_[node].nameStart;
    // If node 1 is "Software" and node 2 "Abc", they start at 0 and 8, so node 1's name is the 8
    // characters between. The root and node 1 both start at 0, which leaves the root's name empty.
    const std::size_t end = node + 1 < nodes_.size() ? nodes_[node + 1].nameStart : names_.size();
    return std::string_view(names_).substr(start, end - start);
}

KeyPath KeyIndex::PathOf(Node node) const
{
    KeyPath path;
    for (; node != kRoot; node = Parent(node))
        path.emplace_back(Name(node));
    std::ranges::reverse(path);
    return path;
}

bool KeyIndex::IsWithin(Node node, Node ancestor) const
{
    // The ancestor is tested before the root, so every node is within kRoot. The walk ends there
    // because a parent is added before its children.
    for (;; node = Parent(node)) {
        if (node == ancestor)
            return true;
        if (node == kRoot)
            return false;
    }
}

std::optional<std::size_t> KeyIndex::Place(Node node) const
{
    const std::uint32_t place = nodes_[node].place;
    return place == kNoPlace ? std::nullopt : std::optional<std::size_t>(place);
}

std::optional<std::size_t> KeyIndex::PlaceOf(const KeyPath &path) const
{
    const std::optional<Node> node = Find(path);
    return node ? Place(*node) : std::nullopt;
}

}  // namespace hoarvale::platform
