#pragma once
// The controllers the layer-description designer's metadata attaches to the events of its field
// grid (over "Платформа.Слои.ОписанияПолей", the detail "Поля" of "Платформа.Слои.ОписанияСлоев").
// Each is a stateless singleton; it first checks its required parameters with CheckRequiredParams
// under its class name. "Слой" is the layer whose event fired (its data the field rows), "Грид"
// a handle of the grid's columns (IGridColumns), "Поле" a handle of a dataset field.
//
//   TFillDBFieldNamesListController ("Грид", "Слой", "ГлавныйСлой"): the column of "ИмяПоляБД"
//     offers the columns of the table "ТаблицаБД" of the header's current row ("CalcData" read as
//     "LayerData"; nothing for an empty name or one with a point, or a table the catalogue does
//     not know). The list is filled anew each time. The columns are handed on as
//     "ИменаПолейБД" (IDBColumnNames). Without the column: EBaseException "Поле ИмяПоляБД не
//     найдено." (method "Perform").
//   TSetFieldTypeByDBFieldNameController ("Слой", "Поле", "ИменаПолейБД"; "ИмяПоля"): when the
//     changed field is "ИмяПоляБД", no paste runs ("InPasteMode" of the data is not "1") and the
//     row was never saved with a type, "ТипПоля" := FieldTypeByDBDataType of the first column
//     named like the cell (nothing for -1).
//   TTuneColumnNatutalKeyController ("Грид"): the column of "НатуральныйКлюч" becomes a check box
//     with an editor button; ticking stores the smallest positive number no row uses, unticking
//     clears it (then the row is posted). Without the column: "Поле НатуральныйКлюч не найдено.".
//   The pick lists below are filled as they drop down, for the row the grid stands on (the
//   column's dropDown handler):
//   TTuneColumnSubTypeNameController ("Грид"): the column of "ИмяСубТипа" offers "Очистить" and
//     the classifier names on a row of type 6 or 22, "Очистить" alone on any other row; the
//     chosen text goes into the cell.
//   TSetMaskByClsController ("Поле", "ИмяПоля", "Слой"): a chosen classifier name sets "Маска" to
//     its mask; "Очистить" clears both (not while pasting).
//   TTuneColumnHandlerNameController ("Грид"): the column of "ОбработчикРазыменовок" offers
//     "Очистить" and the linked-field handlers' captions, shows the caption of the stored name,
//     and stores the chosen handler's name.
//   TTuneColumnLinkedNameController ("Грид"): the list of "ТипРазыменовки" offers the fields of
//     the layer the row's main field names (for a detail, the detail layer's reference fields
//     that refer back); a row tied to nothing gets an empty list, and the cell is typed.
//   TTuneColumnAggregationTypeController ("Грид"): the column of "ТипВключения" shows the code's
//     text and stores the chosen item's code ("Очистить" clears, "Контекст" 4, "Вирт.объект" 5,
//     "Вирт.элемент" 6). A linked row (types 6, 13, 14, 19, 22) is offered every code but
//     "Контекст"; a key or data row (roles 1, 2) of type 1, 3, 5, 10 or 12 only "Контекст"; any
//     other row every code.
//   TClearLockedFieldsController ("Слой", "ИмяПоля"): after a change of "РольПоля" or "ТипПоля",
//     clears the properties that no longer apply.
//   TCheckNaturalKeyController ("Слой"): refuses two rows with the same non-zero natural key:
//     "Невозможно сохранить описание слоя, т.к. присутствуют одинаковые натуральные ключи!".
//   TLockFieldPropertyController ("Слой"): the ten field-property locks; "Результат" := whether
//     the property is locked for the current row (always, for a layer other than the field
//     descriptions).
//   TConnectAspectToDetailController ("Слой", "Кэш", "ГлавныйСлой"): connects the binding
//     "Платформа.Слои.Интерфейс.АспектКСлою" to the field descriptions and keeps it in the cache.
//   TSetFieldTypeForAppliedTypeController ("Слой", "Поле"; "ИмяПоля"): choosing an applied type
//     on a row never saved with a type sets "ТипПоля" 21.
//   TCheckFormulaController ("Слой"): compiles the current row's "Формула" as the layer solver
//     would and shows "Формула корректна" (or "Текущее поле не содержит формулы"); a compile
//     error propagates.
//   TCheckLinkedFieldInDescr ("Слой"): a main-field ID that names no live row of the same layer
//     is resolved anew by the main field's name, or cleared with a warning.
//
// Threads: the GUI thread (the designer's).

#include <string>
#include <vector>

#include "devtools/designer/uTableCatalogue.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/zelmar5/uGridColumnItf.h"

namespace mv {

class TStaticSet;

// The columns of a table, as TFillDBFieldNamesListController hands them on.
struct IDBColumnNames : virtual IUnknown {
  MV_INTERFACE("{5E0B9C61-3A47-4D2E-9F18-7C6B2A0E4D93}", IUnknown);
  virtual const std::vector<TTableColumn>& Columns() = 0;
};

#define MV_DESIGNER_CONTROLLER(Name)                            \
  class Name : public ComImplements<TBaseObject, IController> { \
   public:                                                      \
    void Execute(IParamValues* params) override;                \
  };

MV_DESIGNER_CONTROLLER(TFillDBFieldNamesListController)
MV_DESIGNER_CONTROLLER(TSetFieldTypeByDBFieldNameController)
MV_DESIGNER_CONTROLLER(TTuneColumnNatutalKeyController)
MV_DESIGNER_CONTROLLER(TTuneColumnSubTypeNameController)
MV_DESIGNER_CONTROLLER(TSetMaskByClsController)
MV_DESIGNER_CONTROLLER(TTuneColumnHandlerNameController)
MV_DESIGNER_CONTROLLER(TTuneColumnLinkedNameController)
MV_DESIGNER_CONTROLLER(TTuneColumnAggregationTypeController)
MV_DESIGNER_CONTROLLER(TClearLockedFieldsController)
MV_DESIGNER_CONTROLLER(TCheckNaturalKeyController)
MV_DESIGNER_CONTROLLER(TConnectAspectToDetailController)
MV_DESIGNER_CONTROLLER(TSetFieldTypeForAppliedTypeController)
MV_DESIGNER_CONTROLLER(TCheckLinkedFieldInDescr)
MV_DESIGNER_CONTROLLER(TCheckFormulaController)

#undef MV_DESIGNER_CONTROLLER

// One of the ten field-property locks: `className` names it in its errors, `property` is the
// field property it locks.
class TLockFieldPropertyController : public ComImplements<TBaseObject, IController> {
 public:
  TLockFieldPropertyController(std::string className, std::string property)
      : className_(std::move(className)), property_(std::move(property)) {}
  void Execute(IParamValues* params) override;

 private:
  std::string className_;
  std::string property_;
};

// How the columns of a grid view are reached: the screens install the way (a view's control is
// their grid); without it "Грид" must be the columns themselves (IGridColumns) or their handle.
using TGridColumnsOfView = IGridColumns* (*)(IUnknown* view);
void SetGridColumnsOfView(TGridColumnsOfView resolver);

// The main fields of the rows inserted since the last save that name a field of the layer by
// name ("ГлавноеПолеИмя") get that field's ID; a name no live row has clears both main-field
// columns. Stored rows are left alone; the view and filter of `rows` are kept.
void RelinkPastedMainFields(TStaticSet& rows);

}  // namespace mv
