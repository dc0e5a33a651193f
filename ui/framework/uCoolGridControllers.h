#pragma once
// Controllers that metadata connects to grid views (a grid is passed as its view; its control
// must be a TCoolGrid). Each checks its required parameters under its class name first.
//
//   "...Грид.СинхронизацияГридов.ПодготовитьДобавочныйГрид" (TPrepareFurtherGrid): "ГлавныйГрид",
//     "ДобавочныйГрид": the additional grid gets copies of the main grid's columns without their
//     text handlers, in the colour of button faces, the main grid's state as derived below and
//     the main grid's column order.
//   "...Грид.СинхронизацияГридов.СинхронизироватьГрид" (TSynchronizeFurtherGrid): the same two:
//     the derived state, the main grid's column options and column order, in one layout update.
//     Columns the other grid lacks are skipped.
//   "...Грид.СохранитьФильтрНаКолонках" (TGridStoreFilterState): "Грид"; writes "Фильтры", a map
//     of field name to the title's filter text (packed) for each column whose title filter is in
//     use and not blank.
//   "...Грид.УстановитьФильтрНаКолонках" (TGridLoadFilterState): "Грид", optional "Фильтры": puts
//     each entry's text into the title of the column of that field (its filter switched into
//     use; keys without a column are skipped), then filters the grid's set by the columns.
//   "...Грид.ПодсветитьЗаписиПоID" (TPaintRecordByIDController): "Грид", "СписокID" (comma text
//     of IDs), "Цвет" (a colour name or number): rows whose "ID" is in the list are drawn with
//     that text colour. One list and one colour serve every grid the controller ever took: the
//     latest call's, whichever grid it was made on. A Null "Грид" changes nothing.
//   "...Грид.УстановитьФильтрНаКолонку" (TSetFilterOnGridColumn): "Грид", "ИмяПоля", "Фильтр":
//     sets that column's title filter and filters the set; an unknown field does nothing.
//   "...Грид.СброситьФильтр" (TResetFilterOnGridColumn): "Грид", "Кнопка" (a grid tool button
//     view): clears every title filter, filters the set again and hides the button.
// (Names begin with "Платформа.Представления".)
//
// Errors: a missing parameter (CheckRequiredParams), a value that is no view, a control of
// another class, a colour or state that cannot be read pass on as raised.
// Threads: the GUI thread.

#include <memory>
#include <set>
#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCoolGrid;
struct TRowDrawInfo;

// The state of an additional grid from the main grid's saved state: "TitleSize" 5 and "Options"
// without bits 23 and 0. Raises the conversion error when "Options" is missing or no number.
std::string DeriveFurtherGridState(const std::string& mainState);

#define MV_GRID_CONTROLLER(Name)                                 \
  class Name : public ComImplements<TBaseObject, IController> { \
   public:                                                       \
    void Execute(IParamValues* params) override;                 \
  };

MV_GRID_CONTROLLER(TPrepareFurtherGrid)
MV_GRID_CONTROLLER(TSynchronizeFurtherGrid)
MV_GRID_CONTROLLER(TGridStoreFilterState)
MV_GRID_CONTROLLER(TGridLoadFilterState)
MV_GRID_CONTROLLER(TSetFilterOnGridColumn)
MV_GRID_CONTROLLER(TResetFilterOnGridColumn)

#undef MV_GRID_CONTROLLER

class TPaintRecordByIDController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
  // Gives the drawn row the kept text colour when its "ID" is in the kept list.
  void PaintRecordByID(TCoolGrid& grid, TRowDrawInfo& info);

 private:
  std::set<std::string> ids_;
  int32_t color_ = -1;
};

// Registers the seven controllers in "System.Controllers", in the order above.
void RegisterCoolGridControllers();

}  // namespace mv
