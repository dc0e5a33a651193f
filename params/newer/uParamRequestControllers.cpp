/*
 * Answers inspector requests by asking the parameter's event handlers or the user. FireParamEvent
 * passes a new collection to the handlers and returns that same collection, so a getter can look
 * in it for a name it did not send and copy the answer into the caller's call. The two handbook
 * controllers show a modal form instead and write "Значение" only after a confirmed choice, so a
 * cancelled call keeps what it had.
 */
#include "params/newer/uParamRequestControllers.h"

#include <algorithm>

#include "controllers/uControllerParams.h"
#include "controllers/uHandbookFormShower.h"
#include "engine/components/uProjectUtils.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/zelmar5/uStaticSet.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uModalFormItf.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

ComPtr<IParamValues> FireParamEvent(IParamDescription& param, const char* eventName,
                                    std::initializer_list<std::pair<const char*, Variant>> values) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Параметр", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(&param))));
  for (const auto& [name, value] : values) params->Set_Value(name, value);
  QueryAs<IEventedObject>(&param)->Get_ConnectionPoints()->FireEvent(eventName, params.Get());
  return params;
}

std::optional<TChosenLayer> ChooseLayerRecord(const std::string& sender) {
  auto forms = QueryAs<IModalFormX>(GetProjectServer());
  if (!forms) throw EBaseException(sender, kNoModalForms, "ChooseLayerInHandbook");
  auto form = forms->CreateForm(IsRemoteWorkplaceHost() ? Class_fLayerHandbook_URM : Class_fLayerHandbook_Budget);
  form->SetCaption("Справочник слоев");
  PrepareModalForm(*form);
  if (form->ShowModal() != 1) return std::nullopt;
  const Variant id = form->GetDataSetValue(kModalFormDetail, "ID");
  // An empty ID after a confirmed form counts as no choice; the test stands before AsInt32 so that
  // no number is made from it.
  if (id.IsNullOrEmpty()) return std::nullopt;
  return TChosenLayer{id.AsInt32(), form->GetDataSetValue(kModalFormDetail, "NAME").AsString()};
}

std::optional<std::string> ChooseLayerInHandbook(IParamDescription& param) {
  const std::optional<TChosenLayer> chosen = ChooseLayerRecord("TEditButtonClickLayerParamController");
  if (!chosen) return std::nullopt;
  const std::string value = std::to_string(chosen->id);
  // PickListPairs gives the items unquoted, so the search compares plain name and ID together:
  // once {"A", "5"} is stored as "A=5", choosing it again finds the pair and adds nothing.
  const auto items = PickListPairs(param.GetValueList());
  if (std::find(items.begin(), items.end(), std::pair{chosen->name, value}) == items.end())
    param.AddValueListItem(PickListItem(chosen->name, value));
  return chosen->name;
}

void TEditButtonClickLayerParamController::Perform(IParamDescription& param, IParamValues& call) {
  if (const std::optional<std::string> name = ChooseLayerInHandbook(param)) call.Set_AsString("Значение", *name);
}

void TGetValueParamController::Perform(IParamDescription& param, IParamValues& call) {
  const Variant value = param.GetValue();
  call.Set_AsString("Текст", value.IsNullOrEmpty() ? std::string() : value.AsString());
  auto answered = FireParamEvent(param, "ПолучитьЗначение");
  // The event was fired without "Текст", so finding it here means a handler wrote it, and it
  // replaces the value's own text set above.
  if (answered->HasValue("Текст")) call.Set_AsString("Текст", answered->Get_AsString("Текст"));
}

void TGetCheckStateParamController::Perform(IParamDescription& param, IParamValues& call) {
  auto answered = FireParamEvent(param, "ПолучитьСостояниеЧек");
  if (answered->HasValue("Состояние"))
    call.Set_AsString("Состояние", answered->Get_AsString("Состояние"));
  else
    call.Set_AsInteger("Состояние", param.GetCheckState());
}

void TSetCheckStateParamController::Perform(IParamDescription& param, IParamValues& call) {
  const int32_t state = call.Get_AsInteger("Состояние");
  // Stored before the event, so a handler that asks the parameter for its check state already gets
  // the new one.
  param.SetCheckState(state);
  FireParamEvent(param, "УстановитьСостояниеЧек", {{"Состояние", Variant(state)}, {"Объект", call.Get_Value("Объект")}});
}

void TEditButtonClickShowHandbookController::Perform(IParamDescription&, IParamValues& call) {
  const std::string alias = call.Get_AsString("Алиас"), field = call.Get_AsString("ИмяПоля");
  ComPtr<ILayer> layer = RequiredLayersManager(ClassName())->CreateLayer(Variant(alias));
  layer->Open(nullptr, true);
  // Checked before the form opens, so an unknown field name raises at once and not after the user
  // has chosen.
  if (!layer->GetDescription()->Fields()->Find(field))
    throw EBaseException(ClassName(), ClassName() + ": не найдено поле " + field + " в слое " + alias, "Execute");
  const int32_t result = ShowHandbookForOneChoice(*layer, "Выбор значения");
  TStaticSet& data = *layer->GetData();
  // The value comes from the dataset's current record, so an accepted form over an empty layer
  // answers nothing.
  if (result == 1 && data.RecordCount() > 0) call.Set_AsString("Значение", data.FieldByName(field).AsString());
}

}  // namespace mv
