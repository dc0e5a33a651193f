#pragma once
// The administrator's comparison grid.
//
// "НСИ.Заявки.Администратор.НастроитьИнтерфейс" (TConnectLayerToView, a new object per lookup):
//   "Слой" (a comparison level, uComparisonLayer.h), optional "Грид" (a grid view or a grid's
//   handle). Does nothing for a level without rows or whose top level holds no "ИсторияИзменений".
//   Otherwise the level's customizer goes to edit mode 2, and with a grid: only the selection
//   "Выбор" and the resolution columns stay editable, a tree column
//   (<grid name>"_AutoGroupDataNote", width 35, "Записей: %s") folds each record's competing
//   changes under its head row, rows and cells are coloured and changed cells hinted with their
//   old value (uComparisonView.h); ticks and resolutions go into the change rows
//   (uComparisonSelection.h); posted comparison edits keep no pending change; the rows take the
//   decisions stored in the change rows, and the level shows the rows with "_AutoGroupData" = '1'.
//   The object holds the layers through their stubs; once the change rows are gone its handlers do
//   nothing.
//
// Threads: the GUI thread.

#include <functional>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "refdata/uComparisonLayer.h"

namespace mv {

class TCoolGrid;
class TCoolGridColumn;
class TField;

class TConnectLayerToView : public ComImplements<TBaseObject, IController> {
 public:
  ~TConnectLayerToView() override;
  void Execute(IParamValues* params) override;

 private:
  bool Alive() const;
  requests::ComparisonScope Scope() const;
  void ConnectGrid(TCoolGrid& grid, ILayer& layer);
  void AddTreeColumn(TCoolGrid& grid);
  void OnComparisonFieldChange(TField& field);

  ComPtr<ILayerStub> layer_;
  ComPtr<ILayerStub> changes_;
  std::string alias_;
  std::string ownerKey_;
  std::function<std::string(TCoolGridColumn&, TStaticSet&)> previousHint_;
};

// Registers "НСИ.Заявки.Администратор.НастроитьИнтерфейс" and
// "НСИ.Заявки.ДобавитьПунктМенюИКнопкуОтменыДляДетализации" in "System.Controllers" (the start-up
// runs it with the change requests' registration).
void RegisterComparisonGridControllers();

}  // namespace mv
