/*
 * Keeps one list of callbacks per update phase and runs it in registration order. Each list pairs
 * a vector of entries with a map from owner to slot, through which adding, replacing and removing
 * find their entry. Removal only marks the entry; the gaps are closed once no dispatch is running
 * over that list, so the slots a running loop counts through stay where they are.
 */
#include "engine/dispatch/UpdateDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Log.h"

namespace Engine {
namespace {

struct Entry {
    const void* owner;
    std::function<void()> callback;
    bool removed = false;
};

struct PhaseList {
    std::vector<Entry> entries;
    std::unordered_map<const void*, size_t> index;  // owner -> slot
    // A depth rather than a flag, because a callback may dispatch the same phase again.
    int dispatching = 0;
    bool holes = false;

    void Compact() {
        if (!holes || dispatching) return;
        size_t w = 0;
        for (size_t r = 0; r < entries.size(); ++r) {
            if (entries[r].removed) continue;
            // With slots live, removed, live, the third entry moves to slot 1 and its owner's
            // index is rewritten to match.
            if (w != r) entries[w] = std::move(entries[r]);
            index[entries[w].owner] = w;
            ++w;
        }
        entries.resize(w);
        holes = false;
    }
};

// The enumerators' values 0 to 2 are the array subscripts.
PhaseList& List(UpdatePhase p) {
    static PhaseList lists[3];
    return lists[static_cast<int>(p)];
}

}  // namespace

void UpdateDispatcher::Add(UpdatePhase phase, const void* owner, std::function<void()> callback) {
    auto& l = List(phase);
    if (auto it = l.index.find(owner); it != l.index.end()) {
        l.entries[it->second].callback = std::move(callback);
        return;
    }
    l.index[owner] = l.entries.size();
    l.entries.push_back({owner, std::move(callback)});
}

bool UpdateDispatcher::Remove(UpdatePhase phase, const void* owner) {
    auto& l = List(phase);
    auto it = l.index.find(owner);
    if (it == l.index.end()) return false;
    l.entries[it->second].removed = true;
    // An owner that registers again during the same dispatch gets a fresh entry at the end, since
    // its old slot can no longer be found.
    l.index.erase(it);
    l.holes = true;
    l.Compact();
    return true;
}

bool UpdateDispatcher::Contains(UpdatePhase phase, const void* owner) { return List(phase).index.count(owner) != 0; }

void UpdateDispatcher::RemoveAll(const void* owner) {
    for (int p = 0; p < 3; ++p) Remove(static_cast<UpdatePhase>(p), owner);
}

void UpdateDispatcher::Dispatch(UpdatePhase phase) {
    auto& l = List(phase);
    ++l.dispatching;
    const size_t n = l.entries.size();  // entries added now wait for the next dispatch
    for (size_t i = 0; i < n; ++i) {
        if (l.entries[i].removed) continue;
        // Copy: the callback may replace or remove itself.
        auto cb = l.entries[i].callback;
        try {
            cb();
        } catch (const std::exception& e) {
            Log::Error("An update callback failed: {0}", e.what());
        }
    }
    --l.dispatching;
    l.Compact();
}

int UpdateDispatcher::Count(UpdatePhase phase) { return static_cast<int>(List(phase).index.size()); }

void UpdateDispatcher::Clear() {
    for (int p = 0; p < 3; ++p) {
        auto& l = List(static_cast<UpdatePhase>(p));
        l.entries.clear();
        l.index.clear();
        l.holes = false;
    }
}

}  // namespace Engine
