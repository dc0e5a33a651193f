#pragma once
// The controllers that wire the balancing table's screen to its manager, operations and operation
// data, and answer the side pictures of basis rows. None needs the screens: they work on binds,
// layers and parameters only. Each is a singleton registered in "System.Controllers" by
// RegisterTruncBalanceTable under "РеестрПоправок.ТаблицаБалансировкиПоправок." followed by:
//   "СвязатьСписокОперацийСДаннымиОпераций" (TConnectOpersListToDataOpers): "Связь" (IObjectsBind),
//     "СвязьДанныеОперации", "СписокОпераций", "ПредставлениеДанныеОпераций", "Базис",
//     "СвязьДанныеОперацийСБазисом", "Операции", "Поправка" required, "МенеджерТаблицы" optional;
//     each but "Связь" goes into the bind under its own name, then the bind is connected.
//   "ПолучитьСледующийБазис" (TGetNextBasisController) and "БлокироватьКнопкуПоказаСпискаОпераций"
//     (TEnableButtonShowOperList): do nothing (the manager's "СледующийБазис" moves the bases).
//   "АктивизироватьЛинкедПоляСумм" (TSetLinkActiveFldSumsController): checks "Базис" and
//     "ПоляСумм" and does nothing else.
//   "ОбработкаВставкиЗАписиВСписокОпераций" (TInsertOpersController): "Слой" (the operations list,
//     not checked); fires "СмещениеКурсора" on it and, however that ends, puts the list back on
//     the operation number it stood on.
//   "СвязатьДанныеОперацииСПредставлением" (TConnectViewToOperData): "Представление", "Модель",
//     "Связь", "СписокОпераций"; with operations, binds the view to the detail "ОписаниеОперации"
//     of "Модель" and connects.
//   "СвязатьДанныеОперацииСБазисом" (TConnectBasisToOperData): "Представление" (the basis layer),
//     "Модель", "Связь", "СписокОпераций", "МенеджерТаблицы"; when the description layer of the
//     basis (FindDescriptionLayer) is the alias of the current operation's data layer, binds the
//     basis to that data and connects.
//   "РазорватьСоединениеСвязиПриУдаленииОперации" (TDisconnectBindByDeleteOper): "СписокОпераций",
//     "Связь"; when the current operation is deleted but not yet saved, runs
//     "Платформа.Компоненты.Соединения.РазорватьСоединение" with "Связь".
//   "БазисПолучитьИндексКартинки" (TGetIndexSidePictureForBasis): "КоллекцияКартинок", "Слой"
//     (the basis); answers "Индекс" and "Хинт" of the current row (see SidePictureOfBasisRow).
//
// Threads: the host thread. Errors: CheckRequiredParams's, a parameter of the wrong kind
// (SupportsOrRaise), the datasets'.

#include <optional>
#include <string>
#include <utility>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kConnectOpersListToDataName = "РеестрПоправок.ТаблицаБалансировкиПоправок.СвязатьСписокОперацийСДаннымиОпераций";
inline constexpr const char* kGetNextBasisName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ПолучитьСледующийБазис";
inline constexpr const char* kEnableShowOperListName = "РеестрПоправок.ТаблицаБалансировкиПоправок.БлокироватьКнопкуПоказаСпискаОпераций";
inline constexpr const char* kSetLinkActiveSumsName = "РеестрПоправок.ТаблицаБалансировкиПоправок.АктивизироватьЛинкедПоляСумм";
inline constexpr const char* kInsertOpersName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ОбработкаВставкиЗАписиВСписокОпераций";
inline constexpr const char* kConnectViewToOperDataName = "РеестрПоправок.ТаблицаБалансировкиПоправок.СвязатьДанныеОперацииСПредставлением";
inline constexpr const char* kConnectBasisToOperDataName = "РеестрПоправок.ТаблицаБалансировкиПоправок.СвязатьДанныеОперацииСБазисом";
inline constexpr const char* kDisconnectByDeleteOperName = "РеестрПоправок.ТаблицаБалансировкиПоправок.РазорватьСоединениеСвязиПриУдаленииОперации";
inline constexpr const char* kBasisSidePictureName = "РеестрПоправок.ТаблицаБалансировкиПоправок.БазисПолучитьИндексКартинки";

// The "СлойОписания" of the description whose "АлиасСлоя" is `alias`; empty when none is.
std::string FindDescriptionLayer(ILayer& descriptions, const std::string& alias);

// The side picture of the current row of a basis's data as (index, hint): 1 "Запись вставлена из нижнего
// базиса" for a row the lower basis brought ("CntRecFromNextBasis" >= "Count"), 0 "Запись
// вставлена операцией" for a row without "ID" or marked "ЗаписьВставлена" = 1; nothing for a
// stored row of neither kind or an empty basis.
std::optional<std::pair<int32_t, std::string>> SidePictureOfBasisRow(const TStaticSet& data);

class TConnectOpersListToDataOpers : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetNextBasisController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues*) override {}
};

class TEnableButtonShowOperList : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues*) override {}
};

class TSetLinkActiveFldSumsController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TInsertOpersController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TConnectViewToOperData : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TConnectBasisToOperData : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TDisconnectBindByDeleteOper : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetIndexSidePictureForBasis : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
