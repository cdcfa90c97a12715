#pragma once
// The base of every save record: reading and writing through the record's SaveFields() (SaveJson.h).
// T is the record class itself.
#include <memory>
#include <string>

#include "engine/core/Log.h"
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
            const SaveJsonValue parsed = SaveJsonValue::parse(json);
            if (!parsed.is_object()) SaveJson::Fail(parsed, "Object", "");
            auto record = std::make_shared<T>();
            SaveJson::Read(parsed, *record, "");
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
