#pragma once
// The grid dialect of the online settings sheets. Lines end at LF only (a CR stays in its line and
// makes an extra empty last cell); a cell is empty, quoted ("..." with "" inside) or plain up to the
// next comma or CR; doubled double quotes are then removed from every cell, not halved. Records
// start at a line whose first cell has text and take in the following lines whose first cell is
// empty. Kept apart from the translation tables' CSV, which is a different dialect.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kerfuzz::Csv {

/// One line's cells, in order; a line has only the cells it holds (shorter lines miss the last ones).
using GridLine = std::vector<std::string>;
using Grid = std::vector<GridLine>;
/// Column key -> that column's values, the record's first line first.
using CsvRecord = std::map<std::string, std::vector<std::string>>;

/// Splits one line into its cells (before the doubled quotes are removed).
std::vector<std::string> SplitLine(std::string_view line);
/// Splits the text at each LF and every line into cells, doubled quotes removed.
Grid SplitGrid(std::string_view text);

/// Groups a grid into records under its header line. Columns without a key are not read; a key that
/// repeats and continuation lines before the first record are left out with a warning (`problems`
/// counts them).
std::vector<CsvRecord> GroupRecords(const Grid& grid, int* problems = nullptr);

}  // namespace Kerfuzz::Csv
