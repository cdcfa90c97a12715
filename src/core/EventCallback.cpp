/*
 * Builds the message text of a callback identity from its signature, plus the target, key or
 * function address. Two methods of one signature on the same object give the same text, so it
 * can't replace operator==.
 */
#include "core/EventCallback.h"

#include <fmt/format.h>

#include <cstdint>
#include <cstring>

#include "core/EventClass.h"

std::string CallbackId::ToString() const {
    const std::string signature = signature_ ? EventClass::Demangle(signature_->name()) : std::string("callback");
    switch (kind_) {
        case Kind::Member:
            return fmt::format("{0} on {1}", signature, static_cast<const void*>(target_));
        case Kind::Function:
        {
            std::uintptr_t address = 0;
            // Reads back the pointer bytes stored by CallbackId::Function as an integer.
            std::memcpy(&address, method_.data(), sizeof address);
            return fmt::format("{0} at {1:#x}", signature, address);
        }
        case Kind::Keyed:
            return fmt::format("{0} keyed {1}", signature, static_cast<const void*>(target_));
        case Kind::None:
            break;
    }
    return "empty callback";
}
