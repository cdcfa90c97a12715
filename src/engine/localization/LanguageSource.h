#pragma once
// One set of translation tables: its languages and, for each term key, one text per language.
// Tables come in as CSV: a header row with a "Key" column and one column per language named
// "Language name [code]" (for example "Portuguese [pt-BR]"); other columns (notes) are ignored.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/localization/CsvReader.h"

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

    bool HasTerm(std::string_view term) const { return terms_->texts.contains(std::string(term)); }
    /// The text of `term` in the language at `languageIndex`; false when the term or its text is missing.
    bool TryGetTranslation(std::string_view term, int languageIndex, std::string& out) const;
    /// Term keys in the order they were first imported.
    const std::vector<std::string>& TermKeys() const { return terms_->order; }
    /// Changes with every change of languages or texts, so a copy can tell whether it fell behind.
    uint64_t Generation() const { return generation_; }

    /// Merges a CSV table into the source: new languages and terms are added, non-empty cells
    /// replace the texts they name, empty cells keep what was there. Returns false with `error`
    /// (and changes nothing) when the text isn't a table of this form. `changed` tells whether any
    /// text or language was added or replaced.
    bool ImportCsv(std::string_view text, std::string& error, bool* changed = nullptr);
    /// ImportCsv of a table already split into rows (CsvReader::Parse, which may run on any thread).
    bool ImportRows(const std::vector<CsvReader::Row>& rows, std::string& error, bool* changed = nullptr);

private:
    int AddLanguage(const std::string& name, const std::string& code);

    std::string name_;
    std::string onlineUrl_;
    std::vector<LanguageData> languages_;
    // The texts are shared between copies of a source until one of them changes them (then it gets
    // its own): a copy to import a large table into on a worker costs nothing on the main thread,
    // and texts another copy still reads are never changed under it.
    struct Terms {
        std::unordered_map<std::string, std::vector<std::string>> texts;  // text per language index
        std::vector<std::string> order;
    };
    Terms& MutableTerms();

    std::shared_ptr<Terms> terms_ = std::make_shared<Terms>();
    uint64_t generation_ = 0;
};

}  // namespace Engine
