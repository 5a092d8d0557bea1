#pragma once

// The status lists of the order windows: one row per status with its id,
// the mark column (the symbol font's "4", drawn as a right-pointing
// triangle), the chosen row large on the pale highlight, the row of the
// status as loaded small on light green, negative statuses in red.

class FlexGrid;

namespace modStatusList {

// Draws the marks of column 0 as triangles (larger at font size 11).
void DrawMarks(FlexGrid& grid);
// Formats one data row; IdCol holds the status id, Original the status as loaded.
void FormatRow(FlexGrid& grid, int Row, int IdCol, int Original);

} // namespace modStatusList
