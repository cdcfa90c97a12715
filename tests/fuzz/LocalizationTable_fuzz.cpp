// A localization table (CSV), shipped or downloaded, merged into a source and read back.
#include <string>
#include <string_view>

#include "engine/localization/LanguageSource.h"
#include "FuzzTarget.h"

KERFUZZ_FUZZ_TARGET(LocalizationTable) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Engine::LanguageSource source("Fuzz");
    std::string error;
    // Twice: the second import merges over the first, as a refresh from online does.
    for (int pass = 0; pass < 2; ++pass) {
        bool changed = false;
        if (!source.ImportCsv(text, error, &changed)) return;
    }
    std::string out;
    for (const auto& term : source.TermKeys())
        for (int i = 0; i < static_cast<int>(source.Languages().size()); ++i) source.TryGetTranslation(term, i, out);
    for (const auto& language : source.Languages()) {
        source.FindLanguageByCode(language.Code);
        source.SetLanguageEnabled(language.Code, false);
    }
}
