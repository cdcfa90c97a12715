/*
 * Stores subscriptions per event class and calls them synchronously when a record is sent. The
 * sends end in Dispatch, which runs over a snapshot built from the subscription list on demand.
 * Add and Remove change the list and drop its snapshot; while a send is running, dropped snapshots
 * and handlers are parked in the retired lists, and the outermost send frees them.
 */
#include "core/EventManager.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include "engine/core/Log.h"

void EventManager::Initialize() {
    Engine::Log::Info("Event manager initialized");
}

void EventManager::RegisterAlias(EventClass eventClass, const std::vector<std::string>& aliases) {
    for (const std::string& alias : aliases) {
        // try_emplace leaves an existing entry alone, so the first registration of an alias wins
        // and the remaining aliases are still processed.
        if (!_aliases.try_emplace(alias, eventClass).second)
            Engine::Log::Error("Already alias '{0}' registered", alias);
    }
}

int EventManager::UnregisterAlias(EventClass /*eventClass*/, const std::vector<std::string>& aliases) {
    // An alias is removed whichever class it names: the class argument only documents the call.
    int removed = 0;
    for (const std::string& alias : aliases)
        removed += static_cast<int>(_aliases.erase(alias));
    return removed;
}

EventClass EventManager::FindAlias(std::string_view alias) const {
    const auto it = _aliases.find(alias);
    return it == _aliases.end() ? EventClass() : it->second;
}

void EventManager::Add(EventClass eventClass, std::unique_ptr<EventHandler> handler) {
    const std::uint32_t index = eventClass.Index();
    // Growing the table moves the Subscribers objects, possibly in the middle of a send. Dispatch
    // copes because the snapshot it iterates over is a separate heap object that stays in place.
    if (index >= _events.size())
        _events.resize(index + 1);
    Subscribers& list = _events[index];
    // The duplicate check comes before the insertion, so a throw leaves the subscriptions as they
    // were.
    for (const auto& entry : list.entries)
        if (entry->Handler() == handler->Handler())
            throw std::invalid_argument("Already subscription " + handler->Handler().ToString());
    list.entries.push_back(std::move(handler));
    Invalidate(list);
}

bool EventManager::Remove(EventClass eventClass, const CallbackId& callback) {
    const std::uint32_t index = eventClass.Index();
    if (index >= _events.size())
        return false;
    Subscribers& list = _events[index];
    auto& entries = list.entries;
    // Moves matches to the end while the survivors keep their subscription order, which decides
    // the call order within a priority group.
    const auto first = std::stable_partition(entries.begin(), entries.end(),
                                             [&](const auto& entry) { return !(entry->Handler() == callback); });
    if (first == entries.end())
        return false;
    if (_sendDepth > 0) {
        // A running snapshot holds raw pointers to these handlers, so they are moved aside rather
        // than destroyed, even if this list has no current snapshot; an older one may still be in
        // use.
        std::move(first, entries.end(), std::back_inserter(_retiredHandlers));
        _hasRetired = true;
    }
    entries.erase(first, entries.end());
    if (entries.empty())
        entries.shrink_to_fit();  // the class no longer has a list
    Invalidate(list);
    return true;
}

void EventManager::Invalidate(Subscribers& list) {
    if (!list.snapshot)
        return;
    if (_sendDepth > 0) {
        _retiredSnapshots.push_back(std::move(list.snapshot));
        _hasRetired = true;
    }
    list.snapshot.reset();
}

std::unique_ptr<EventManager::Snapshot> EventManager::BuildSnapshot(const Subscribers& list) {
    std::vector<const EventHandler*> ordered;
    ordered.reserve(list.entries.size());
    for (const auto& entry : list.entries)
        ordered.push_back(entry.get());
    // The sort must be stable to keep subscription order inside a group. Subscriptions made as
    // Normal, Pre, Normal, Post are ordered Pre, Normal, Normal, Post, and their endsGroup flags
    // become true, false, true, true.
    std::stable_sort(ordered.begin(), ordered.end(), [](const EventHandler* a, const EventHandler* b) {
        return static_cast<std::int32_t>(a->SubscribeType()) < static_cast<std::int32_t>(b->SubscribeType());
    });

    auto snapshot = std::make_unique<Snapshot>();
    snapshot->calls.reserve(ordered.size());
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const bool endsGroup = i + 1 == ordered.size() || ordered[i + 1]->SubscribeType() != ordered[i]->SubscribeType();
        snapshot->calls.push_back({ordered[i]->DirectCall(), ordered[i], endsGroup});
    }
    return snapshot;
}

