#pragma once
// What the inspector asks of one parameter, by name: a line's text, its check state, the
// collapse of its children, and the layer chosen in the host's layers handbook. Each request
// fires the parameter's event of the same purpose with a new collection, so that the controllers
// connected there answer; without an answer the parameter's own data answers.
//
//   TGetValueParamController       requires "Объект", "Параметр"; "Текст" = the value's text, or
//                                  the "Текст" a handler of "ПолучитьЗначение" answered;
//   TGetCheckStateParamController  requires "Объект", "Параметр", "Состояние"; "Состояние" = the
//                                  "Состояние" a handler of "ПолучитьСостояниеЧек" answered (as
//                                  text), else the stored check state;
//   TSetCheckStateParamController  requires "Состояние", "Параметр"; stores the state, then fires
//                                  "УстановитьСостояниеЧек" with "Состояние" and "Объект";
//   TSetCollapsedParamController   requires "Параметр"; fires "СвернутьРазвернутьПараметры";
//   TEditButtonClickLayerParamController
//                                  requires "Параметр"; "Значение" = the layer chosen in the
//                                  host's layers handbook (ChooseLayerInHandbook), nothing when
//                                  cancelled, so that the line keeps its value;
//   TEditButtonClickShowHandbookController
//                                  requires "Параметр", "Алиас", "ИмяПоля": the layer of that
//                                  alias, opened and calculated, shown in the handbook form
//                                  ("Выбор значения", one record); "Значение" = the chosen
//                                  record's field "ИмяПоля", nothing when cancelled. A field the
//                                  layer lacks raises "TEditButtonClickShowHandbookController: не
//                                  найдено поле <field> в слое <alias>"; the focus goes back to
//                                  the window that had it.
//
// Threads: the host thread; the registered instances keep no state.

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "params/newer/uPickListControllers.h"

namespace mv {

inline constexpr const char* kNoModalForms = "Не удается получить интерфейс модальной формы IModalFormX";

// Fires `eventName` of the parameter with a new collection holding "Параметр" and `values`;
// answers the collection, with what the handlers wrote into it.
ComPtr<IParamValues> FireParamEvent(IParamDescription& param, const char* eventName,
                                    std::initializer_list<std::pair<const char*, Variant>> values = {});

// A layer the user chose in a handbook: its ID and name.
struct TChosenLayer {
  int32_t id = 0;
  std::string name;
};

// Lets the user choose a layer in the host's layers handbook form (of the remote workplace in
// its host, of the budget client elsewhere), captioned "Справочник слоев"; nullopt when the form
// was cancelled or reports no chosen record. Raises EBaseException kNoModalForms (sender
// `sender`) when the project offers no modal-form service.
std::optional<TChosenLayer> ChooseLayerRecord(const std::string& sender);

// ChooseLayerRecord for a parameter of the newer panel. A chosen layer's item
// "NAME=ID" joins the parameter's value list unless it is there; answers NAME, or nullopt when
// nothing was chosen. Raises EBaseException kNoModalForms when the project offers no modal-form
// service.
std::optional<std::string> ChooseLayerInHandbook(IParamDescription& param);

class TGetValueParamController : public ComImplements<TParamController> {
 protected:
  void CheckRequired(IParamValues* params) override { CheckRequiredParams(ClassName(), params, {"Объект", "Параметр"}); }
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TGetCheckStateParamController : public ComImplements<TParamController> {
 protected:
  void CheckRequired(IParamValues* params) override { CheckRequiredParams(ClassName(), params, {"Объект", "Параметр", "Состояние"}); }
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TSetCheckStateParamController : public ComImplements<TParamController> {
 protected:
  void CheckRequired(IParamValues* params) override { CheckRequiredParams(ClassName(), params, {"Состояние", "Параметр"}); }
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TSetCollapsedParamController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription& param, IParamValues&) override { FireParamEvent(param, "СвернутьРазвернутьПараметры"); }
};

class TEditButtonClickShowHandbookController : public ComImplements<TParamController> {
 protected:
  void CheckRequired(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Параметр", "Алиас", "ИмяПоля"});
  }
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TEditButtonClickLayerParamController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription& param, IParamValues& call) override;
};

}  // namespace mv
