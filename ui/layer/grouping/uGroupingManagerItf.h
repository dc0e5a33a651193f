#pragma once
// IGroupingManager: the grouping of one grid, as metadata and other subsystems hold it. It is an
// evented object with the event "ИзменениеФиктивнойЗаписи" (a yes/no question whose answer
// "ВыполнитьПерегруппировку" asks for the group to be recomputed), fired once per column edited
// in a group row when that row is posted, with the parameters:
//   "Колонка"            the grid column (its object handle)
//   "СтароеЗначение"     the field's value in the group row before a text edit
//   "НовоеЗначениеТекст" the text typed (text edits)
//   "НовоеЗначениеЧек"   the new check state (check-box clicks)
//   "Запись"             the group row's record buffer
//   "НовоеЗначение"      the field's value in the posted group row
// Threads: the GUI thread.

#include <string>

#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCoolGrid;
class TGroupHelper;

struct IGroupingManager : virtual IEventedObject {
  MV_INTERFACE("{12C21B4F-2B7F-4E34-8857-83B30F23DBEE}", IEventedObject);
  // The grid's grouping fields as comma text ("" ungrouped).
  virtual std::string GetGroupingColumns() = 0;
  // Groups the grid by the comma-separated fields ("" removes the grouping).
  virtual void SetGroupingColumns(const std::string& fields) = 0;
  // The controller that takes group-row edits of a field instead of the default spreading; an
  // object that is not a controller, or none, removes it.
  virtual void SetColumnController(const std::string& fieldName, ComPtr<IUnknown> controller) = 0;
  // Empty when none is registered.
  virtual ComPtr<IController> GetColumnController(const std::string& fieldName) = 0;
  virtual TGroupHelper& GetGroupHelper() = 0;
  // The grid it groups.
  virtual TCoolGrid& GetGrid() = 0;
};

}  // namespace mv
