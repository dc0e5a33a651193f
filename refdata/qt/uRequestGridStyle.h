#pragma once
// The grid side of a handbook shown inside a request.
//
// "НСИ.Заявки.ОпределитьЦветаЗаписей" (TUpdateStyleForRecordStatusController, a new instance per
//   lookup): "Грид" (a grid view or a grid's handle; required, checked as "Применение стиля в
//   соответсвии с изменениями"), "Слой" (the handbook level; its header must exist), optional
//   "БоковыеКартинки" and "Кэш". Does nothing for a request layer, a null grid, or a level whose
//   context holds no "ИсторияИзменений". Otherwise hooks the grid: rows coloured by request status,
//   changed cells marked, cells the user may not touch dimmed (the button colour on unchanged
//   records), and the old value of a changed field added to the cell's hint. The hooks hold the
//   instance; it holds the layers only through their stubs.
// "НСИ.Заявки.ПолучитьИндексКартинки" (TGetSideImageRecordIndex, shared): "Грид" → "Индекс" and
//   "Хинт" from the current row's decision "Состояние": 0 "Отклонена", 1 "Принята", any other 0
//   and an empty hint; nothing for a row without a decision.
//
// Threads: the GUI thread.

#include <memory>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCoolGrid;
namespace requests {
class TRequestRecordStyle;
}

class TUpdateStyleForRecordStatusController : public ComImplements<TBaseObject, IController> {
 public:
  TUpdateStyleForRecordStatusController();
  ~TUpdateStyleForRecordStatusController() override;
  void Execute(IParamValues* params) override;

 private:
  void Hook(TCoolGrid& grid);

  std::unique_ptr<requests::TRequestRecordStyle> style_;
  std::string alias_;
};

class TGetSideImageRecordIndex : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The grid of "Грид": a view's control, or a grid passed by its handle; nullptr for Null or 0.
TCoolGrid* RequestGridParam(IParamValues* params);

// Registers the two controllers, and the history view's grid colours, request choice and older
// panel parameters (uHistoryGridStyle.h, uHistoryRequestChoice.h, uHistoryParamControllers.h), in
// "System.Controllers" (the start-up runs it with the change requests' registration).
void RegisterRequestGridControllers();

}  // namespace mv
