#pragma once
// The column state of a layer grid as one text: what the user arranged (order, widths,
// visibility, title marks and styles, fixed columns, sort marks, default values, pick lists and
// the grouping of rows), kept per user in the settings registry by the grid-state controllers
// and the layer view form, which store the text; this unit only writes and applies it.
//
// The text is a comma text of name=value items. The first item is the grouping: name "\",
// value "Группировка:" and the grouping fields joined by ";". Then one item per column that has
// a field, named by the field (or by each name the column mapping gives it), whose value is the
// column's entries joined by "\" in this order:
//   Индекс (position), Видимость (1/0), Ширина, Марка (title marked, 1/0),
//   ТекстовоеЗначениеПоУмолчанию (escaped by EscapeText), ЗначениеОтметкиПоУмолчанию,
//   Свернуто (1/0), Зафиксировано (1/0), СтильШрифтаЗаголовка (1 bold, 2 italic, 4 underline,
//   8 strike-out), Сортировка (0 none, 1 ascending, 2 descending), and last, only for a column
//   with option bit value 8 and a pick list, СписокВозможныхЗначений (its lines joined by CR LF,
//   escaped). Entries are split at backslashes that do not start an escape pair ("\\", "\n",
//   "\i", "\c", "\r"), so escaped texts come back whole; texts written before they were escaped
//   read as they always did.
//
// Errors: a value that must be a number and is not raises "<value>" не является целым числом
// (the grouping and the columns applied before it keep their new settings); a default check
// state that is not a number reads as 0. Threads: the grid's (GUI) thread.

#include <string>

#include "platform/zelmar5/qt/uCoolGrid.h"

namespace mv {

// The state of the grid's columns ("" for no grid). `mapping`: parts "field=names" separated by
// ";", the names a comma text; a column whose field has names is written once under each name
// instead of under its field.
std::string GetGridColumnsState(TCoolGrid* grid, const std::string& mapping);

// Applies a state to the grid's columns (nothing for no grid or an empty text): grouping entries
// whose columns exist (their "+"/"-" kept), then every item that names a column's field, then
// the grid re-sorts by its columns' sort marks. Items of fields the grid does not have are
// ignored; an index at or past the column count puts the column last.
void SetGridColumnsState(TCoolGrid* grid, const std::string& state);

}  // namespace mv
