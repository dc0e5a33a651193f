/*
 * Small operations on one layer, each a stateless controller that reads its inputs from the
 * parameters and writes its results back into them. They check the required names, resolve the
 * layer, then act on the layer itself (open, commit, rollback), on its description, or on the
 * current record of its dataset. The three that save share one commit routine, and a result is
 * written only after the commit has returned, so a save that raises reports nothing.
 */
#include "ui/layer/registration/uLayerDataControllers.h"

#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uLayerFieldTypeCodes.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/controls/uEditControls.h"
#include "ui/layer/adapters/uViewControllers.h"
#include "ui/layer/forms/uCommitProgressRunner.h"

namespace mv {

namespace {

constexpr const char* kDefaultSaveQuestion = "Сохранить изменения?";
constexpr int kEnterKey = 13;

ComPtr<ILayer> Layer(const char* className, IParamValues* params) {
  return RequiredLayerParam(className, params);
}

// A dataset with no record: at its beginning and its end at once.
bool IsEmptyData(const TStaticSet& data) { return data.Bof() && data.Eof(); }

}  // namespace

bool IsDetailFieldType(int32_t fieldType) {
  return fieldType == LayerFieldType::Detail || fieldType == LayerFieldType::DynamicDetail;
}

void TSaveLayerInQuestion::Execute(IParamValues* params) {
  CheckRequiredParams("TSaveLayerInQuestion", params, {"Слой", "ЕстьИзменения"});
  ComPtr<ILayer> layer = Layer("TSaveLayerInQuestion", params);
  // Leaving here keeps "Отмена" as the caller set it, so a caller reading it should give it a
  // value beforehand.
  if (!params->Get_Value("ЕстьИзменения").AsBoolOr(false)) return;
  TDialogRequest request;
  // A message that is present but null or empty also falls back to the default question.
  request.text = params->HasValue("Сообщение") && !params->Get_Value("Сообщение").IsNullOrEmpty()
                     ? params->Get_AsString("Сообщение")
                     : kDefaultSaveQuestion;
  request.icon = TDialogIcon::Question;
  request.buttons = dbYes | dbNo | dbCancel;
  const TDialogButton answer = GetDialogService()->Ask(request);
  // No does nothing to the layer: the changes stay pending and "Отмена" becomes false, as it does
  // after a successful Yes. Discarding them is left to the caller.
  if (answer == dbYes) CommitLayerWithProgress(*layer);
  params->Set_AsBoolean("Отмена", answer == dbCancel);
}

void TSortDataInLayer::Execute(IParamValues* params) {
  CheckRequiredParams("TSortDataInLayer", params, {"Слой", "Индекс"});
  TStaticSet& data = *Layer("TSortDataInLayer", params)->GetData();
  std::string index = params->Get_AsString("Индекс");
  // Documents sort by the name of their state, not by the state's reference.
  if ((index == "DocStateRef" || index == "-DocStateRef") && data.FindField("DocStateRefName")) {
    // Appending works for both directions, since the minus is a prefix: "-DocStateRef" becomes
    // "-DocStateRefName". The rewritten index goes back to the caller, so the parameter matches
    // the order in force.
    index += "Name";
    params->Set_AsString("Индекс", index);
  }
  data.SetIndexFieldNames(index);
}

void TGetImageIndexForControlRecord::Execute(IParamValues* params) {
  CheckRequiredParams("TGetImageIndexForControlRecord", params, {"Слой"});
  TStaticSet& data = *Layer("TGetImageIndexForControlRecord", params)->GetData();
  TField* result = data.FindField("ControlResult");
  if (!result || result->IsNull()) return;
  static const char* const kHints[] = {"Запись успешно прошла контроль", "Запись не прошла предупреждающий контроль",
                                       "Запись не прошла контроль"};
  const int64_t code = result->Value().AsInt64Or(0);
  // Guards the array access below. Code 2, for instance, gives index 1 and the hint of the warning
  // control, while a code of 0 or 4 leaves both parameters untouched.
  if (code < 1 || code > 3) return;
  params->Set_AsInteger("Индекс", static_cast<int32_t>(code - 1));
  params->Set_AsString("Хинт", kHints[code - 1]);
}

void TLayerApplyUpdates::Execute(IParamValues* params) {
  CheckRequiredParams("TLayerApplyUpdates", params, {"Слой"});
  CommitLayerWithProgress(*Layer("TLayerApplyUpdates", params));
}

void TLayerCancelUpdates::Execute(IParamValues* params) {
  CheckRequiredParams("TLayerCancelUpdates", params, {"Слой"});
  Layer("TLayerCancelUpdates", params)->Rollback(false);
}

void TLayerDetailsCount::Execute(IParamValues* params) {
  CheckRequiredParams("TLayerDetailsCount", params, {"Слой"});
  auto fields = Layer("TLayerDetailsCount", params)->GetDescription()->Fields();
  int32_t count = 0;
  // Counting moves the cursor of this field list, so it begins with First and leaves the list at
  // its end.
  for (fields->First(); !fields->Eof(); fields->Next())
    if (IsDetailFieldType(fields->Get_FieldType())) ++count;
  params->Set_AsInteger("Результат", count);
}

void TGridKeyMissionForLayer::Execute(IParamValues* params) {
  CheckRequiredParams("TGridKeyMissionForLayer", params, {"Действие", "Слой"});
  ComPtr<ILayer> layer = Layer("TGridKeyMissionForLayer", params);
  // Other actions return without writing "Обработано", so the caller can tell that they were not
  // handled here.
  if (params->Get_AsInteger("Действие") != 0) return;
  CommitLayerWithProgress(*layer);
  params->Set_AsBoolean("Обработано", true);
}

void TOpenLayerData::Execute(IParamValues* params) {
  CheckRequiredParams("TOpenLayerData", params, {"Слой"});
  ComPtr<ILayer> layer = Layer("TOpenLayerData", params);
  // Stays null when "Параметры" is absent or empty, and the layer is then opened without extra
  // variables.
  ComPtr<IVariables> context;
  if (params->HasValue("Параметры") && !params->Get_Value("Параметры").IsNullOrEmpty())
    context = params->Get_Value("Параметры").AsInterface<IVariables>();
  layer->Open(context.Get(), true);
}

void TOpenLayerDataIfNotActive::Execute(IParamValues* params) {
  CheckRequiredParams("TOpenLayerDataIfNotActive", params, {"Слой"});
  // The same parameters are passed on, so "Параметры" has its effect here too, but only if the
  // dataset really gets opened.
  if (!Layer("TOpenLayerDataIfNotActive", params)->GetData()->Active()) TOpenLayerData().Execute(params);
}

void TLayerIsEmpty::Execute(IParamValues* params) {
  CheckRequiredParams("TLayerIsEmpty", params, {"Слой"});
  const TStaticSet& data = *Layer("TLayerIsEmpty", params)->GetData();
  // Activity is tested first, so an inactive dataset counts as empty and its cursor is not asked.
  params->Set_AsBoolean("СлойПустой", !data.Active() || IsEmptyData(data));
  params->Set_AsBoolean("СлойНеПустой", !params->Get_Value("СлойПустой").AsBool());
}

void TSetTextInLayer::Execute(IParamValues* params) {
  CheckRequiredParams("TSetTextInLayer", params, {"Слой", "Текст", "ИмяПоля", "КодКлавиши"});
  TStaticSet& data = *Layer("TSetTextInLayer", params)->GetData();
  // The layer is resolved before the key is looked at, so a wrong "Слой" raises on any key and not
  // just on Enter.
  if (params->Get_AsInteger("КодКлавиши") != kEnterKey) return;
  TField& field = data.FieldByName(params->Get_AsString("ИмяПоля"));
  const std::string text = params->Get_AsString("Текст");
  // An equal text returns before Edit, so pressing Enter without a change does not put the record
  // into editing.
  if (field.AsString() == text) return;
  // The field is written between Edit and Post: the first opens the current record for change, the
  // second completes it.
  data.Edit();
  field.SetAsString(text);
  data.Post();
}

void TSetMemoTextFromLayer::Execute(IParamValues* params) {
  CheckRequiredParams("TSetMemoTextFromLayer", params, {"Слой", "РедакторТекста", "ИмяПоля"});
  TStaticSet& data = *Layer("TSetMemoTextFromLayer", params)->GetData();
  TMemo* memo = ControlOfView<TMemo>(params, "РедакторТекста", "TMemo");
  // Handled before the field is looked up, because there is no record to read; the memo must not
  // go on showing the text of an earlier one.
  if (IsEmptyData(data)) {
    if (!memo->Text().isEmpty()) memo->SetText(QString());
    return;
  }
  const QString text = QString::fromStdString(data.FieldByName(params->Get_AsString("ИмяПоля")).AsString());
  // The memo is set only when its text differs, so repeated calls for the same record leave the
  // control alone.
  if (memo->Text() != text) memo->SetText(text);
}

void TConnectNavigatorToLayer::Execute(IParamValues* params) {
  CheckRequiredParams("TConnectNavigatorToLayer", params, {"Навигатор", "Слой"});
  ComPtr<ILayer> layer = Layer("TConnectNavigatorToLayer", params);
  // The navigator is reached through its property accessor and gets the dataset as an object
  // handle, so its concrete class need not be known here.
  ViewParamAs<IObjectPropsAccessor>(params, "Навигатор", "IObjectPropsAccessor")
      ->SetPropValue("Dataset", Variant(layer->GetData()->ObjectHandle()));
}

}  // namespace mv
