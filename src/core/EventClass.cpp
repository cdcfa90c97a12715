/*
 * Numbers event classes and walks their parent chains. Classes are compared by the address of
 * their Info, which works because each class has one static instance.
 */
#include "core/EventClass.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <memory>

std::uint32_t EventClass::NextIndex() {
    // Atomic only because classes may first be seen during static initialisation of any unit.
    static std::atomic<std::uint32_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

std::string EventClass::Demangle(const char* mangled) {
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

bool EventClass::IsSameOrDerivedFrom(EventClass base) const {
    for (const Info* c = info_; c; c = c->parent)
        if (c == base.info_)
            return true;
    return false;
}

void* EventClass::ConvertTo(EventClass base, void* record) const {
    if (!base.info_)
        return nullptr;
    for (const Info* c = info_; c; c = c->parent) {
        if (c == base.info_)
            return record;
        // The address moves up one level together with c, so it fits the class compared next.
        record = c->toParent(record);
    }
    return nullptr;
}
