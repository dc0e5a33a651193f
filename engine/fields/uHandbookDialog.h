#pragma once
// The handbook dialog of a layer handbook handler: a copy of the handbook layer filled with the
// records the handler offers (with a hidden "$Selection" column for multiple selection) is shown
// in the handbook form (IHandbookForm, made by the object factory); the chosen handbook entities
// come back, and a single choice is copied into the owner record at once.
//
// The handler keeps one THandbookDialog, which carries the form's state from one dialog to the
// next; the handler's dialog-shown switch is on while a dialog is open.
//
// Threads: the owner layer's thread; the dialog is modal. Errors: EClassNotSupported when no
// handbook form is registered; a chosen record missing from the handbook layer raises
// "TLayerHandbookObject.ShowHandbookForMultiselect: внутренняя ошибка: не удалось найти в кэше
// запись с ID=<ID>"; the dialog is closed either way.

#include "engine/fields/uHandbookFormItf.h"
#include "engine/fields/uHandbookItf.h"

namespace mv {

class THandbookDialog {
 public:
  explicit THandbookDialog(ILayerHandbookLookup& handler) : handler_(handler) {}

  // Shows the dialog with `options` (nil: none), multiple selection offered when `multi` is set;
  // a new list of the chosen IEntity objects of the handbook layer, empty when the user cancels.
  // Without checked records the current record is the choice and fills the owner record.
  ComPtr<IList> Show(IParamValues* options, bool multi);

 private:
  ComPtr<ILayer> CreateCopy();
  void HideMappedColumns(ILayer& copy);
  void Refill(ILayer& copy);

  ILayerHandbookLookup& handler_;
  ComPtr<IVariables> formState_;
};

}  // namespace mv
