/*
 * Keeps one function-local table of enrolled event classes, filled through Add, and walks it in
 * enrolment order to hand each class's aliases to the bus.
 */
#include "core/GameEventsInstaller.h"

#include <algorithm>

std::vector<GameEventsInstaller::Entry>& GameEventsInstaller::Table() {
    // Function-local so that enrolments made during static initialisation find it built.
    static std::vector<Entry> table;
    return table;
}

const std::vector<GameEventsInstaller::Entry>& GameEventsInstaller::Registered() {
    return Table();
}

void GameEventsInstaller::Add(Entry entry) {
    auto& table = Table();
    const bool known = std::any_of(table.begin(), table.end(),
                                   [&](const Entry& e) { return e.eventClass == entry.eventClass; });
    if (!known)
        table.push_back(entry);
}

void GameEventsInstaller::InstallBindings(EventManager& eventManager) {
    for (const Entry& entry : Table()) {
        // The instance lives for one pass only, and classes enrolled after this call stay unknown
        // to the bus until it runs again.
        const std::unique_ptr<IEventAlias> instance = entry.create();
        eventManager.RegisterAlias(entry.eventClass, instance->Aliases());
    }
}
