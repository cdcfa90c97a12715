/*
 * Enabling the component, or calling ToUpper, starts a routine that waits for the end of the frame
 * and then rewrites the text in place. The string is decoded one code point at a time, mapped and
 * encoded again, with undecodable bytes copied unchanged. The language is read when the routine
 * resumes, not when it was asked for. Running again on the result changes nothing, since capitals
 * map to themselves.
 */
#include "presentation/UpperText.h"

#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/routines/Routines.h"
#include "engine/ui/Text.h"
#include "ui/LocalizationWrapper.h"

namespace Kerfuzz::UI {

KERFUZZ_COMPONENT(UpperText);

namespace {

// Simple (one to one) upper-case mapping for the alphabets of the shipped languages.
char32_t UpperOf(char32_t c, bool turkish) {
    if (c >= U'a' && c <= U'z') return (turkish && c == U'i') ? U'\u0130' : c - 0x20;
    if (c < 0x80) return c;
    if (c == 0x00B5) return 0x039C;                                    // micro sign
    // The division sign (F7) sits among these letters; subtracting 0x20 would turn it into a
    // multiplication sign.
    if ((c >= 0x00E0 && c <= 0x00FE) && c != 0x00F7) return c - 0x20;  // à..þ (ß stays)
    if (c == 0x00FF) return 0x0178;                                    // ÿ
    // Must come before the pair rule below, which would turn 0131 into 0130, the dotted capital.
    if (c == 0x0131) return U'I';                                      // dotless ı
    if (c >= 0x0100 && c <= 0x0137) return (c & 1) ? c - 1 : c;        // Ā..ķ pairs (İ stays)
    // Here the capitals are the odd codes, so the parity test flips: 013A becomes 0139, while in
    // the range handled before 0101 becomes 0100.
    if (c >= 0x0139 && c <= 0x0148) return (c & 1) ? c : c - 1;        // Ĺ..ň
    if (c >= 0x014A && c <= 0x0177) return (c & 1) ? c - 1 : c;        // Ŋ..ŷ
    if (c >= 0x0179 && c <= 0x017E) return (c & 1) ? c : c - 1;        // Ź..ž
    if (c == 0x017F) return U'S';                                      // long s
    if (c >= 0x0218 && c <= 0x021B) return (c & 1) ? c - 1 : c;        // Ș ș Ț ț
    if (c >= 0x0430 && c <= 0x044F) return c - 0x20;                   // а..я
    if (c >= 0x0450 && c <= 0x045F) return c - 0x50;                   // ѐ..џ
    if (c >= 0x0460 && c <= 0x0481) return (c & 1) ? c - 1 : c;
    if (c >= 0x048A && c <= 0x04BF) return (c & 1) ? c - 1 : c;
    if (c >= 0x04C1 && c <= 0x04CE) return (c & 1) ? c : c - 1;
    if (c == 0x04CF) return 0x04C0;
    if (c >= 0x04D0 && c <= 0x052F) return (c & 1) ? c - 1 : c;
    // 1E96..1E9F do not follow the pairing of a capital with the next code, so they stay
    // unchanged.
    if (c >= 0x1E00 && c <= 0x1EFF && c != 0x1E9E && !(c >= 0x1E96 && c <= 0x1E9F))
        return (c & 1) ? c - 1 : c;                                    // Latin extended additional
    return c;
}

// Decodes one code point at `i`; 0 length for a byte that doesn't start valid UTF-8.
int Decode(std::string_view s, size_t i, char32_t& out) {
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t c0 = b(i);
    // The bounds check comes first, so a sequence cut off at the end of the text yields 0 instead
    // of a read past it.
    auto cont = [&](size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
    if (c0 < 0x80) return out = c0, 1;
    // C0 and C1 could only begin overlong forms of ASCII, so they are refused. C3 A9 gives (3 <<
    // 6) | 0x29 = 0xE9, é.
    if ((c0 & 0xE0) == 0xC0 && c0 >= 0xC2 && cont(i + 1)) return out = ((c0 & 0x1Fu) << 6) | (b(i + 1) & 0x3Fu), 2;
    if ((c0 & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
        out = ((c0 & 0x0Fu) << 12) | ((b(i + 1) & 0x3Fu) << 6) | (b(i + 2) & 0x3Fu);
        // Refuses overlong forms and surrogates. The value is already written by then, so callers
        // must check the length before using it.
        return out >= 0x800 && (out < 0xD800 || out > 0xDFFF) ? 3 : 0;
    }
    if ((c0 & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
        out = ((c0 & 0x07u) << 18) | ((b(i + 1) & 0x3Fu) << 12) | ((b(i + 2) & 0x3Fu) << 6) | (b(i + 3) & 0x3Fu);
        return out >= 0x10000 && out <= 0x10FFFF ? 4 : 0;
    }
    return 0;
}

void Encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsTurkish(std::string_view code) {
    // A third character must be a separator: "tr" and "tr_TR" match, "trv" doesn't.
    return code.size() >= 2 && (code[0] == 't' || code[0] == 'T') && (code[1] == 'r' || code[1] == 'R') &&
           (code.size() == 2 || code[2] == '-' || code[2] == '_');
}

}  // namespace

std::string UpperText::ToUpperString(std::string_view text, std::string_view languageCode) {
    const bool turkish = IsTurkish(languageCode);
    std::string out;
    out.reserve(text.size() + 4);
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const int n = Decode(text, i, c);
        if (n == 0) {
            out += text[i++];
            continue;
        }
        Encode(UpperOf(c, turkish), out);
        i += static_cast<size_t>(n);
    }
    return out;
}

void UpperText::Awake() { _text = GetComponent<Engine::UI::Text>(); }

void UpperText::OnEnable() { ToUpper(); }

void UpperText::ToUpper() {
    // An inactive component ignores the request; OnEnable makes up for it later.
    if (isActiveAndEnabled()) Engine::Routines::Start(this, UpperAtEndOfFrame(), "UpperText");
}

Engine::Routine UpperText::UpperAtEndOfFrame() {
    co_await Engine::WaitForEndOfFrame{};
    // Awake may have found no Text yet, so look again.
    if (!_text) _text = GetComponent<Engine::UI::Text>();
    if (_text)
        _text->text = ToUpperString(_text->text, Localization::LocalizationWrapper::CurLanguageCode());
}

}  // namespace Kerfuzz::UI
