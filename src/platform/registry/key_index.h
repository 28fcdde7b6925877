#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry_types.h"

namespace hoarvale::platform {

// Key paths held as a tree of names compared without letter case, each node with the place of its key in a list of
// keys if it has one. A path is found or added in time in proportion to its length. Each name is held once, spelt
// as it was first added, however many keys lie below it, and a node costs a few words besides: keys refer to their
// nodes, and their paths are rebuilt when asked for.
class KeyIndex {
public:
    using Node = std::uint32_t;
    // The node of the empty path, parent of the first names.
    static constexpr Node kRoot = 0;

    // The path's node, added with the nodes of its parents when new.
    Node Add(const KeyPath &path);
    // The node of the name below the parent, added when new.
    Node Add(Node parent, std::string_view name);
    // The path's node; none when neither the path nor a path below it was added.
    std::optional<Node> Find(const KeyPath &path) const;
    Node Parent(Node node) const { return nodes_[node].parent; }
    // The node's name as first added; empty for the root.
    std::string_view Name(Node node) const;
    // The names from below the root down to the node.
    KeyPath PathOf(Node node) const;
    // Whether the node is the ancestor or the node itself.
    bool IsWithin(Node node, Node ancestor) const;
    // The hash of a name below a parent, letter case left out; a slot of a table of such names is chosen by its low
    // bits.
    static std::uint64_t Hash(Node parent, std::string_view name);
    // The number of nodes, the root's included; every node is below it.
    std::size_t Size() const { return nodes_.size(); }
    // The bytes the index has taken from the heap.
    std::size_t HeldBytes() const;

    void SetPlace(Node node, std::size_t place) { nodes_[node].place = static_cast<std::uint32_t>(place); }
    void ClearPlace(Node node) { nodes_[node].place = kNoPlace; }
    std::optional<std::size_t> Place(Node node) const;
    // The place of the path's key; none when the path was not added or has no place of its own.
    std::optional<std::size_t> PlaceOf(const KeyPath &path) const;

private:
    static constexpr std::uint32_t kNoPlace = UINT32_MAX;

    struct Data {
        Node parent = kRoot;
        // Where the name starts in names_; it ends where the next node's starts.
        std::uint32_t nameStart = 0;
        std::uint32_t place = kNoPlace;
    };

    std::optional<Node> Child(Node parent, std::string_view name) const;
    // The free slot in which a node of that hash goes.
    std::size_t FreeSlot(std::uint64_t hash) const;
    std::size_t Mask() const { return slots_.size() - 1; }
    void Grow();

    std::string names_;  // Every node's name, one after another.
    std::vector<Data> nodes_{Data{}};
    // The nodes other than the root by their parent and folded name, in open addressing: kRoot marks a free slot.
    // Its size is a power of two, and at most about three quarters of it are taken. Beside each slot a few bits of
    // the hash of what it holds, so a search passes most other slots without reading their nodes.
    std::vector<Node> slots_;
    std::vector<std::uint8_t> tags_;
};

}  // namespace hoarvale::platform
