#pragma once
// Resolves the names that components hold (mesh, texture, sprite) to library
// ids once per component and name, so a frame compares a string it already
// holds instead of searching the library.

#include <engine/log.h>

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace engine::gfx {

class NameCache {
public:
    /// The id of `name` as held by `owner`, looked up with `find(name)` when
    /// first seen or changed; `what` names the kind for the one log line a
    /// missing name gets.
    template <class Find> int Resolve(const void* owner, const std::string& name, const char* what, Find&& find) {
        auto it = entries_.find(owner);
        if (it != entries_.end() && it->second.name == name) return it->second.id;
        int id = name.empty() ? -1 : find(name);
        if (id < 0 && !name.empty() && warned_.insert(name).second)
            LogError("{} \"{}\" is not in the content library", what, name);
        if (it == entries_.end()) entries_.emplace(owner, Entry{name, id});
        else it->second = {name, id};
        return id;
    }
    /// Forgets every entry once far more owners were seen than live now
    /// (components come and go with scenes; addresses get reused).
    void Trim(size_t live) {
        if (entries_.size() > 2 * live + 256) entries_.clear();
    }

private:
    struct Entry {
        std::string name;
        int id = -1;
    };
    std::unordered_map<const void*, Entry> entries_;
    std::unordered_set<std::string> warned_;
};

}  // namespace engine::gfx
