#pragma once
// Comma-separated tables as spreadsheets export them (RFC 4180): quoted cells with "" for a quote,
// line breaks inside quotes, LF or CRLF rows, an optional UTF-8 byte-order mark.
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class CsvReader {
public:
    using Row = std::vector<std::string>;

    /// Splits `text` into rows of cells; blank lines are skipped. False with `error` (naming the
    /// line) for an unterminated quote; `rows` then holds nothing.
    static bool Parse(std::string_view text, std::vector<Row>& rows, std::string& error);
};

}  // namespace Engine
