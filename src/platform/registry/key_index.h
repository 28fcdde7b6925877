#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/registry/registry_types.h"

namespace hoarvale::platform {

// Key paths held as a tree of names compared without letter case, each node with the place of its key in a list of
// keys if it has one. A path is found or added in time in proportion to its length, and each name is held once
// however many keys lie below it, so a key thousands of levels deep costs memory in proportion to its own path.
class KeyIndex {
public:
    using Node = std::size_t;
    // The node of the empty path, parent of the first names.
    static constexpr Node kRoot = 0;

    // The path's node, added with the nodes of its parents when new.
    Node Add(const KeyPath &path);
    // The path's node; none when neither the path nor a path below it was added.
    std::optional<Node> Find(const KeyPath &path) const;
    Node Parent(Node node) const { return nodes_[node].parent; }
    // The number of nodes, the root's included; every node is below it.
    std::size_t Size() const { return nodes_.size(); }

    void SetPlace(Node node, std::size_t place) { nodes_[node].place = place; }
    std::optional<std::size_t> Place(Node node) const { return nodes_[node].place; }
    // The place of the path's key; none when the path was not added or has no place of its own.
    std::optional<std::size_t> PlaceOf(const KeyPath &path) const;

private:
    struct Data {
        Node parent = kRoot;
        std::optional<std::size_t> place;
    };
    struct Child {
        Node parent = kRoot;
        std::string name;  // Folded.

        bool operator==(const Child &) const = default;
    };
    struct ChildHash {
        std::size_t operator()(const Child &child) const;
    };

    std::vector<Data> nodes_{Data{}};
    std::unordered_map<Child, Node, ChildHash> children_;
};

}  // namespace hoarvale::platform
