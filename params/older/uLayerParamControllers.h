#pragma once
// The layer parameter of the older panel (value type 15): its value is the chosen layer's name,
// its tag the layer's ID (-1 for none). Whenever the choice changes, the parameter's cache entry
// "Кэш[ДобавлятьПараметрыПоСлою]" becomes True, so that the parameters of the layer's fields are
// built again (uLayerFieldParamsBuilder.h); the children made for the former layer go.
//
//   TEditButtonClickLayerController  requires "Модель": the layer chosen in the host's layers
//       handbook (ChooseLayerRecord) becomes value and tag; a cancelled choice changes nothing
//       but sets the cache flag False.
//   TSetValueLayersController        requires "Модель", "Текст" (a caption of the row's history):
//       "Очистить" empties the value and sets the tag -1; another caption takes its tag from the
//       last of the parameter's value items ("name=ID") of that name (any letter case; -1 for an
//       ID that is no integer; the tag stays without one); then the value := the text.
//   TInitLayerParamByLayer           requires "Слой" (a layer), "ПараметрСлой": tag := the
//       layer's ID, value := its name.
//   TInitVersionParamController      reads "ПараметрСлой" (a layer parameter; nothing without it
//       or while its cache flag is not True): the model's "$Version.ВерсияДанных" and
//       "$Version.ВыбратьБезОграничений" are enabled when the chosen layer uses versions; the
//       first gets the layer's versions as its value list ("Текущая версия=<n>" before the
//       current one, then "<name> - <n>=<n>" per version) and the value "Текущая версия".
//
// Threads: the host thread; the instances keep no state. Errors: the argument checks; without a
// layers manager EIllegalArgumentException "не могу получить менеждер слоев"; without the
// host's modal forms EBaseException "Не удается получить интерфейс модальной формы IModalFormX".

#include <string>

#include "params/older/uParamsConstraintProtocol.h"

namespace mv {

inline constexpr const char* kLayerFieldsRebuildKey = "ДобавлятьПараметрыПоСлою";
// The first item of a layer row's pick list; choosing it clears the parameter.
inline constexpr const char* kLayersHistoryClear = "Очистить";
inline constexpr const char* kLayersHistoryClearItem = "Очистить=";

// Whether the parameter's cache flag "Кэш[ДобавлятьПараметрыПоСлою]" holds the Boolean True.
bool LayerFieldsRebuildWanted(IParamBase& param);
void SetLayerFieldsRebuild(IParamBase& param, bool wanted);

class TEditButtonClickLayerController : public TEditButtonClickController {
 protected:
  void ButtonClick(IParamBase& param) override;
};

class TSetValueLayersController : public TSetValueController {
 protected:
  void SetParamValue(IParamBase& param, const std::string& text) override;
};

class TInitLayerParamByLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TInitVersionParamController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
