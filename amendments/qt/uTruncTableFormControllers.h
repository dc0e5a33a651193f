#pragma once
// The controllers of the amendments table's window: its grid's generated columns, its tool
// buttons, the walk into a detail of the shown layer and back, the selected lines and the year
// selector.
//
//   "РеестрПоправок.ТаблицаПоправок.ПодготовитьГрид" (TPrepareColumnsInTruncTable): "Грид",
//       "Таблица", "Поправки", "ОписанияОпераций", "ПолеСуммы". Operation data columns take title
//       options {2,3,4}, request change columns {2,3}, request title columns {4}; each loses column
//       option 2. Operation data columns take their operation row's RecordHintText as title hint,
//       request title columns their request row's. Columns the grid lacks are passed over.
//   "РеестрПоправок.ТаблицаПоправок.ОбновитьКнопки" (TRefreshButtonsInTruncTable): "Таблица",
//       "ИмяПоля"; optional "Уровень", "ЕстьДетализация", "ВерсияДокумента" and the seventeen
//       "Кнопка_…" views (tool buttons). Enables each button given as TruncTableButtonStates says.
//   "РеестрПоправок.ТаблицаПоправок.ДетализацияВниз" (TDetailDownTruncTable): "КэшСлоев",
//       "Уровень", "ИмяДетализации", optional "СписокИДЗаголовков". Shows the detail of the model's
//       current row (at level 0 with a list of IDs, the details of all those rows together) and
//       keeps the model under "Уровень<n>".
//   "РеестрПоправок.ТаблицаПоправок.ДетализацияВверх" (TDetailUpTruncTable): "КэшСлоев", "Уровень".
//   "РеестрПоправок.ТаблицаПоправок.ПолучитьИДВыделенныхЗаписей" (TGetIDListForSelectedRecords):
//       "Грид" → "СписокИД", the "ID" of the selected rows as a comma list.
//   "РеестрПоправок.ТаблицаПоправок.УстановитьСелекторГода" (TSetUpYearSelector) and
//   "РеестрПоправок.ТаблицаПоправок.УстановитьГод" (TSetYear): the year selector ("ОбъектВыбора", a
//       button edit) lists the described sum fields of "ПоляСумм" as caption=position; the chosen
//       items give "ПолеСуммы" ("X=1,Z=3" over A,B,C gives "A,C").
//
// Threads: the GUI thread. Errors: CheckRequiredParams's; the interface-cast and invalid-cast
// errors of a view parameter of another kind; the layers' own.

#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TStaticSet;

// Who made the current row and when, who changed it last and when, and its notes
// ("Примечание", "Комментарий"), one "Name: value" per line (CR LF between lines); the parts
// whose fields are absent, null or empty are left out, so a row with none gives "".
std::string RecordHintText(TStaticSet& data);

class TPrepareColumnsInTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};
class TRefreshButtonsInTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};
class TDetailDownTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};
class TDetailUpTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};
class TGetIDListForSelectedRecords : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};
class TSetUpYearSelector : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};
class TSetYear : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

void RegisterTruncTableFormControllers();

}  // namespace mv
