/*
 * Connects a button edit to the named properties and events of views. A text written to the style
 * is turned into button bits that join the edit's own, while other writes go to the base view. For
 * its three events the view hangs a lambda holding a wrapper on the edit; when the edit calls it,
 * the wrapper packs edit, list and index into parameters, lets the listeners run and reads their
 * answer back from the same parameters.
 */
#include "ui/layer/adapters/uButtonEditView.h"

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

// The order is fixed: CreateDelegateForEvent picks the edit's handler by position, 0 to read a
// check, 1 to set it, 2 for the closing list.
constexpr std::string_view kEvents[] = {"ПолучитьЧекВСписке", "УстановитьЧекВСписке", "ЗакрытьСписок"};

constexpr const char* kState = "Состояние";
constexpr const char* kText = "Текст";

ComPtr<TParamValues> EditParams(TButtonEdit& edit, TListBox& list, int index) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value(ViewParam::Object, Variant(edit.ObjectHandle()));
  params->Set_Value("Список", Variant(list.ObjectHandle()));
  params->Set_AsInteger("Индекс", index);
  return params;
}

}  // namespace

int EditButtonsOfText(const std::string& text) {
  static constexpr std::pair<const char*, int> kNames[] = {{",чек,", ebCheck},          {",выпадающийсписок,", ebPickList},
                                                           {",справочник,", ebEllipsis}, {",вверхниз,", ebUpDown},
                                                           {",списокчек,", ebCheckList}, {",календарь,", ebCalendar}};
  // Commas at both ends let the first and last names match like the middle ones, and keep "чек"
  // from being found inside "списокчек". A blank after a comma breaks the match, and an unknown
  // name adds no bit.
  const std::string items = "," + LowerCase(text) + ",";
  int buttons = 0;
  for (const auto& [name, bit] : kNames)
    if (items.find(name) != std::string::npos) buttons |= bit;
  return buttons;
}

// --- the wrapper ---

int TDelegateButtonEditEventWrapper::GetCheckStateConnector(TButtonEdit& edit, TListBox& list, int index) {
  auto params = EditParams(edit, list, index);
  Perform(params.Get());
  return params->HasValue(kState) ? params->Get_AsInteger(kState) : 0;
}

void TDelegateButtonEditEventWrapper::SetCheckStateConnector(TButtonEdit& edit, TListBox& list, int index, int state) {
  auto params = EditParams(edit, list, index);
  params->Set_AsInteger(kState, state);
  Perform(params.Get());
}

bool TDelegateButtonEditEventWrapper::CloseUpConnector(TButtonEdit& edit, TListBox& list, int index) {
  auto params = EditParams(edit, list, index);
  // A disabled wrapper skips the listeners and the initial false too, so the text stays as it is
  // and the result is false.
  if (!Get_Disabled()) {
    params->Set_AsBoolean(ViewParam::Handled, false);
    RunOnCopies(params.Get(), [&params](IParamValues& copy) {
      MergeFlag(*params, copy, ViewParam::Handled, true);
      MergeValue(*params, copy, kText);
    });
  }
  if (params->HasValue(kText)) edit.SetText(QString::fromStdString(params->Get_AsString(kText)));
  return params->HasValue(ViewParam::Handled) && params->Get_AsBoolean(ViewParam::Handled);
}

// --- the view ---

std::string TButtonEditView::MapPropName(const std::string& name) {
  return MapThroughTable(name, std::initializer_list<std::string_view>{"Стиль"},
                         std::initializer_list<std::string_view>{"EditStyle"});
}

void TButtonEditView::Set_PropValue(const std::string& name, const Variant& value) {
  if (MapPropName(name) != "EditStyle" || value.Type() != VarType::String) return TControlView::Set_PropValue(name, value);
  TButtonEdit& edit = Edit();
  // The bits are or-ed in, so a text cannot take a button away, and one without known names leaves
  // the style unchanged.
  edit.SetEditStyle(edit.EditStyle() | EditButtonsOfText(value.AsString()));
}

ComPtr<IControllerDelegate> TButtonEditView::CreateDelegateForEvent(const std::string& eventName) {
  const int event = IndexOfString(eventName, kEvents);
  if (event < 0) return TControlView::CreateDelegateForEvent(eventName);
  auto w = MakeCom<TDelegateButtonEditEventWrapper>(std::string(kEvents[event]));
  TButtonEdit& edit = Edit();
  // The lambda captures the wrapper by value, which keeps it alive as long as the edit holds the
  // handler. A later request for the same event replaces the handler.
  if (event == 0) edit.OnGetCheckState = [w](TButtonEdit& e, TListBox& l, int i) { return w->GetCheckStateConnector(e, l, i); };
  if (event == 1)
    edit.OnSetCheckState = [w](TButtonEdit& e, TListBox& l, int i, int s) { w->SetCheckStateConnector(e, l, i, s); };
  if (event == 2) edit.OnCloseUp = [w](TButtonEdit& e, TListBox& l, int i) { return w->CloseUpConnector(e, l, i); };
  return w;
}

ComPtr<IList> TButtonEditView::EnumConnectionPoints() {
  return AppendEventNames(TControlView::EnumConnectionPoints(), kEvents);
}

}  // namespace mv
