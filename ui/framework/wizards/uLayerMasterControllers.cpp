/*
 * Fills a wizard with pages built from a layer's field descriptions and carries the record's
 * values in and out of it. The controllers share no state of their own: everything travels in the
 * parameter collection, in the layer, or in the saved-values list kept on the wizard. Building
 * goes from page positions to field names, from the names to the grid columns that stay, and then
 * to one wizard step per position item. Saving has to come before restoring, since restoring
 * raises an error when the wizard has no list. The menu controller puts the record into edit or
 * insert state and then opens the wizard.
 */
#include "ui/framework/wizards/uLayerMasterControllers.h"

#include <algorithm>

#include "engine/components/uObjectPaths.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uUserInterfaceItf.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/controls/uControlView.h"
#include "ui/framework/wizards/uMasterDlgItf.h"

namespace mv {

namespace {

// Saving and restoring must use the same path on the wizard, so both go through this constant.
constexpr const char* kSavedValues = "ЗначенияПолей";

// Fetches a parameter as a given interface and raises an error naming itfName when the object does
// not support it, so callers use the result without a null check.
template <class I>
ComPtr<I> Required(IParamValues* params, const char* name, const char* itfName) {
  return SupportsOrRaise<I>(params->Get_Value(name).AsUnknown().Get(), itfName);
}

ComPtr<ILayer> LayerOf(IParamValues* params) { return Required<ILayer>(params, "Слой", "ILayer"); }
ComPtr<IMasterDlg> WizardOf(IParamValues* params) { return Required<IMasterDlg>(params, "Мастер", "IMasterDlg"); }

void Run(const char* controller, IParamValues* params) { CreateController(controller)->Execute(params); }

// The fields of one page, in the order of the data's index.
void AppendPageFields(TStaticSet& fields, const std::string& page, std::vector<std::string>& names) {
  // Works on the description's own data set, not on a copy. The old filter is switched off before
  // the new text goes in, and both are cleared at the end so that later readers see all the fields
  // again.
  fields.SetFiltered(false);
  // Integer division picks the page: a position of 20000005 gives 2 and so belongs to page "2".
  fields.SetFilter("FieldPosition div 10000000=" + page);
  fields.SetFiltered(true);
  for (fields.First(); !fields.Eof(); fields.Next()) {
    const int64_t role = fields.FieldByName("FieldRole").AsInteger();
    if (role != -1 && role != 0) names.push_back(fields.FieldByName("FieldName").AsString());
  }
  fields.SetFiltered(false);
  fields.SetFilter("");
}

// The saved-values list the wizard keeps; empty before the first save.
ComPtr<IParamValues> SavedValues(IMasterDlg& dlg) {
  return GetValueByPath(Variant(ComPtr<IUnknown>(&dlg)), kSavedValues).AsInterface<IParamValues>();
}

}  // namespace

// The index is set once, before the loop: AppendPageFields only walks the set and takes whatever
// order it finds. A page listed twice adds its fields twice.
void TSplitFieldsDef::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "Позиция"});
  TStaticSet& fields = LayerOf(params)->GetDescription()->Fields()->Data();
  fields.SetIndexFieldNames("FieldPosition;FieldRole;FieldType");
  std::vector<std::string> names;
  for (const std::string& page : ReadCommaList(params->Get_AsString("Позиция"))) AppendPageFields(fields, page, names);
  params->Set_AsString("СписокПолей", CommaText(names));
}

// Narrows the page's grid to the listed fields. The grid is first connected to the layer's data
// and customised as a whole, and only then are the unwanted columns removed, so the remaining ones
// keep their settings.
void TBuildViewByFields::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СписокПолей", "Слой", "Представление"});
  const std::vector<std::string> names = ReadCommaList(params->Get_AsString("СписокПолей"));
  if (names.empty()) return;
  ComPtr<ILayer> layer = LayerOf(params);
  const Variant view(Required<IUserInterface>(params, "Представление", "IUserInterface"));
  SetValueByPath(view, "Представление.Элемент[ЗаголовокСлоя].Подпись", Variant(layer->GetDescription()->Get_Name()));
  auto grid = QueryAs<IViewControl>(GetValueByPath(view, "Представление.Элемент[Грид]").IfUnknown());
  auto* control = grid ? dynamic_cast<TCoolGrid*>(grid->GetControl()) : nullptr;
  // By now the caption is already written; without a grid the page keeps that caption and nothing
  // else is done to it.
  if (!control) {
    GetDialogService()->Ask({"", "Нет грида!", TDialogIcon::None, dbOK});
    return;
  }
  auto accessor = SupportsOrRaise<IObjectPropsAccessor>(grid.Get(), "IObjectPropsAccessor");
  accessor->SetPropValue("Dataset", Variant(layer->GetData()->ObjectHandle()));
  layer->GetCustomizer()->CustomizeGrid(control->ColumnsInterface());
  accessor->SetPropValue("РазвернутыйВид", Variant(true));
  control->SetTitleSize(0);
  // The columns of other fields go; the rest keep their order.
  TCoolGridColumns& columns = control->GetActiveColumns();
  // The columns to keep are copied out before Clear destroys the originals. Their order is the
  // grid's, not that of "СписокПолей": columns A, B, C with the list "C,A" leave A, C.
  std::vector<TGridColumn> kept;
  for (int32_t i = 0; i < columns.Count(); ++i)
    if (std::find(names.begin(), names.end(), columns.Column(i).FieldName()) != names.end())
      kept.push_back(columns.Items(i));
  columns.Clear();
  for (const TGridColumn& column : kept) columns.Add() = column;
}

