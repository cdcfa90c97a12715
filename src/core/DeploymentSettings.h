#pragma once
// Deployment settings: addresses of online services and pages and SDK keys. They come from
// assets/configs/Deployment.json and may be overridden for one run with --set NAME=VALUE.
#include <map>
#include <string>
#include <vector>

namespace Kerfuzz {

class DeploymentSettings {
public:
    /// Reads the settings file (a JSON object of NAME: text, or NAME: [texts] for lists).
    static bool Load(const std::string& path);
    /// Sets one setting; an unknown name or an address that isn't a full URL is refused (logged).
    static bool Set(const std::string& name, const std::string& value);
    static std::string Get(const std::string& name);
    static std::vector<std::string> Names();
    /// Back to the built-in defaults (tests).
    static void Reset();
    /// A full address: http or https scheme, a host and a path.
    static bool IsFullUrl(const std::string& url);
};

}  // namespace Kerfuzz
