/*
 * Splits comma-separated text into rows in one pass over its characters, with a flag that says
 * whether the current one lies inside quotes. Characters gather in one cell; a separator moves the
 * cell into the current row, and a line break moves the row into the result. The end of the text
 * closes the last row too, so a final line break is optional.
 */
#include "engine/localization/CsvReader.h"

#include <fmt/format.h>

namespace Engine {

bool CsvReader::Parse(std::string_view text, std::vector<Row>& rows, std::string& error) {
    rows.clear();
    // Left in place, the mark would be part of the first cell, and a "Key" header there would not
    // be recognized.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

    Row row;
    std::string cell;
    bool quoted = false;      // inside a quoted cell
    bool rowHasData = false;  // a cell or separator was seen on this row
    int line = 1;
    int quoteLine = 0;

    auto endCell = [&] {
        row.push_back(std::move(cell));
        cell.clear();
    };
    auto endRow = [&] {
        // Tells a blank line, which adds no row, from a line holding just "", which adds a row
        // with one empty cell. The open cell is added as well, so "a," gives two cells, the second
        // empty.
        if (rowHasData) {
            endCell();
            rows.push_back(std::move(row));
        }
        row.clear();
        cell.clear();
        rowHasData = false;
    };

    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                // Inside quotes a doubled quote stands for one, and the second is skipped so that
                // it doesn't end the cell.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == '\n') ++line;
                cell += c;
            }
            continue;
        }
        switch (c) {
            case '"':
                quoted = true;
                quoteLine = line;
                rowHasData = true;
                break;
            case ',':
                endCell();
                rowHasData = true;
                break;
            case '\r':
                if (i + 1 < text.size() && text[i + 1] == '\n') break;  // CRLF: the LF ends the row
                [[fallthrough]];
            case '\n':
                endRow();
                ++line;
                break;
            default:
                cell += c;
                rowHasData = true;
        }
    }
    if (quoted) {
        rows.clear();
        error = fmt::format("a quote opened on line {0} is never closed", quoteLine);
        return false;
    }
    endRow();
    return true;
}

}  // namespace Engine
