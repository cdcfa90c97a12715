#pragma once
// One set of translation tables: its languages and, for each term key, one text per language.
// Tables come in as CSV: a header row with a "Key" column and one column per language named
// "Language name [code]" (for example "Portuguese [pt-BR]"); other columns (notes) are ignored.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine {

struct LanguageData {
    std::string Name;
    /// Language code with its region, "en-US".
    std::string Code;
    bool Enabled = true;
};

class LanguageSource {
public:
    explicit LanguageSource(std::string name = {}) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    /// Address of the spreadsheet's CSV export the source refreshes from; empty: none.
    const std::string& OnlineUrl() const { return onlineUrl_; }
    void SetOnlineUrl(std::string url) { onlineUrl_ = std::move(url); }

    const std::vector<LanguageData>& Languages() const { return languages_; }
    /// Index of the language with exactly this code (letter case ignored), or -1.
    int FindLanguageByCode(std::string_view code) const;
    /// Index of the language with this name, or -1.
    int FindLanguageByName(std::string_view name) const;
    /// False when no language has that code.
    bool SetLanguageEnabled(std::string_view code, bool enabled);

    bool HasTerm(std::string_view term) const { return terms_.contains(std::string(term)); }
    /// The text of `term` in the language at `languageIndex`; false when the term or its text is missing.
    bool TryGetTranslation(std::string_view term, int languageIndex, std::string& out) const;
    /// Term keys in the order they were first imported.
    const std::vector<std::string>& TermKeys() const { return termOrder_; }

    /// Merges a CSV table into the source: new languages and terms are added, non-empty cells
    /// replace the texts they name, empty cells keep what was there. Returns false with `error`
    /// (and changes nothing) when the text isn't a table of this form. `changed` tells whether any
    /// text or language was added or replaced.
    bool ImportCsv(std::string_view text, std::string& error, bool* changed = nullptr);

private:
    int AddLanguage(const std::string& name, const std::string& code);

    std::string name_;
    std::string onlineUrl_;
    std::vector<LanguageData> languages_;
    std::unordered_map<std::string, std::vector<std::string>> terms_;  // text per language index
    std::vector<std::string> termOrder_;
};

}  // namespace Engine
