#pragma once
// The amendments table in a grouped grid: what happens when an amount is typed into a group row
// of an operation column, and how its totals rows are drawn.
//
//   "РеестрПоправок.ТаблицаПоправок.ПодключитьОбработчикиГруппировки"  "Поправки", "Таблица",
//       "ОписанияОпераций" (layers), "МенеджерГруппировки" (IGroupingManager), "ПоляСумм" (a comma
//       list of sum fields), all required. For every operation of the table and every sum field
//       S, the operation data column of S takes the operation type's group handler
//       (CreateGroupHandler) and the result column of S a TBalanceSumInTruncTable over the base
//       column of its handler. A sum field without generated columns raises the descriptor's
//       "нет обработчика поля" error.
//   "РеестрПоправок.ТаблицаПоправок.УстановитьПодсветкуИтогов"  "Грид" (the view of a grid)
//       required. The cells of every column that hold a value are drawn bold; on a row whose
//       "_total_type" is 2 (the total over the filtered rows) also in the system highlight colours.
//
// Threads: the GUI thread. Errors: CheckRequiredParams's for a missing parameter; the layers'
// and descriptors' own.

#include <string>

#include "amendments/uTruncTableModel.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/zelmar5/qt/uCoolGrid.h"

namespace mv {

// A total typed into a group row of an operation column: the group's records share the new total
// in proportion to their base column (`weightField` of the table: the column the operation starts
// from), the group row's own base total being the old one; an empty text clears the column in the
// group's records. Either way it answers "ВыполнитьПерегруппировку" = true. "Колонка" and
// "НовоеЗначениеТекст" are required, "Запись" (the group row's record) and "НовоеЗначение" with a
// text. The base column is looked up when a total is typed, so a table prepared again keeps
// working; a table without it raises EFieldNotFound.
class TBalanceSumInTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  TBalanceSumInTruncTable(TCoolGrid& grid, ComPtr<ILayer> table, std::string weightField);
  void Execute(IParamValues* params) override;

 private:
  TCoolGrid& grid_;
  ComPtr<ILayer> table_;
  std::string weightField_;
};

// The controller a group-row edit of the operation's data column goes to: an addition spreads
// over the base column (TBalanceSumInTruncTable over the first link of the result column's
// handler), a percentage is written into every record of the group (TSetValueInFictiveRecord);
// nil for another type.
ComPtr<IController> CreateGroupHandler(ITruncTableOperationType& type, ITruncTableOperInfo& operation, ILayer& table,
                                       TCoolGrid& grid);

class TConnectGroupHandlersForTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCheckDrawInfoForTotals : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Registers the two named controllers above with the controllers factory.
void RegisterTruncTableGridControllers();

}  // namespace mv