// Turns "1;2,3;" into two steps, the first at position "1" and the second at "2,3", a comma list
// of the form TSplitFieldsDef reads as pages.
void TBuildLayerMaster::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ПозицииШагов", "Мастер", "Слой"});
  ComPtr<ILayer> layer = LayerOf(params);
  // A layer that is already active keeps its records; reopening it would lose the one to be
  // edited.
  if (!layer->GetData()->Active()) layer->OpenEmpty();
  ComPtr<IMasterDlg> dlg = WizardOf(params);
  std::vector<std::string> stepNames;
  if (params->HasValue("ИменаШагов")) stepNames = ReadCommaList(params->Get_AsString("ИменаШагов"));
  // Each item ends with ";": the text after the last one is no item.
  std::vector<std::string> positions;
  const std::string text = params->Get_AsString("ПозицииШагов");
  for (size_t start = 0, end; (end = text.find(';', start)) != std::string::npos; start = end + 1)
    positions.push_back(text.substr(start, end - start));
  // One collection serves both controllers of a step, so what the first leaves in it reaches the
  // second.
  auto step = MakeCom<TParamValues>();
  step->Set_AsItf("Слой", ComPtr<IUnknown>(layer));
  step->Set_AsItf("Мастер", ComPtr<IUnknown>(dlg));
  for (size_t i = 0; i < positions.size(); ++i) {
    step->Set_AsString("Позиция", positions[i]);
    step->Set_AsInteger("Номер", static_cast<int32_t>(i) + 1);
    // When names are given there must be at least one for each position: at() throws
    // std::out_of_range for a missing one, and the steps added before it stay in the wizard.
    step->Set_AsString("Имя", stepNames.empty() ? "Шаг" + std::to_string(i + 1) : stepNames.at(i));
    Run("Платформа.Мастера.МастерПредставленияСлоя.СозданиеПредставления", step.Get());
    Run("Платформа.Мастера.ДобавитьШагМастера", step.Get());
  }
}

// Reuses the list already on the wizard, emptied first, so a value from an earlier save cannot
// survive in a field that is blank now.
void TSaveFieldsValue::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Мастер", "Слой"});
  ComPtr<IMasterDlg> dlg = WizardOf(params);
  ComPtr<IParamValues> saved = SavedValues(*dlg);
  if (saved) {
    saved->Clear();
  } else {
    saved = MakeCom<TParamValues>();
    SetValueByPath(Variant(ComPtr<IUnknown>(dlg)), kSavedValues, Variant(saved));
  }
  TStaticSet& data = *LayerOf(params)->GetData();
  for (int i = 0; i < data.FieldCount(); ++i) {
    const TField& field = data.Fields(i);
    const std::string text = field.AsString();
    // Blank fields are not stored, and the absence of a name is how restoring recognises them. If
    // two fields share a name, the first non-empty one is kept.
    if (!text.empty() && !saved->HasValue(field.FieldName())) saved->Set_AsString(field.FieldName(), text);
  }
}

// The reverse of saving: a field missing from the list counts as empty text. With only "A" saved
// as "5", a field A holding "7" becomes "5" and a filled field B is cleared.
void TRestoreFieldsValue::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Мастер", "Слой"});
  ComPtr<IParamValues> saved = SavedValues(*WizardOf(params));
  if (!saved) throw EBaseException(ClassName(), "Нет списка сохраненных значений полей", "TRestoreFieldsValue");
  TStaticSet& data = *LayerOf(params)->GetData();
  for (int i = 0; i < data.FieldCount(); ++i) {
    TField& field = data.Fields(i);
    const std::string text = saved->HasValue(field.FieldName()) ? saved->Get_AsString(field.FieldName()) : std::string();
    // Fields that already hold the right text are left alone, so they get no needless write.
    if (text == field.AsString()) continue;
    if (text.empty()) field.Clear();
    else field.SetAsString(text);
  }
}

// The menu entries are keyed "0" and "1", and the controller called reports the choice in "Индекс"
// of the same collection.
void TShowMasterMenu::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Мастер", "Слой"});
  auto names = MakeCom<TParamValues>();
  names->Set_AsString("0", "Редактировать");
  names->Set_AsString("1", "Добавить");
  params->Set_AsItf("СписокИмен", ComPtr<IUnknown>(static_cast<IParamValues*>(names.Get())));
  Run("Платформа.Представления.Меню.СоздатьИПоказатьМенюРасширенное", params);
  TStaticSet& data = *LayerOf(params)->GetData();
  // Anything but 1 means editing, yet an empty layer has no record to edit and gets a new one
  // instead. This happens before the wizard opens, because the modal call returns only after it is
  // closed.
  if (params->Get_AsInteger("Индекс") != 1 && !data.IsEmpty()) data.Edit();
  else data.Insert();
  WizardOf(params)->ShowMasterModal();
}

}  // namespace mv
