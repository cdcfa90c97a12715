#include "monetisation/CsvGrid.h"

#include <set>

#include "engine/core/Log.h"

namespace Kerfuzz::Csv {
namespace {

bool EndsPlainCell(char c) { return c == ',' || c == '\r' || c == '\n'; }

// A quoted cell at `open` (a double quote): the longest run of non-quote characters and quote pairs
// followed by a closing quote. When the run reaches the end of the line, the first quote of its last
// pair may close the cell instead (the run then gives that pair back). Returns the closing quote's
// position, or npos when no quoted cell starts here.
size_t QuotedEnd(std::string_view s, size_t open) {
    size_t q = open + 1;
    size_t lastPair = std::string_view::npos;
    while (q < s.size()) {
        if (s[q] != '"') {
            ++q;
        } else if (q + 1 < s.size() && s[q + 1] == '"') {
            lastPair = q;
            q += 2;
        } else {
            break;
        }
    }
    if (q < s.size()) return q > open + 1 ? q : std::string_view::npos;
    if (lastPair != std::string_view::npos && lastPair > open + 1) return lastPair;
    return std::string_view::npos;
}

std::string RemoveQuotePairs(std::string cell) {
    std::string out;
    out.reserve(cell.size());
    for (size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '"' && i + 1 < cell.size() && cell[i + 1] == '"') {
            ++i;
            continue;
        }
        out.push_back(cell[i]);
    }
    return out;
}

}  // namespace

std::vector<std::string> SplitLine(std::string_view s) {
    std::vector<std::string> cells;
    size_t p = 0;
    while (p < s.size()) {
        if (EndsPlainCell(s[p])) {
            // An empty cell; a comma right behind it belongs to it, a CR does not and is stepped over.
            cells.emplace_back();
            ++p;
            continue;
        }
        size_t next = p;
        if (s[p] == '"') {
            if (const size_t close = QuotedEnd(s, p); close != std::string_view::npos) {
                cells.emplace_back(s.substr(p + 1, close - p - 1));
                next = close + 1;
            }
        }
        if (next == p) {
            size_t end = p;
            while (end < s.size() && !EndsPlainCell(s[end])) ++end;
            cells.emplace_back(s.substr(p, end - p));
            next = end;
        }
        if (next < s.size() && s[next] == ',') ++next;
        p = next;
    }
    return cells;
}

Grid SplitGrid(std::string_view text) {
    Grid grid;
    size_t start = 0;
    while (true) {
        const size_t lf = text.find('\n', start);
        const std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        GridLine cells = SplitLine(line);
        for (auto& c : cells) c = RemoveQuotePairs(std::move(c));
        grid.push_back(std::move(cells));
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return grid;
}

std::vector<CsvRecord> GroupRecords(const Grid& grid, int* problems) {
    int issues = 0;
    std::vector<CsvRecord> records;
    if (grid.empty()) return records;
    size_t columns = 0;
    for (const auto& line : grid) columns = std::max(columns, line.size());

    // Column k's key. A column the header leaves without a key (a CR at a line's end makes one) is
    // not read; a key named twice keeps its first column.
    std::vector<std::optional<std::string>> keys(columns);
    std::set<std::string> seen;
    for (size_t k = 0; k < columns && k < grid[0].size(); ++k) {
        const std::string& key = grid[0][k];
        if (key.empty()) continue;
        if (!seen.insert(key).second) {
            Engine::Log::Warning("Config sheet: key '{0}' repeats in the header; its column {1} is left out", key, k);
            ++issues;
            continue;
        }
        keys[k] = key;
    }

    bool warnedOrphan = false;
    for (size_t r = 1; r < grid.size(); ++r) {
        const GridLine& line = grid[r];
        const bool starts = !line.empty() && !line[0].empty();
        if (starts) {
            CsvRecord record;
            for (size_t k = 0; k < columns; ++k)
                if (keys[k]) record[*keys[k]].push_back(k < line.size() ? line[k] : std::string());
            records.push_back(std::move(record));
            continue;
        }
        bool hasText = false;
        for (const auto& c : line) hasText = hasText || !c.empty();
        if (!hasText) continue;
        if (records.empty()) {
            if (!warnedOrphan) Engine::Log::Warning("Config sheet: line {0} continues no record; left out", r);
            warnedOrphan = true;
            ++issues;
            continue;
        }
        for (size_t k = 0; k < line.size(); ++k)
            if (keys[k] && !line[k].empty()) records.back()[*keys[k]].push_back(line[k]);
    }
    if (problems) *problems = issues;
    return records;
}

}  // namespace Kerfuzz::Csv
