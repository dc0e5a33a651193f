#pragma once
// TShowFormEditController "Платформа.Слои.Интерфейс.ПоказатьФормуРедактирования": the editor of
// the current cell of the layer-description designer's field grid, attached to the field layer's
// edit-button event ("НажатиеКнопкиРедактирования").
//
// Parameters: "ИмяПоля" (the column whose editor button was pressed) and "ДатаСет" (the field
// rows: a dataset adapter or the handle of a set), both required. "ОбработчикСработал" := true,
// before anything is shown, for the columns this editor owns: "ИмяСубТипа",
// "ИмяХранимогоСправочника", "НатуральныйКлюч", "Формула", "ОбработчикРазыменовок" and
// "ТипРазыменовки" (the last two have pick lists of their own: nothing opens for them). Other
// columns are left to the grid's own editors.
//   - "ИмяСубТипа", "ИмяХранимогоСправочника" on a row of type 13 (reference) or 14 (detail): the
//     layer descriptions are shown in the handbook form under "Выбор слоя", positioned on the
//     cell's alias, one choice only; OK stores the chosen "АлиасСлоя" in the cell. Other types:
//     nothing opens.
//   - "НатуральныйКлюч": the natural-key order dialog over the rows; OK writes the order back.
//   - "Формула": the formula editor with the rows' field names; a changed text is stored.
// The cell keeps its value on Cancel. The keyboard focus goes back to the window that had it.
//
// Errors: a missing parameter (CheckRequiredParams under "TShowFormEditController");
// "TShowFormEditController.Perform: в ДатаСет требуется набор данных" when "ДатаСет" is no set;
// EClassNotSupported without a handbook form. Threads: the GUI thread; the editors are modal.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TShowFormEditController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
