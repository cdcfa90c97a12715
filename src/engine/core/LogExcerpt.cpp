/*
 * Shortens long text for logging and appends its full size in bytes.
 */
#include "engine/core/LogExcerpt.h"

#include <fmt/format.h>

namespace Engine {

std::string LogExcerpt(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // text[cut] is the first byte dropped; a continuation byte (10xxxxxx) there moves the cut
    // back.
    size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return fmt::format("{0}... ({1} bytes in all)", text.substr(0, cut), text.size());
}

}  // namespace Engine
