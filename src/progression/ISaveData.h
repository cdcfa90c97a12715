#pragma once
// A save record as the save manager stores it: read from its JSON text, written back as indented JSON.
#include <memory>
#include <string>

namespace Kerfuzz::Save {

class ISaveData : public std::enable_shared_from_this<ISaveData> {
public:
    virtual ~ISaveData() = default;
    /// A new record read from `json`, or this record itself when `json` can't be read (logged).
    virtual std::shared_ptr<ISaveData> Load(const std::string& json) = 0;
    /// The record as indented JSON text.
    virtual std::string Save() const = 0;
};

}  // namespace Kerfuzz::Save
