#include "platform/registry/key_index.h"

#include <functional>
#include <string_view>

#include "platform/base/sysutils.h"

namespace hoarvale::platform {

std::size_t KeyIndex::ChildHash::operator()(const Child &child) const
{
    // Nodes are numbered as they are added, so the nodes along a deep path, often all of one name, fall into
    // neighbouring buckets and are reached without a cache miss each.
    return std::hash<std::string_view>{}(child.name) + child.parent;
}

KeyIndex::Node KeyIndex::Add(const KeyPath &path)
{
    Node node = kRoot;
    for (const std::string &name : path) {
        const auto [found, added] = children_.try_emplace(Child{node, LowerCase(name)}, nodes_.size());
        if (added)
            nodes_.push_back(Data{node, std::nullopt});
        node = found->second;
    }
    return node;
}

std::optional<KeyIndex::Node> KeyIndex::Find(const KeyPath &path) const
{
    Node node = kRoot;
    for (const std::string &name : path) {
        const auto found = children_.find(Child{node, LowerCase(name)});
        if (found == children_.end())
            return std::nullopt;
        node = found->second;
    }
    return node;
}

std::optional<std::size_t> KeyIndex::PlaceOf(const KeyPath &path) const
{
    const std::optional<Node> node = Find(path);
    return node ? Place(*node) : std::nullopt;
}

}  // namespace hoarvale::platform
