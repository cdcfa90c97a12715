#include "engine/io/Json.h"

#include <fstream>
#include <sstream>

namespace Engine {

namespace {

// nlohmann's own DOM builder, with the nesting depth counted on the way in so a deep document stops
// at the limit instead of being built (and later walked recursively) in full.
template <class BasicJson>
class DepthLimitedBuilder {
public:
    using number_integer_t = typename BasicJson::number_integer_t;
    using number_unsigned_t = typename BasicJson::number_unsigned_t;
    using number_float_t = typename BasicJson::number_float_t;
    using string_t = typename BasicJson::string_t;
    using binary_t = typename BasicJson::binary_t;

    DepthLimitedBuilder(BasicJson& root, int maxDepth, std::string& error)
        : dom_(root, false), maxDepth_(maxDepth), error_(error) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) { return dom_.number_float(v, s); }
    bool string(string_t& v) { return dom_.string(v); }
    bool binary(binary_t& v) { return dom_.binary(v); }
    bool key(string_t& v) { return dom_.key(v); }
    bool start_object(std::size_t n) { return Enter() && dom_.start_object(n); }
    bool end_object() { --depth_; return dom_.end_object(); }
    bool start_array(std::size_t n) { return Enter() && dom_.start_array(n); }
    bool end_array() { --depth_; return dom_.end_array(); }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        error_ = e.what();
        return false;
    }

private:
    bool Enter() {
        if (++depth_ <= maxDepth_) return true;
        error_ = "nested deeper than " + std::to_string(maxDepth_) + " levels";
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<BasicJson> dom_;
    int depth_ = 0;
    int maxDepth_;
    std::string& error_;
};

template <class BasicJson>
bool LoggedParse(std::string_view text, BasicJson& out, std::string_view source) {
    std::string error;
    if (TryParseJson(text, out, error)) return true;
    Log::Error("{0}: invalid JSON: {1}", source, error);
    return false;
}

}  // namespace

template <class BasicJson>
bool TryParseJson(std::string_view text, BasicJson& out, std::string& error, int maxDepth) {
    error.clear();
    // The parser takes a NUL byte for the end of the text and would ignore what follows; JSON text
    // never holds one (not even inside a string), so it is a damaged document.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        error = "a NUL byte at offset " + std::to_string(nul);
        return false;
    }
    BasicJson parsed;
    DepthLimitedBuilder<BasicJson> builder(parsed, maxDepth, error);
    bool ok = false;
    try {
        ok = BasicJson::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {  // allocation failure; the builder itself reports, never throws
        error = e.what();
        ok = false;
    }
    if (!ok) {
        if (error.empty()) error = "unreadable document";
        return false;
    }
    out = std::move(parsed);
    return true;
}

template bool TryParseJson(std::string_view, nlohmann::json&, std::string&, int);
template bool TryParseJson(std::string_view, nlohmann::ordered_json&, std::string&, int);

bool ParseJson(std::string_view text, nlohmann::json& out, std::string_view source) {
    return LoggedParse(text, out, source);
}
bool ParseJson(std::string_view text, nlohmann::ordered_json& out, std::string_view source) {
    return LoggedParse(text, out, source);
}

bool ReadJsonFile(const std::filesystem::path& path, nlohmann::json& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Log::Error("Can't open JSON file {0}", path.string());
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        Log::Error("Can't read JSON file {0}", path.string());
        return false;
    }
    return ParseJson(text.str(), out, path.string());
}

}  // namespace Engine
