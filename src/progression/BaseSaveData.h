#pragma once
// The base of every save record: reading and writing through the record's SaveFields() (SaveJson.h).
// T is the record class itself. A record may define OnLoaded() to settle values once read (a
// balance stored negative, say).
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/io/Json.h"
#include "progression/ISaveData.h"
#include "progression/SaveJson.h"

namespace Kerfuzz::Save {

template <class T>
class BaseSaveData : public ISaveData {
public:
    std::shared_ptr<ISaveData> Load(const std::string& json) override {
        if (json.empty()) {
            Engine::Log::Error("String for loading is null or empty!!!");
            return shared_from_this();
        }
        try {
            SaveJsonInput parsed;
            std::string error;
            if (!Engine::TryParseJson(json, parsed, error)) throw SaveFormatError(error);
            if (!parsed.is_object()) SaveJson::Fail(parsed, "Object", "");
            auto record = std::make_shared<T>();
            SaveJson::Read(parsed, *record, "");
            if constexpr (requires { record->OnLoaded(); }) record->OnLoaded();
            return record;
        } catch (const std::exception& e) {
            Engine::Log::Error("Save Exception {0}", e.what());
            return shared_from_this();
        }
    }

    std::string Save() const override {
        SaveJsonValue out;
        SaveJson::Write(out, static_cast<const T&>(*this));
        return SaveJson::Dump(out);
    }
};

}  // namespace Kerfuzz::Save
