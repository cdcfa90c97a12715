#pragma once
// A record read from one record of an online settings sheet. Each field a sheet fills is listed
// with its column key (ParseField) in the record's CsvFields(); a field whose column is missing,
// empty, not a number or out of the field's range keeps its initial value and is not marked filled,
// so whoever copies the record over offline settings copies only what the sheet really gave.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "monetisation/CsvGrid.h"

/// The column key of a field read from a sheet.
struct ParseField {
    std::string Value;
    explicit ParseField(std::string value) : Value(std::move(value)) {}
};

class BaseCsvData {
public:
    /// Column "id".
    int32_t Id = 0;

    /// The sheet gave field `key` a usable value.
    bool IsFilled(std::string_view key) const { return _filled.contains(std::string(key)); }
    /// Fields the sheet filled, "id" not counted.
    size_t FilledSettings() const { return _filled.size() - (_filled.contains("id") ? 1 : 0); }

    /// One field of a record: its column key, its name in logs, where it lives, and the values it takes.
    template <class R, class T>
    struct Field {
        ParseField Key;
        const char* Name;
        T R::*Member;
        bool (*Valid)(T) = nullptr;
    };
    template <class R, class T>
    static Field<R, T> MakeField(const char* key, const char* name, T R::*member, bool (*valid)(T) = nullptr) {
        return Field<R, T>{ParseField(key), name, member, valid};
    }

    /// Text to a 32-bit integer or float: decimal text, spaces around it allowed.
    static bool Convert(std::string_view text, int32_t& out, std::string& error);
    static bool Convert(std::string_view text, float& out, std::string& error);
    static const char* TypeName(int32_t) { return "Int32"; }
    static const char* TypeName(float) { return "Single"; }

protected:
    /// Fills `self`'s listed fields and then Id from `record` (logging what cannot be read).
    template <class R>
    void Fill(R& self, const Kerfuzz::Csv::CsvRecord& record) {
        std::apply([&](const auto&... f) { (FillField(self, record, f), ...); }, R::CsvFields());
        FillField(static_cast<BaseCsvData&>(self), record, MakeField<BaseCsvData, int32_t>("id", "Id", &BaseCsvData::Id));
    }

private:
    template <class R, class T>
    void FillField(R& self, const Kerfuzz::Csv::CsvRecord& record, const Field<R, T>& f) {
        const auto column = record.find(f.Key.Value);
        if (column == record.end()) {
            LogMissing(f.Key.Value, f.Name);
            return;
        }
        if (column->second.empty() || column->second.front().empty()) return;
        const std::string& text = column->second.front();
        T value{};
        std::string error;
        if (!Convert(text, value, error)) {
            LogUnparsed(error, f.Name, f.Key.Value, text, TypeName(value));
            return;
        }
        if (f.Valid && !f.Valid(value)) {
            LogOutOfRange(f.Name, f.Key.Value, text);
            return;
        }
        self.*f.Member = value;
        _filled.insert(f.Key.Value);
    }
    static void LogMissing(const std::string& key, const char* field);
    static void LogUnparsed(const std::string& error, const char* field, const std::string& key,
                            const std::string& value, const char* type);
    static void LogOutOfRange(const char* field, const std::string& key, const std::string& value);

    std::set<std::string> _filled;
};
