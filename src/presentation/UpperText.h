#pragma once
// Shows the text of the same object in capitals, by the current language's rules (Turkish dotted and
// dotless i included). The upper-casing happens at the end of the frame in which the component is
// enabled or asked again, after anything else set the text during that frame.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/routines/Routine.h"

namespace Engine::UI {
class Text;
}

namespace Kerfuzz::UI {

class UpperText final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(UpperText)

    void Awake() override;
    void OnEnable() override;
    /// Upper-cases again at the end of this frame.
    void ToUpper();

    /// `text` (UTF-8) in capitals for the language `languageCode` ("tr", "tr-TR" ... use the Turkish
    /// i). Letters of the Latin and Cyrillic alphabets are mapped one to one; anything else, and bytes
    /// that are not UTF-8, stay as they are.
    static std::string ToUpperString(std::string_view text, std::string_view languageCode);

private:
    Engine::Routine UpperAtEndOfFrame();
    Engine::UI::Text* _text = nullptr;
};

}  // namespace Kerfuzz::UI
