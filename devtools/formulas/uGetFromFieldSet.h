#pragma once
// The GetFrom builder over the field descriptions of the layer being designed: reads the call of
// the edited field (and, for a multi-row mapping, of every field of the same mapping) into the
// builder's state, and writes the state back into the fields' formulas. Qt-free; the builder's
// window and the designers call it on their GUI thread.
//
// The field set is any data set with one row per field; the caller names its columns. Writing
// follows the mapping's shape:
//   - multi-row: every destination field gets its own call; turning a single-line call into
//     multi-row calls refuses a destination that holds a formula already;
//   - single-line: the edited field gets one ВзятьИзСингл call; the fields of the multi-row
//     mapping it replaces lose their calls.

#include <string>
#include <vector>

#include "devtools/formulas/uGetFromFormula.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv::devtools {

struct TGetFromColumns {
  std::string name = "ИмяПоля";
  std::string formula = "Формула";
  std::string role = "РольПоля";
  std::string type = "ТипПоля";                   // absent: no SUM default
  std::string aggregate = "АгрегирующаяФункция";  // absent: aggregates are not stored
  // What a field added from the source layer's description gets (a column absent is left out).
  std::string displayLabel = "НазваниеКолонки";
  std::string dbName = "ИмяПоляБД";
  std::string defaultValue = "ЗначениеПоУмолчанию";
  std::string size = "РазмерПоля";
  std::string typeRef = "ПрикладнойТипИД";
  std::string mask = "Маска";
  std::string position = "Позиция";
  std::string width = "ШиринаКолонки";
};

// What the builder started from.
struct TGetFromLoaded {
  TGetFromMapping mapping;
  std::string editedField;      // the current row's name
  std::string originalFormula;  // its formula when the builder opened
  bool wasSingleLine = false;
};

// Reads the current row's call; a formula that is no GetFrom call gives empty grids.
TGetFromLoaded LoadGetFromMapping(TStaticSet& fields, const TGetFromColumns& columns);

// The names of the fields a current-layer column offers: every field but the system ones (role
// -1 or 0), in row order.
std::vector<std::string> CurrentFieldPickList(TStaticSet& fields, const TGetFromColumns& columns);

// Writes `mapping` into the field rows (edits and posts them); the current row ends on the
// edited field. Raises EBaseException "Ошибка денормализации однострочного ВзятьИз: в поле
// <name> уже задана формула вычисления!" when a single-line call is turned into multi-row calls
// and a destination field holds a formula; what was written before stays.
void ApplyGetFromMapping(TStaticSet& fields, const TGetFromColumns& columns, const TGetFromMapping& mapping,
                         const TGetFromLoaded& loaded);

}  // namespace mv::devtools
