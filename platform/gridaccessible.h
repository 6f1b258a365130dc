#pragma once
// What a screen reader meets in a grid: a table of the shown columns only,
// so the record ids and other hidden values a sighted user never sees are
// not read out either. Rows are the data rows (grid row r is table row
// r - 1); the table's columns are the shown grid columns in the order they
// appear. The children are first the column headers (the captions of row
// 0), then the cells row by row.

#include <QModelIndex>

class QItemSelection;

namespace platform {

class Grid;

namespace gridaccessible {

// Once per program, before any grid is asked for its interface.
void install();
// At the end of a grid's construction: a screen reader running while the
// grid was built may have been given an interface for it made before the
// grid had its model (Qt's own table, or ours watching no rows), which
// goes, so that the next look-up makes ours afresh.
void dropEarlierInterface(Grid *grid);

// Tells a running screen reader of the new current cell and of the rows
// chosen and left, in the table's own numbering.
void announceCurrent(Grid *grid, const QModelIndex &current);
void announceSelection(Grid *grid, const QItemSelection &selected, const QItemSelection &deselected);
// The shown columns changed: the table has other columns now.
void announceColumnsShown(Grid *grid);

} // namespace gridaccessible

} // namespace platform
