/*
 * Turns the hooks of an inspector row into calls of controller listeners. Bind installs a closure
 * on the row for one event; when the row fires it, the closure builds a fresh parameter set with
 * Params, adds the event's values, runs Perform and, for the queries, copies the answer back into
 * the hook's arguments. The dialect stored in the wrapper decides the parameter names, which hooks
 * exist and how CloseUp gathers its answer. The closures hold a ComPtr to the wrapper, so it lives
 * at least as long as the hook that calls it.
 */
#include "ui/layer/adapters/uParamsRowEvents.h"

#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/controls/uControlView.h"

namespace mv {

namespace {

constexpr const char* kDisableLog = "$Платформа.DisableLog";

// The values are indexes into kParamsRowEvents, so the order must follow that table: evGetResult
// is 0 and evCollapse 11. Moving one entry alone would bind a name to another event's hook.
enum RowEvent {
  evGetResult, evDropDown, evCloseUp, evGetCheckState, evSetCheckState, evGetChecked,
  evSetChecked, evGetValue, evSetValue, evClickEdit, evEdit, evCollapse
};

}  // namespace

bool ParamsRowLogDisabled() { return static_cast<int>(Log::Level()) < static_cast<int>(LogLevel::Trace); }

ComPtr<IParamValues> TParamsRowEventWrapper::Params(TParamsProperty& row) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value(ViewParam::Object, Variant(row.ObjectHandle()));
  return params;
}

// The newer dialect hands params to Perform and reads the flag left in it. The older one runs
// listeners on copies, and MergeFlag brings a true answer back into params. A disabled older
// wrapper never sets the flag, so the HasValue test in the return yields false.
bool TParamsRowEventWrapper::CloseUp(TParamsProperty& row, TStrings& list, int index) {
  auto params = Params(row);
  params->Set_Value("Список", Variant(list.ObjectHandle()));
  params->Set_AsInteger("Индекс", index);
  if (dialect_ == TRowEventDialect::Newer) {
    params->Set_AsBoolean(ViewParam::Handled, false);
    Perform(params.Get());
  } else if (!Get_Disabled()) {
    params->Set_AsBoolean(ViewParam::Handled, false);
    RunOnCopies(params.Get(), [&params](IParamValues& copy) { MergeFlag(*params, copy, ViewParam::Handled, true); });
  }
  return params->HasValue(ViewParam::Handled) && params->Get_AsBoolean(ViewParam::Handled);
}

bool TParamsRowEventWrapper::Bind(ComPtr<TParamsRowEventWrapper> w, TParamsProperty& row, int event) {
  const bool newer = w->dialect_ == TRowEventDialect::Newer;
  const char* stateName = newer ? "Состояние" : "ИмяПараметра";
  const char* checkedName = newer ? "ПроверяемоеЗначение" : "Значение";
  const char* setTextName = newer ? "Текст" : "ИмяПараметра";
  switch (event) {
    case evGetResult:
      row.OnGetResult = [w](TParamsProperty& r, std::string& result) {
        auto p = w->Params(r);
        // The current result goes in first, so it comes back unchanged when no listener writes
        // another.
        p->Set_AsString("Результат", result);
        w->Perform(p.Get());
        result = p->Get_AsString("Результат");
      };
      return true;
    case evDropDown:
      row.OnDropDown = [w](TParamsProperty& r, TStrings& list) {
        auto p = w->Params(r);
        p->Set_Value("Список", Variant(list.ObjectHandle()));
        w->Perform(p.Get());
      };
      return true;
    case evCloseUp:
      row.OnCloseUp = [w](TParamsProperty& r, TStrings& list, int index) { return w->CloseUp(r, list, index); };
      return true;
    case evGetCheckState:
      if (!newer) return false;
      row.OnGetCheckState = [w](TParamsProperty& r, int& state) {
        auto p = w->Params(r);
        p->Set_AsInteger("Состояние", state);
        p->Set_AsBoolean(kDisableLog, ParamsRowLogDisabled());
        w->Perform(p.Get());
        state = p->Get_AsInteger("Состояние");
      };
      return true;
    case evSetCheckState:
      row.OnSetCheckState = [w, stateName](TParamsProperty& r, int state) {
        auto p = w->Params(r);
        p->Set_AsInteger(stateName, state);
        w->Perform(p.Get());
      };
      return true;
    case evGetChecked:
      row.OnGetChecked = [w, checkedName](TParamsProperty& r, bool& checked) {
        auto p = w->Params(r);
        p->Set_AsBoolean(checkedName, checked);
        w->Perform(p.Get());
        checked = p->Get_AsBoolean(checkedName);
      };
      return true;
    case evSetChecked:
      row.OnSetChecked = [w, checkedName](TParamsProperty& r, bool checked) {
        auto p = w->Params(r);
        p->Set_AsBoolean(checkedName, checked);
        w->Perform(p.Get());
      };
      return true;
    case evGetValue:
      row.OnGetValue = [w, newer](TParamsProperty& r, std::string& text) {
        auto p = w->Params(r);
        p->Set_AsString("Текст", text);
        if (newer) p->Set_AsBoolean(kDisableLog, ParamsRowLogDisabled());
        w->Perform(p.Get());
        text = p->Get_AsString("Текст");
      };
      return true;
    case evSetValue:
      row.OnSetValue = [w, newer, setTextName](TParamsProperty& r, std::string& text) {
        auto p = w->Params(r);
        p->Set_AsString(setTextName, text);
        w->Perform(p.Get());
        // Only the newer dialect lets listeners rewrite the text; the older one leaves the hook's
        // argument as it was.
        if (newer) text = p->Get_AsString("Текст");
      };
      return true;
    case evClickEdit:
      // The temporary from Params lives to the end of the full expression, so the raw pointer
      // stays valid throughout Perform.
      row.OnClickEdit = [w](TParamsProperty& r) { w->Perform(w->Params(r).Get()); };
      return true;
    case evEdit:
      row.OnEdit = [w](TParamsProperty& r) { w->Perform(w->Params(r).Get()); };
      return true;
    case evCollapse:
      if (!newer) return false;
      row.OnCollapse = [w](TParamsProperty& r, int kind) {
        if (kind != ckToggle) return;
        TParamsObjectInspector& inspector = r.Inspector();
        inspector.BeginUpdate();
        // EndUpdate must match BeginUpdate on both paths; without the catch, a throwing listener
        // would leave the inspector's update open. The exception still goes on to the caller.
        try {
          w->Perform(w->Params(r).Get());
        } catch (...) {
          inspector.EndUpdate();
          throw;
        }
        inspector.EndUpdate();
      };
      return true;
    default: return false;
  }
}

}  // namespace mv
