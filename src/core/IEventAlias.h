#pragma once
// Implemented by an event class that may also be sent by name (GameEventsInstaller registers it).
#include <string>
#include <vector>

class IEventAlias {
public:
    virtual ~IEventAlias() = default;
    /// Names under which the implementing event class may be sent.
    virtual std::vector<std::string> Aliases() const = 0;
};
