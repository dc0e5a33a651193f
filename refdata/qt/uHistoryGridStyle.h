#pragma once
// "НСИ.История.ОпределитьЦветаЗаписей" (TUpdateStyleInPlaceController, a new instance per
// lookup): the grid of a handbook shown in its history mode. "Грид" (a grid view or a grid's
// handle) and "Слой" (the history layer), both required, checked as "Применение стиля в
// соответствии с изменениями". Nothing is hooked for a null grid or while the layer's history
// mode is off. Otherwise rows are coloured by their history status ("СтатусИД": 1 deleted, 2
// modified, 3 added, 6 not in the handbook, any other the button face), and on modified and
// added rows a cell whose text differs from the stored record ("ЗагрузкаИзменений.
// КопияИсходныхДанных") is coloured 0x00E8EF9E with "Текущее значение: " and the stored text in
// its hint. The grid's earlier handlers still run first.
//
// Threads: the GUI thread.

#include <cstdint>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCoolGrid;

// The row colour of a history status.
uint32_t HistoryRowColor(int64_t status);

class TUpdateStyleInPlaceController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 private:
  void Hook(TCoolGrid& grid);
  bool HistoryOn();
  // The stored text of the field for the record current in `shown`, when the row is a modified or
  // added record whose stored record exists and has the field.
  bool StoredText(TStaticSet& shown, const std::string& fieldName, std::string& stored);

  ComPtr<ILayerStub> layer_;
};

}  // namespace mv
