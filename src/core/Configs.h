#pragma once
// Game-wide feature switches and the addresses of the trusted-time services.
#include <array>
#include <string>

namespace Kerfuzz {

class Configs {
public:
    Configs() = delete;

    /// The resurrection offer is available after an elimination.
    static inline bool ResurrectionFeature = true;
    /// Advertisements are available.
    static inline bool AdFeature = true;
    /// Two public UTC time services answering JSON, asked in this order: the first over HTTPS
    /// ("/api/timezone/Etc/UTC"), the second over plain HTTP ("/api/json/utc/now").
    static inline std::array<std::string, 2> UrlTimeServers = {
        "https://worldtimeapi.org/api/timezone/Etc/UTC",
        "http://worldclockapi.com/api/json/utc/now",
    };

    /// CSV export of the online spreadsheet the translation tables refresh from at start-up;
    /// empty: no online refresh, the shipped tables are used.
    static inline std::string LocalizationSourceUrl;

    /// Replaces the time-service addresses (deployment settings, command line, tests).
    static void SetUrlTimeServers(std::string first, std::string second);
};

}  // namespace Kerfuzz
