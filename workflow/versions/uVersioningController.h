#pragma once
// Moving data from one assembly to the next, and connecting controllers to detail layers;
// registered by RegisterVersioningControllers in "System.Controllers" (singletons):
//
//   "Платформа.Слои.ПодключитьКонтроллерКДетализацииПоАлиасуСлоя"  TConnectControllerToLayerController:
//       "Слой", "Алиас", "МаппингПараметров", "ТипКонтроллера", "ИмяТочкиПодключения"; connects
//       the controller to the layer when its alias equals "Алиас" (letter case counts)
//   "Платформа.Слои.ПодключитьКонтроллерКДетализацииУровняХ"  TConnectControllerToDetailLevevNoController:
//       "Объект" (a layer) and "Уровень": connects when the layer's depth (1 without a header,
//       else one more than its header's) is the level
//   "Платформа.Версионность.Формирование.ПерекодироватьКлассификаторы"  TCopyVersionDataWithTransferTable:
//       re-codes the fields "СписокПолей" of "СлойПриемник" by the correspondence table
//       "ТаблицаСоответствия" (also spelled "ТаблицаСоответсвия"), whose columns for each
//       classifier of "СписокАлиасов" the rows of "МетаданныеТаблицыСоответствия" name
//   "Платформа.Версионность.Формирование.ПоказатьТаблицуСоответствияВерсий"  TVersionningEditorController:
//       makes a correspondence table editable as its group's "Блокировка" says (ReadOnly = 1 −
//       Блокировка) and has its handbooks opened in the assembly of each column
//   "Платформа.Версионность.Формирование.ВыполнитьПереход"  TExecuteConversionController: runs
//       "Платформа.Версионность.Формирование.КопироватьДанныеСПерекодировкой" (metadata's) for
//       every step of the transition's "ПорядокПерехода", in "ИДДействия" order
//
// Transition descriptions: the layer "Платформа.Версионность.Формирование.ОписаниеПереходов"
// (rows by "SourceAssembly;DestAssembly", detail "ГруппыКлассификаторов" by "TransferTable", its
// detail "Состав" naming source and receiver columns). A missing row of it, of a classifier or of
// a column raises "Не верно описан слой метаданных для таблицы соответсвия: <what>" before any
// value changes.
//
// Threads: the host thread.

#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uAssignParamsController.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

struct ILayer;

inline constexpr const char* kTransitionDescriptionsLayer = "Платформа.Версионность.Формирование.ОписаниеПереходов";

class TConnectControllerToLayerController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TConnectControllerToDetailLevevNoController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCopyVersionDataWithTransferTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TVersionningEditorController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TExecuteConversionController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Connected to a correspondence table's "ПередачаПараметров": a handbook opened for a source
// column ("ИмяПоля") reads the old assembly, one for a receiver column the new one
// ("$Version.Сборка"). Assignment kinds 1, 3 and 5 assign; 2 and 4 raise ENotImplemented
// ("AssignForSelf"); others pass nothing. Keeps its own opened transition descriptions.
class TLayerChangeHandBookVersionAssignParamsController : public ComImplements<TAssignParamsController> {
 public:
  void Execute(IParamValues* params) override;

 protected:
  void AssignParams(IAssignParamsEvent* event) override;

 private:
  ComPtr<IParamValues> call_;
  ComPtr<ILayer> descriptions_;
};

void RegisterVersioningControllers();

}  // namespace mv
