#pragma once
// Registers the string aliases of the event classes that implement IEventAlias.
//
// C++ has no reflection to find those classes, so each one enrols itself once at start-up, in
// the .cpp that defines it (that file must be linked in, so put the line next to code that is
// used):
//
//   static const GameEventsInstaller::Registration<MyAliasedEvent> registerMyAliasedEvent;
//
// InstallBindings then makes one instance of every enrolled class with its parameterless
// constructor and registers its Aliases() for it. No event of the game has aliases today, so the
// table stays empty; the mechanism is kept for events that may be sent by name.
#include <concepts>
#include <memory>
#include <vector>

#include "core/EventClass.h"
#include "core/EventManager.h"
#include "core/IEventAlias.h"

class GameEventsInstaller {
public:
    /// One enrolled class: its identity and a way to make an instance to ask for its aliases.
    struct Entry {
        EventClass eventClass;
        std::unique_ptr<IEventAlias> (*create)();
    };

    /// Enrols T when constructed (use as a static object).
    template <class T>
    struct Registration {
        Registration() { Register<T>(); }
    };

    /// Enrols T once; later calls for the same class change nothing.
    template <class T>
        requires(std::derived_from<T, IEventAlias> && std::default_initializable<T> && !std::is_abstract_v<T>)
    static void Register() {
        Add(Entry{EventClass::Of<T>(), [] { return std::unique_ptr<IEventAlias>(std::make_unique<T>()); }});
    }
    /// Enrolled classes in enrolment order.
    static const std::vector<Entry>& Registered();

    explicit GameEventsInstaller(EventManager& eventManager) : _event_manager(eventManager) {}

    /// Registers the aliases of every enrolled class with the bus.
    void InstallBindings() { InstallBindings(_event_manager); }
    static void InstallBindings(EventManager& eventManager);

private:
    static void Add(Entry entry);
    static std::vector<Entry>& Table();

    EventManager& _event_manager;
};
