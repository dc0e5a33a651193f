/*
 * Lets the user pick requests from a modal list and hands the pick back as text. The request
 * headers are opened with a restriction on their acceptance date, shown in the handbook form, and
 * walked again once the form closes to gather the keys of the ticked rows. The tick column links
 * these steps: it must be on the rows before the form opens, because the ticks are read from the
 * same data set afterwards. The result goes into the parameters and, when the handle resolves,
 * into the inspector row.
 */
#include "refdata/qt/uHistoryRequestChoice.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/com/uObjectHandles.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uParamsObjectInspector.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestModel.h"
#include "ui/layer/forms/uLayerHandbookForm.h"

namespace mv {

using namespace requests;

namespace {

constexpr int kChoiceConfirmed = 1;

std::string Text(TField* field) { return field && !field->IsNull() ? field->AsString() : std::string(); }

// The selection column of the form: hidden in the description, ticked through the form's own
// check column.
void DescribeSelectionField(ILayer& headers) {
  ComPtr<ILayerFieldsDescription> fields = headers.GetDescription()->Fields();
  // A description that already has the column stays as it is, so no second one is appended.
  if (fields->Locate("FieldName", Variant(kSelectionField))) return;
  fields->Append();
  const std::pair<const char*, Variant> values[] = {
      {"FieldName", Variant(kSelectionField)}, {"DisplayLabel", Variant("Выбор")}, {"FieldType", Variant(7)},
      {"FieldRole", Variant(3)},               {"ReadOnly", Variant(0)},          {"FieldPosition", Variant(0)},
      {"Width", Variant(10)},                  {"Hidden", Variant(1)}};
  // An attribute the description set has no column for is skipped.
  for (const auto& [name, value] : values)
    if (TField* field = fields->FindField(name)) field->SetValue(value);
  fields->Post();
}

ComPtr<ILayer> OpenPendingRequests(IParamValues* params) {
  ComPtr<ILayersManager> manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EBaseException("TNCIShowHandbookInPlace", "Нет менеджера слоёв", "Perform");
  ComPtr<ILayer> headers = manager->CreateLayerEx(Variant(kHeaderLayer), 0);
  ComPtr<IVariables> context = CoVariables::Create();
  // The restriction is a pair: a value and, under the same name with a suffix, its kind. The kind
  // "NULL" keeps the requests without an acceptance date.
  context->Set("$Layer.ACCEPTDATE", Variant(int32_t{0}));
  context->Set("$Layer.ACCEPTDATE.Ограничение", Variant("NULL"));
  headers->Open(context.Get(), false);
  TStaticSet& data = *headers->GetData();
  // Describing the column is not enough: the rows need a field of their own to hold the ticks. The
  // set is already filled here, so the field is added around the existing rows.
  if (!data.FindField(kSelectionField)) AddFieldKeepingRows(data, kSelectionField, FieldType::Integer, 0);
  headers->CalculateSimple();
  if (params->HasValue("Фильтр") && !params->Get_AsString("Фильтр").empty())
    headers->SetInnerFilter(params->Get_AsString("Фильтр"));
  DescribeSelectionField(*headers);
  return headers;
}

int32_t ShowChoice(ILayer& headers) {
  // QPointer turns null if the widget is destroyed while the modal form runs, which the check
  // before setFocus relies on.
  QPointer<QWidget> focused = QApplication::focusWidget();
  // The form of the object factory's handbook class, as every handbook of the product shows.
  ComPtr<TfLayerHandbookForm> form(dynamic_cast<TfLayerHandbookForm*>(CreateObjectAs<IHandbookForm>(kHandbookFormName).Get()));
  // Reached when the factory gives nothing or an object of another class, since the cast then
  // yields null.
  if (!form) form = MakeCom<TfLayerHandbookForm>();
  form->SetMultiCheckVisible(true);
  form->SetMultiCheck(true);
  const int32_t result = form->ShowHandbookCaptioned(&headers, kRequestChoiceCaption, nullptr);
  form.Reset();
  if (focused) focused->setFocus();
  return result;
}

}  // namespace

std::string RequestKeyOf(TStaticSet& headers) {
  // The key is built from the request's own identity, whatever natural key the header layer's
  // description defines.
  const std::string account = Text(headers.FindField(kAccount));
  // Account "120" and number "7" give "120,7"; a missing, null or empty account gives "'',7".
  return (account.empty() ? "''" : account) + "," + Text(headers.FindField(kRequestNumber));
}

void TNCIShowHandbookInPlace::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Объект"});
  auto* property = ResolveHandleAs<TParamsProperty>(params->Get_Value("Объект").AsInt64Or(0));
  ComPtr<ILayer> headers = OpenPendingRequests(params);
  TStaticSet& data = *headers->GetData();
  std::string text;
  int checkState = mcsUnchecked;
  // Confirming an empty list ends like a cancel, as there is no current row to take a key from.
  if (ShowChoice(*headers) == kChoiceConfirmed && !data.IsEmpty()) {
    int collected = 0;
    {
      // The walk moves the current row. The guard's block closes before the fallback below, which
      // needs the row the user stood on.
      TPositionGuard position(data);
      for (data.First(); !data.Eof(); data.Next()) {
        TField* selection = data.FindField(kSelectionField);
        if (!selection || selection->Value().AsInt64Or(0) == 0) continue;
        text += RequestKeyOf(data) + ";";
        ++collected;
      }
    }
    // Each key was added with a trailing ";", so "120,7;121,8;" loses its last character. With no
    // ticks the text is empty and pop_back would be undefined, hence the separate branch.
    if (collected > 0) text.pop_back();
    else text = RequestKeyOf(data);
    checkState = collected > 1 ? mcsHorizontal : mcsChecked;
  }
  params->Set_AsString("Значение", text);
  if (property) {
    property->SetCheckState(checkState);
    property->SetValue(text);
  }
}

}  // namespace mv
