/*
 * Replaces both time-service addresses together, moving the passed strings in.
 */
#include "core/Configs.h"

#include <utility>

namespace Kerfuzz {

void Configs::SetUrlTimeServers(std::string first, std::string second) {
    UrlTimeServers = {std::move(first), std::move(second)};
}

}  // namespace Kerfuzz
