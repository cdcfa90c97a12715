#pragma once
// Outside text (a downloaded body, a stored record) shown in a log line: only its start, so a huge or
// endless text can't flood the log.
#include <cstddef>
#include <string>
#include <string_view>

namespace Engine {

/// The first `maxBytes` bytes of `text` (never splitting a UTF-8 sequence), followed by the full size
/// when it was cut.
std::string LogExcerpt(std::string_view text, size_t maxBytes = 512);

}  // namespace Engine