// Out of line and called from the catch block, so the send loop keeps a small frame.
[[gnu::noinline, gnu::cold]] void EventManager::LogHandlerError(EventClass eventClass, const EventHandler& handler) {
    try {
        // Rethrows the exception being handled to find its type, so this may be called only from
        // within a catch block; with no active exception, a bare throw ends the program.
        throw;
    } catch (const std::exception& e) {
        Engine::Log::Error("{0} handler {1} failed: {2}", eventClass.Name(), handler.Handler().ToString(), e.what());
    } catch (...) {
        Engine::Log::Error("{0} handler {1} failed with an unknown error", eventClass.Name(),
                           handler.Handler().ToString());
    }
}

void EventManager::Dispatch(EventClass eventClass, void* record) {
    const std::uint32_t index = eventClass.Index();
    if (index >= _events.size())
        return;
    Subscribers& list = _events[index];
    if (!list.snapshot) {
        if (list.entries.empty())
            return;  // nobody receives it; no error
        list.snapshot = BuildSnapshot(list);
    }
    // Held by address: a change made by a handler retires this snapshot instead of freeing it.
    const Snapshot& snapshot = *list.snapshot;

    struct DepthGuard {
        EventManager& bus;
        explicit DepthGuard(EventManager& b) : bus(b) { ++bus._sendDepth; }
        ~DepthGuard() {
            // A nested send brings the depth from 2 to 1 and frees nothing, since the outer loop
            // may still use the retired objects. The send that reaches 0 clears them.
            if (--bus._sendDepth == 0 && bus._hasRetired) {
                bus._retiredHandlers.clear();
                bus._retiredSnapshots.clear();
                bus._hasRetired = false;
            }
        }
    } guard(*this);

    bool stop = false;
    for (const Snapshot::Call& call : snapshot.calls) {
        try {
            // A handler that throws never completes this assignment, so it neither stops the send
            // nor undoes an earlier stop request. If a Pre handler returns false, the other Pre
            // handlers still run, while Normal and Post are skipped.
            stop |= !call.direct.fn(call.direct.callback, record);
        } catch (...) {
            LogHandlerError(eventClass, *call.handler);
        }
        if (call.endsGroup && stop)
            break;  // the rest of a stopping group has run; later groups do not
    }
}

void EventManager::Send(EventClass eventClass) {
    if (!eventClass.IsValid())
        return;
    struct Target {
        EventManager* bus;
        EventClass eventClass;
    } target{this, eventClass};
    // withNewRecord takes a plain function pointer, so the lambda can't capture and receives its
    // data through the context. Both target and the record live on the stack, which suffices
    // because the dispatch finishes before this call returns.
    eventClass.info()->withNewRecord(
        [](void* context, void* record) {
            auto* t = static_cast<Target*>(context);
            t->bus->Dispatch(t->eventClass, record);
        },
        &target);
}

bool EventManager::Send(std::string_view alias) {
    const EventClass eventClass = FindAlias(alias);
    if (!eventClass.IsValid())
        return false;
    Send(eventClass);
    // True means the alias was found, even if the class has no subscribers.
    return true;
}

std::size_t EventManager::SubscriberCount(EventClass eventClass) const {
    // Validity is tested first because Index dereferences the class info. The entries are counted,
    // not the snapshot, so changes made during a send show at once.
    if (!eventClass.IsValid() || eventClass.Index() >= _events.size())
        return 0;
    return _events[eventClass.Index()].entries.size();
}

bool EventManager::HasList(EventClass eventClass) const {
    return SubscriberCount(eventClass) > 0;
}
