/*
 * Merges CSV tables into one set of languages and terms and answers lookups by term and language
 * index. ImportCsv splits the text and hands the rows to ImportRows, which checks the header
 * before it changes anything, then adds languages and texts. Languages are only appended, so an
 * index stays valid as the position of a language's text in each term's list. Changes to languages
 * or texts also raise the generation, by which a holder of a copy can tell that the source moved
 * on.
 */
#include "engine/localization/LanguageSource.h"

#include <algorithm>
#include <cctype>

#include "engine/localization/CsvReader.h"

namespace Engine {
namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts matter for UTF-8 bytes above 127: std::tolower is undefined for negative values
    // other than EOF.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// "Portuguese [pt-BR]" -> name and code; false for a column that names no language.
bool ParseLanguageHeader(std::string_view header, std::string& name, std::string& code) {
    // The last brackets count, so a name may contain some itself. In "Portuguese [pt-BR]" they are
    // at 11 and 17: the name is the first 11 characters, trimmed, and the code the 17 - 11 - 1 = 5
    // characters after the opening one.
    const size_t open = header.rfind('[');
    const size_t close = header.rfind(']');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
    name = Trim(header.substr(0, open));
    code = Trim(header.substr(open + 1, close - open - 1));
    return !name.empty() && !code.empty();
}

}  // namespace

int LanguageSource::FindLanguageByCode(std::string_view code) const {
    for (size_t i = 0; i < languages_.size(); ++i)
        if (EqualsIgnoreCase(languages_[i].Code, code)) return static_cast<int>(i);
    return -1;
}

int LanguageSource::FindLanguageByName(std::string_view name) const {
    for (size_t i = 0; i < languages_.size(); ++i)
        if (languages_[i].Name == name) return static_cast<int>(i);
    return -1;
}

bool LanguageSource::SetLanguageEnabled(std::string_view code, bool enabled) {
    const int index = FindLanguageByCode(code);
    if (index < 0) return false;
    languages_[static_cast<size_t>(index)].Enabled = enabled;
    // Raised even when the flag already had this value.
    ++generation_;
    return true;
}

bool LanguageSource::TryGetTranslation(std::string_view term, int languageIndex, std::string& out) const {
    const auto it = terms_->texts.find(std::string(term));
    // A term's list reaches only as far as the highest language index given a text, so it can be
    // shorter than the list of languages. An index past its end is a missing text, as is an empty
    // string; `out` is then left alone.
    if (it == terms_->texts.end() || languageIndex < 0 || static_cast<size_t>(languageIndex) >= it->second.size()) return false;
    const std::string& text = it->second[static_cast<size_t>(languageIndex)];
    if (text.empty()) return false;
    out = text;
    return true;
}

LanguageSource::Terms& LanguageSource::MutableTerms() {
    // Copies the texts while another source still points at them. Code that changes texts must get
    // them through here, or the change would show up in the other copies.
    if (terms_.use_count() > 1) terms_ = std::make_shared<Terms>(*terms_);
    return *terms_;
}

int LanguageSource::AddLanguage(const std::string& name, const std::string& code) {
    // A known code keeps its first name and its enabled flag; the name passed in is then ignored.
    if (const int index = FindLanguageByCode(code); index >= 0) return index;
    languages_.push_back(LanguageData{name, code, true});
    return static_cast<int>(languages_.size()) - 1;
}

bool LanguageSource::ImportCsv(std::string_view text, std::string& error, bool* changed) {
    // Set before parsing, so it is also false when the text can't be split.
    if (changed) *changed = false;
    std::vector<CsvReader::Row> rows;
    if (!CsvReader::Parse(text, rows, error)) return false;
    return ImportRows(rows, error, changed);
}

bool LanguageSource::ImportRows(const std::vector<CsvReader::Row>& rows, std::string& error, bool* changed) {
    if (changed) *changed = false;
    if (rows.empty()) {
        error = "the table is empty";
        return false;
    }

    const CsvReader::Row& header = rows.front();
    int keyColumn = -1;
    std::vector<std::pair<size_t, std::pair<std::string, std::string>>> languageColumns;  // column, (name, code)
    for (size_t c = 0; c < header.size(); ++c) {
        std::string name, code;
        // The first "Key" column wins. Header cells that are neither this column nor of the form
        // "name [code]" are skipped, which is how note columns are ignored.
        if (keyColumn < 0 && EqualsIgnoreCase(Trim(header[c]), "Key")) keyColumn = static_cast<int>(c);
        else if (ParseLanguageHeader(header[c], name, code)) languageColumns.push_back({c, {name, code}});
    }
    if (keyColumn < 0) {
        error = "the header has no \"Key\" column";
        return false;
    }
    if (languageColumns.empty()) {
        error = "the header names no language (columns like \"English [en-US]\")";
        return false;
    }

    bool any = false;
    // The header has passed its checks by now; the failures above leave texts, languages and
    // generation as they were.
    Terms& terms = MutableTerms();
    ++generation_;
    // Maps each language column of this table to its index in the source; the two differ when the
    // table lists languages in another order or leaves some out.
    std::vector<int> indexOf;
    for (const auto& [column, language] : languageColumns) {
        const size_t before = languages_.size();
        indexOf.push_back(AddLanguage(language.first, language.second));
        any |= languages_.size() != before;
    }
    for (size_t r = 1; r < rows.size(); ++r) {
        const CsvReader::Row& row = rows[r];
        if (static_cast<size_t>(keyColumn) >= row.size()) continue;
        const std::string key = Trim(row[static_cast<size_t>(keyColumn)]);
        if (key.empty()) continue;
        // A key that occurs again, in this table or a later one, updates the same entry and keeps
        // its place in the order. A new key without any text is added but doesn't count as a
        // change.
        auto [it, inserted] = terms.texts.try_emplace(key);
        if (inserted) terms.order.push_back(key);
        std::vector<std::string>& texts = it->second;
        for (size_t l = 0; l < languageColumns.size(); ++l) {
            const size_t column = languageColumns[l].first;
            if (column >= row.size() || row[column].empty()) continue;
            const auto index = static_cast<size_t>(indexOf[l]);
            // Grows the list up to this index and never shrinks it. For index 2 in an empty list
            // it becomes 3 long, and slots 0 and 1 hold empty strings, which read as missing.
            if (texts.size() <= index) texts.resize(index + 1);
            if (texts[index] != row[column]) {
                texts[index] = row[column];
                any = true;
            }
        }
    }
    if (changed) *changed = any;
    return true;
}

}  // namespace Engine
