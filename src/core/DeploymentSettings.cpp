/*
 * Keeps named text settings in one static table, each with a kind that decides how a new value is
 * checked. Load turns the entries of a JSON object into text and passes them to Set, which checks
 * a value, stores it and then copies it into Configs if it has a field there. Get and Names read
 * the same table, which is filled on first use.
 */
#include "core/DeploymentSettings.h"

#include <nlohmann/json.hpp>
#include <cctype>
#include <string_view>

#include "core/Configs.h"
#include "engine/core/Log.h"
#include "engine/platform/SandboxStore.h"
#include "engine/io/Json.h"
#include "engine/platform/AdNetwork.h"

namespace Kerfuzz {
namespace {

enum class Kind { Url, UrlList, Text, AdNetwork, Outcomes };

struct Setting {
    Kind kind;
    std::string value;
};

// Fills the table whenever it is empty, not just once, so clearing it in Reset brings the defaults
// back on the next call. UrlTimeServers is seeded from Configs, joined with a comma so that
// SplitList can take it apart again.
std::map<std::string, Setting>& Table() {
    static std::map<std::string, Setting> table;
    if (table.empty()) {
        table = {
            {"UrlTimeServers", {Kind::UrlList, Configs::UrlTimeServers[0] + "," + Configs::UrlTimeServers[1]}},
            {"AdUrl", {Kind::Url, ""}},
            {"RateUsUrl", {Kind::Url, ""}},
            {"LocalizationSourceUrl", {Kind::Url, ""}},
            {"StorePageUrl", {Kind::Url, ""}},
            {"PrivacyPolicyUrl", {Kind::Url, ""}},
            {"AdSdkKey", {Kind::Text, ""}},
            {"InterstitialAdUnitId", {Kind::Text, ""}},
            {"RewardedAdUnitId", {Kind::Text, ""}},
            {"AdNetwork", {Kind::AdNetwork, ""}},
            // The sandbox store's answers to purchases without a dialog ("ok,cancel,..."), and whether
            // its initialisation succeeds ("ok" or "fail").
            {"SandboxStore", {Kind::Outcomes, "ok"}},
            {"SandboxStoreInit", {Kind::Text, "ok"}},
        };
    }
    return table;
}

std::vector<std::string> SplitList(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    // The start may equal the length, so a trailing comma yields a last empty part: "a," gives "a"
    // and "", and an empty text gives one empty part. The check for exactly two addresses in Set
    // counts these parts too.
    while (start <= s.size()) {
        const size_t comma = s.find(',', start);
        out.push_back(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// Copies a setting into Configs if it has a field there; other names stay in the table alone. The
// value must have passed the checks in Set, because the time servers are taken as parts 0 and 1
// without counting them again.
void Apply(const std::string& name, const std::string& value) {
    if (name == "UrlTimeServers") {
        auto parts = SplitList(value);
        Configs::SetUrlTimeServers(parts[0], parts[1]);
    } else if (name == "LocalizationSourceUrl") {
        Configs::LocalizationSourceUrl = value;
    }
}

}  // namespace

bool DeploymentSettings::IsFullUrl(const std::string& url) {
    // scheme://host[:port]/path, with a plain host name or address and no spaces anywhere.
    std::string_view rest = url;
    if (rest.rfind("https://", 0) == 0) rest.remove_prefix(8);
    else if (rest.rfind("http://", 0) == 0) rest.remove_prefix(7);
    else return false;
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos || slash == 0) return false;
    std::string_view host = rest.substr(0, slash);
    if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
        const std::string_view port = host.substr(colon + 1);
        if (port.empty() || port.size() > 5) return false;
        for (char c : port)
            if (c < '0' || c > '9') return false;
        host = host.substr(0, colon);
    }
    if (host.empty()) return false;
    // The cast matters: std::isalnum is undefined for a negative char, which a non-ASCII byte can
    // be.
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
    // The host has passed a stricter test by now, so this scan matters for the path and query
    // after it.
    for (char c : rest)
        if (std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

bool DeploymentSettings::Set(const std::string& name, const std::string& value) {
    auto& table = Table();
    auto it = table.find(name);
    if (it == table.end()) {
        Engine::Log::Error("Unknown setting '{0}'", name);
        return false;
    }
    switch (it->second.kind) {
        case Kind::Url:
            // An empty address switches the service off.
            if (!value.empty() && !IsFullUrl(value)) {
                Engine::Log::Error("Setting '{0}': '{1}' is not a full address (scheme, host and path)", name, value);
                return false;
            }
            break;
        case Kind::UrlList: {
            auto parts = SplitList(value);
            if (parts.size() != 2 || !IsFullUrl(parts[0]) || !IsFullUrl(parts[1])) {
                Engine::Log::Error("Setting '{0}': expected two full addresses separated by a comma, got '{1}'", name,
                                   value);
                return false;
            }
            break;
        }
        case Kind::Text: break;
        case Kind::AdNetwork: {
            // Parsed just to learn whether the value is acceptable; the result is dropped and the
            // original text is what gets stored.
            Engine::Platform::AdNetworkSettings parsed;
            std::string error;
            if (!Engine::Platform::AdNetworkSettings::Parse(value, parsed, error)) {
                Engine::Log::Error("Setting '{0}': {1}", name, error);
                return false;
            }
            break;
        }
        case Kind::Outcomes: {
            std::deque<Engine::Platform::PurchaseOutcome> outcomes;
            if (!Engine::Platform::ParseOutcomes(value, outcomes)) return false;
            break;
        }
    }
    // Reached after the checks of the setting's kind, so a refused value leaves both the table and
    // Configs unchanged.
    it->second.value = value;
    Apply(name, value);
    return true;
}

bool DeploymentSettings::Load(const std::string& path) {
    nlohmann::json j;
    // An unreadable file or a top level that isn't an object ends the load before any setting is
    // touched.
    if (!Engine::ReadJsonFile(path, j)) return false;
    if (!j.is_object()) {
        Engine::Log::Error("{0}: settings must be a JSON object", path);
        return false;
    }
    bool ok = true;
    for (auto& [name, v] : j.items()) {
        std::string value;
        if (v.is_string()) {
            value = v.get<std::string>();
        } else if (v.is_array()) {
            for (size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_string()) {
                    Engine::Log::Error("{0}: setting '{1}' must be a list of texts", path, name);
                    value.clear();
                    break;
                }
                // Lists are joined into the comma form that Set expects: ["a", "b"] becomes "a,b".
                value += (i ? "," : "") + v[i].get<std::string>();
            }
        } else {
            Engine::Log::Error("{0}: setting '{1}' must be a text", path, name);
            // Just this entry is skipped; the loop goes on with the later ones, and the final
            // result is false.
            ok = false;
            continue;
        }
        if (!Set(name, value)) {
            Engine::Log::Error("{0}: setting '{1}' is kept at its default", path, name);
            ok = false;
        }
    }
    return ok;
}

std::string DeploymentSettings::Get(const std::string& name) {
    auto it = Table().find(name);
    // An unknown name gives an empty text, which a caller can't tell from a known setting that is
    // empty.
    return it == Table().end() ? std::string() : it->second.value;
}

std::vector<std::string> DeploymentSettings::Names() {
    std::vector<std::string> out;
    for (auto& [n, s] : Table()) out.push_back(n);
    return out;
}

// Configs has to be restored before the table is filled again, because Table takes its time-server
// default from there.
void DeploymentSettings::Reset() {
    Configs::SetUrlTimeServers("https://worldtimeapi.org/api/timezone/Etc/UTC",
                               "http://worldclockapi.com/api/json/utc/now");
    Configs::LocalizationSourceUrl.clear();
    Table().clear();
}

}  // namespace Kerfuzz
