#pragma once
// TBackupCellDrawController, registered as the class
// "Платформа.РезервноеКопирование.Интерфейсы.ОпределитьЦветаЗаписей" (a new instance per lookup,
// one per grid): colours a grid that shows a layer into which a backup copy was merged. Rows
// take the colour of their difference mark; in a changed row, the cells of the columns visible
// when the controller ran whose value differs from the current one take the cell colour and a
// hint with both values (after a blank line when another handler gave a hint already). What the
// grid's earlier handlers answer is asked first. See ui/layer/paint/uBackupDifferences.h.
//
// Parameters: "Грид" (required; the grid's handle or its view; Null or 0 does nothing; a handle
// of no live grid raises "Неверная ссылка на объект: <handle>") and "Слой" (required; the layer
// the grid shows, whose data must have "Backup_СтатусИД" and "ID").
//
// Threads: the user-interface thread.

#include <memory>
#include <set>
#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TBackupDifferences;
class TCoolGrid;

class TBackupCellDrawController : public ComImplements<TBaseObject, IController> {
 public:
  TBackupCellDrawController();
  ~TBackupCellDrawController() override;
  void Execute(IParamValues* params) override;

 private:
  void Hook(TCoolGrid& grid);

  std::unique_ptr<TBackupDifferences> differences_;
  std::set<std::string> hookedFields_;
};

void RegisterBackupCellDrawController();

}  // namespace mv
