#pragma once
// The controllers that refresh, calculate and check summary forms, registered in
// "System.Controllers" with the summary-form definitions by RegisterSummaryLayers:
//   "Платформа.СводныеФормы.КонтролироватьСводнуюФорму"            TControlSummaryLayer
//   "Платформа.СводныеФормы.КонтролироватьСлойПоСводнойФорме"       TControlSourceLayerWithSummary
//   "Платформа.СводныеФормы.ОбновитьДанныеВСводнойФорме"            TUpdateSummaryDataForLayer
//   "Платформа.СводныеФормы.ОбновитьДанныеВСводнойФормеИзСлоя"      TUpdateSummaryDataFromLayer
//   "Платформа.СводныеФормы.ВычислитьДанныеВСводнойФорме"           TCalcSummaryDataFromLayer
// Parameters: "Слой" (ILayer, required: the summary layer, or for the check of a source and the
// refill from a source the source or primary-form layer); "ПоказыватьФорму" (default true, the
// checks); "РежимРедактирования" (default 2, TControlSummaryLayer); "Фильтр" (the refills);
// "Источники" (IList of open layers whose current, also unsaved, rows count instead of the saved
// ones; they are copied, never changed); "ИгнорироватьПрочиеИсточники" (every source not passed
// counts as empty; without "Источники" all of them do, and the user is told).
// Answers: "Результат" (the checks: whether the check passed), "Вычислитель" (the control or
// calculation layer).
// A layer that is no summary form, or linked to none, gets a message box and nothing else.
//
// Threads: the host thread. Errors: those of uSummaryLayers.h; "TUpdateSummaryDataForLayer.Perform:
// слой сводной таблицы не передан в параметрах" when the refill from a source lacks the summary
// layer in "Источники"; the control form's when it is asked for in a process without screens.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TControlSummaryLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TControlSourceLayerWithSummary : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TUpdateSummaryDataForLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TUpdateSummaryDataFromLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCalcSummaryDataFromLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The registration procedure of the slot "RegisterSummaryLayers": the three definition lists,
// then the five controllers.
void RegisterSummaryLayers();

}  // namespace mv
