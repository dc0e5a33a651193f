/*
 * Turns clicks on the operations list into writes of the show flag in the grid's active set and
 * into named events for listeners. The constructor puts lambdas that capture this into the form's
 * handlers and the destructor clears them, so a form that outlives the view does not call into it.
 * Each lambda runs its action through Guarded; the actions that notify do so through Fire, either
 * directly or by way of SetFlag. Property and event names that this view does not know go to
 * TControlView.
 */
#include "ui/layer/forms/uTruncTableOperationFormView.h"

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "ui/layer/adapters/uButtonViews.h"

namespace mv {

namespace {

constexpr const char* kOperationsProperty = "СписокОпераций";
constexpr const char* kShowField = "Показать_Скрыть";

// The form's handlers this view supplies, in one place so that the view can take them back.
std::array<std::function<void(TControl&)>*, 4> ButtonHandlers(TTruncTableOperationForm& form) {
  // The grid's OnDblClick takes a TCoolGrid& instead of a TControl&, so it does not fit this array
  // and the destructor clears it separately. A button handler added in the constructor must be
  // added here too, or it stays behind with a dangling this.
  return {&form.btnShowOpers->OnClick, &form.btnHideOpers->OnClick, &form.btnDelOper->OnClick,
          &form.btnRecalcOper->OnClick};
}

}  // namespace

TTruncTableOperationFormView::TTruncTableOperationFormView(TControl* control, bool owns)
    : ComImplements(control, owns) {
  TTruncTableOperationForm& form = Form();
  form.btnShowOpers->OnClick = [this](TControl&) { Guarded([this] { ShowOperations(true); }); };
  form.btnHideOpers->OnClick = [this](TControl&) { Guarded([this] { ShowOperations(false); }); };
  form.btnDelOper->OnClick = [this](TControl&) { Guarded([this] { DeleteCurrent(); }); };
  form.btnRecalcOper->OnClick = [this](TControl&) { Guarded([this] { Recalculate(); }); };
  form.cgOperations->OnDblClick = [this](TCoolGrid&) { Guarded([this] { ToggleCurrent(); }); };
}

TTruncTableOperationFormView::~TTruncTableOperationFormView() {
  // The cast gives null when the control is gone or is not this form, and then there are no
  // handlers to take back.
  auto* form = dynamic_cast<TTruncTableOperationForm*>(GetControl());
  if (!form) return;
  for (auto* handler : ButtonHandlers(*form)) *handler = nullptr;
  form->cgOperations->OnDblClick = nullptr;
}

Variant TTruncTableOperationFormView::Get_PropValue(const std::string& name) {
  if (name == kOperationsProperty) return Variant(ComPtr<ILayer>(Form().Operations()));
  return TControlView::Get_PropValue(name);
}

void TTruncTableOperationFormView::Set_PropValue(const std::string& name, const Variant& value) {
  if (name == kOperationsProperty || name == "OpersList") return Form().SetOperations(value.AsInterface<ILayer>());
  if (name == "СписокВидимыхПолей" || name == "FldVisibleList") return Form().SetVisibleFields(value.AsString());
  TControlView::Set_PropValue(name, value);
}

ComPtr<IList> TTruncTableOperationFormView::EnumProps() {
  ComPtr<IList> props = TControlView::EnumProps();
  props->Add(MakePropDescription(kOperationsProperty, pkObject, Variant(ComPtr<ILayer>(Form().Operations()))));
  return props;
}

ComPtr<IControllerDelegate> TTruncTableOperationFormView::CreateDelegateForEvent(const std::string& eventName) {
  const int event = IndexOfString(eventName, kOperationListEvents);
  if (event < 0) return TControlView::CreateDelegateForEvent(eventName);
  return MakeCom<TDirectControllerDelegate>(std::string(kOperationListEvents[event]), 1);
}

ComPtr<IList> TTruncTableOperationFormView::EnumConnectionPoints() {
  return AppendEventNames(TControlView::EnumConnectionPoints(), kOperationListEvents);
}

void TTruncTableOperationFormView::Guarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    // A click arrives from the event loop, which must not see the exception.
    Form().cgOperations->ReportEditError(error.what());
  }
}

void TTruncTableOperationFormView::Fire(std::string_view eventName) {
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf(kOperationsProperty, ComPtr<ILayer>(Form().Operations()));
  FireEvent(eventName, params.Get());
}

void TTruncTableOperationFormView::SetFlag(TStaticSet& set, int value, std::string_view eventName) {
  // The old value has to be read before the write. The event fires after Post, so a listener that
  // reads the record finds the new flag, and a Post that throws fires nothing.
  const bool changed = set.FieldByName(kShowField).AsInteger() != value;
  set.Edit();
  set.FieldByName(kShowField).SetAsInteger(value);
  set.Post();
  if (changed) Fire(eventName);
}

void TTruncTableOperationFormView::ShowOperations(bool show) {
  TCoolGrid& grid = *Form().cgOperations;
  TStaticSet* set = grid.GetActiveDataSet();
  if (!set) return;
  // Locals are destroyed in reverse order, so notifications come back on before the position guard
  // ends. Both happen on an exception too, for example when a listener called from SetFlag throws.
  TPositionGuard position(*set, true);
  set->DisableEvents(SetEvents::Notifications);
  struct TEventsBack {
    TStaticSet& set;
    ~TEventsBack() { set.EnableEvents(SetEvents::Notifications); }
  } eventsBack{*set};
  const bool marked = grid.HasSelection();
  // The value for the first pass: show without marks gives 1 and hide without marks 0, while show
  // with marks gives 0 and hide with marks 1, the opposite of what the marked records get
  // afterwards.
  const int all = show != marked ? 1 : 0;
  // With flags 1, 0, 1, the second record marked and show asked for, this pass writes 0, 0, 0 and
  // fires twice; the next line then sets the second record to 1 and fires once. A marked record
  // that already held 1 goes to 0 and back, so it fires in both passes.
  for (set->First(); !set->Eof(); set->Next()) SetFlag(*set, all, kOperationListEvents[0]);
  if (marked) grid.ForSelection(false, [&](TStaticSet& at) { SetFlag(at, show ? 1 : 0, kOperationListEvents[2]); });
}

void TTruncTableOperationFormView::ToggleCurrent() {
  TStaticSet* set = Form().cgOperations->GetActiveDataSet();
  if (!set || set->RecordCount() == 0) return;
  // The subtraction swaps 0 and 1 and relies on the field holding nothing else: a 2 would become
  // -1.
  SetFlag(*set, 1 - static_cast<int>(set->FieldByName(kShowField).AsInteger()), kOperationListEvents[2]);
}

void TTruncTableOperationFormView::DeleteCurrent() {
  TStaticSet* set = Form().cgOperations->GetActiveDataSet();
  if (set && set->RecordCount() > 0) set->Delete();
}

void TTruncTableOperationFormView::Recalculate() { Fire(kOperationListEvents[4]); }

}  // namespace mv
