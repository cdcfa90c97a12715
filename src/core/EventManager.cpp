#include "core/EventManager.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

void EventManager::Initialize() {
    Engine::Log::Info("Event manager initialized");
}

void EventManager::RegisterAlias(EventClass eventClass, const std::vector<std::string>& aliases) {
    for (const std::string& alias : aliases) {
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
    if (index < _events.size() && _events[index]) {
        for (const auto& entry : _events[index]->entries)
            if (entry->Handler() == handler->Handler())
                throw std::invalid_argument("Already subscription " + handler->Handler().ToString());
    }
    if (index >= _events.size())
        _events.resize(index + 1);
    if (!_events[index])
        _events[index] = std::make_unique<Subscribers>();
    Subscribers& list = *_events[index];
    list.entries.push_back(std::move(handler));
    Invalidate(list);
}

bool EventManager::Remove(EventClass eventClass, const CallbackId& callback) {
    const std::uint32_t index = eventClass.Index();
    if (index >= _events.size() || !_events[index])
        return false;
    Subscribers& list = *_events[index];
    auto& entries = list.entries;
    const auto first = std::stable_partition(entries.begin(), entries.end(),
                                             [&](const auto& entry) { return !(entry->Handler() == callback); });
    if (first == entries.end())
        return false;
    if (_sendDepth > 0)
        std::move(first, entries.end(), std::back_inserter(_retiredHandlers));
    entries.erase(first, entries.end());
    Invalidate(list);
    if (entries.empty())
        _events[index].reset();
    return true;
}

void EventManager::Invalidate(Subscribers& list) {
    if (!list.snapshot)
        return;
    if (_sendDepth > 0)
        _retiredSnapshots.push_back(std::move(list.snapshot));
    list.snapshot.reset();
}

std::unique_ptr<EventManager::Snapshot> EventManager::BuildSnapshot(const Subscribers& list) {
    auto snapshot = std::make_unique<Snapshot>();
    auto& handlers = snapshot->handlers;
    handlers.reserve(list.entries.size());
    for (const auto& entry : list.entries)
        handlers.push_back(entry.get());
    std::stable_sort(handlers.begin(), handlers.end(), [](const EventHandler* a, const EventHandler* b) {
        return static_cast<std::int32_t>(a->SubscribeType()) < static_cast<std::int32_t>(b->SubscribeType());
    });
    for (std::size_t i = 1; i < handlers.size(); ++i)
        if (handlers[i]->SubscribeType() != handlers[i - 1]->SubscribeType())
            snapshot->groupEnds.push_back(static_cast<std::uint32_t>(i));
    snapshot->groupEnds.push_back(static_cast<std::uint32_t>(handlers.size()));
    return snapshot;
}

void EventManager::Dispatch(EventClass eventClass, void* record) {
    const std::uint32_t index = eventClass.Index();
    if (index >= _events.size() || !_events[index])
        return;
    Subscribers& list = *_events[index];
    if (!list.snapshot)
        list.snapshot = BuildSnapshot(list);
    // Held by address: a change made by a handler retires this snapshot instead of freeing it.
    const Snapshot& snapshot = *list.snapshot;

    struct DepthGuard {
        EventManager& bus;
        explicit DepthGuard(EventManager& b) : bus(b) { ++bus._sendDepth; }
        ~DepthGuard() {
            if (--bus._sendDepth == 0) {
                bus._retiredHandlers.clear();
                bus._retiredSnapshots.clear();
            }
        }
    } guard(*this);

    const EventHandler* const* handlers = snapshot.handlers.data();
    std::uint32_t i = 0;
    for (const std::uint32_t groupEnd : snapshot.groupEnds) {
        bool stop = false;
        for (; i < groupEnd; ++i) {
            try {
                if (!handlers[i]->Invoke(record))
                    stop = true;
            } catch (const std::exception& e) {
                Engine::Log::Error("{0} handler {1} failed: {2}", eventClass.Name(),
                                   handlers[i]->Handler().ToString(), e.what());
            } catch (...) {
                Engine::Log::Error("{0} handler {1} failed with an unknown error", eventClass.Name(),
                                   handlers[i]->Handler().ToString());
            }
        }
        if (stop)
            break;
    }
}

void EventManager::Send(EventClass eventClass) {
    if (!eventClass.IsValid())
        return;
    struct Target {
        EventManager* bus;
        EventClass eventClass;
    } target{this, eventClass};
    eventClass.info()->withNewRecord(
        [](void* context, void* record) {
            auto* t = static_cast<Target*>(context);
            t->bus->Dispatch(t->eventClass, record);
        },
        &target);
}

std::size_t EventManager::SubscriberCount(EventClass eventClass) const {
    if (!eventClass.IsValid())
        return 0;
    const std::uint32_t index = eventClass.Index();
    return index < _events.size() && _events[index] ? _events[index]->entries.size() : 0;
}

bool EventManager::HasList(EventClass eventClass) const {
    if (!eventClass.IsValid())
        return false;
    const std::uint32_t index = eventClass.Index();
    return index < _events.size() && _events[index] != nullptr;
}

bool EventManager::Send(std::string_view alias) {
    const EventClass eventClass = FindAlias(alias);
    if (!eventClass.IsValid())
        return false;
    Send(eventClass);
    return true;
}
