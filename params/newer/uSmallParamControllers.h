#pragma once
// Small controllers of parameter lines.
//   TSetValueParamLayerByAliasController ("…Параметр.УстановитьЗначениеПараметраСлойПоАлиасу";
//       requires "Параметр", "Алиас", "Представление" (the line's property accessor)): the layer
//       of the alias joins the parameter's pick list as "Name=ID" and the line shows its ID; a
//       layer that cannot be made raises the layers manager's error, or "Не удалось создать слой
//       <alias>" when it answers nothing;
//   TInitParamModificationsDocumentController ("…Параметр.ИнициализироватьПараметрПоправкаДокумент";
//       requires "Параметр"): the parameter expandable, its value -1, its pick list "Не выбран=-1"
//       then one item per law project of "Закон.Данные.ПроектыЗаконов" ("Документ_Имя=ИД");
//   TSetCheckStateParamUserController ("…Параметр.ПользовательУстановитьСостояниеЧек"; requires
//       "Состояние", "Параметр", reads "Объект"): ticked, the parameter is read-only, no list,
//       and its value is the index of the current login's entry in its pick list (-1 when
//       absent); unticked, it is editable, a list, and empty. The line is built again through
//       "…Параметр.ПостроитьПараметрДляПредставления" when that is registered.
// Threads: the host thread; the registered instances keep no state.

#include "params/newer/uPickListControllers.h"

namespace mv {

inline constexpr const char* kLawProjectsLayer = "Закон.Данные.ПроектыЗаконов";

class TSetValueParamLayerByAliasController : public ComImplements<TParamController> {
 protected:
  void CheckRequired(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Параметр", "Алиас", "Представление"});
  }
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TInitParamModificationsDocumentController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TSetCheckStateParamUserController : public ComImplements<TParamController> {
 protected:
  void CheckRequired(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Состояние", "Параметр"});
  }
  void Perform(IParamDescription& param, IParamValues& call) override;
};

}  // namespace mv
