#pragma once
// The older parameter panel's inspector: TParamsObjectInspectorView ("Платформа.Представления.
// ПанельПараметров", over a TParamsObjectInspector) keeps one TParamsPropertyAdapter per row of
// its panel (IParamsInspectorItf, uParamsInspectorItf.h).
//
// The view: "ТолькоЧтение" = "ReadOnly", "Опции" = "Options", "РазмерРазделителя" = "SplitSize"
// (the control's own). Events: "ДвойнойКлик", "НажатиеКнопкиМыши", "ОтпусканиеКнопкиМыши",
// "ПеремещениеМыши" (the standard wrappers), the panel's "ДобавлениеПараметра…" events and
// "УдалениеПараметра" ("Параметр": the row adapter), which the view fires before the row goes.
// Focusing a row focuses the inspector, then the row's editor. Finalising the view lets its row
// adapters go without freeing their rows (the rows stay with the control).
//
// The row adapter: "Свернуть" = "Collapsed" is written (reading leaves the caller's value) and
// listed; the row's events in the older dialect (uParamsRowEvents.h). Its Finalize frees the row
// (once: a row the inspector already freed is left alone); the adapter keeps only the row's
// handle, so it never touches a freed row.

#include "params/older/uParamsConstraintItf.h"
#include "platform/zelmar5/qt/uParamsObjectInspector.h"
#include "platform/controls/uControlView.h"
#include "ui/layer/adapters/uParamsInspectorItf.h"
#include "ui/layer/adapters/uStdEventFilter.h"

namespace mv {

class TParamsPropertyAdapter : public ComImplements<TEventedObject, IParamsPropertyItf> {
 public:
  TParamsPropertyAdapter(TParamsProperty& row, ComPtr<IParamBase> parameter, ComPtr<IViewControl> view);

  // The row while it lives; nullptr once it was freed.
  TParamsProperty* Row() const;
  void Finalize() override;

  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

  // IParamsPropertyItf
  ComPtr<IViewControl> GetView() override { return view_; }
  ComPtr<IParamBase> GetParameter() override { return parameter_; }
  void SetParameter(IUnknown* parameter) override;
  std::string GetCaption() override { return LiveRow().Name(); }
  void SetCaption(const std::string& caption) override { LiveRow().SetName(caption); }
  std::string GetName() override { return LiveRow().Tab(); }
  void SetName(const std::string& name) override { LiveRow().SetTab(name); }
  std::string GetValue() override { return LiveRow().Value(); }
  void SetValue(const std::string& value) override { LiveRow().SetValue(value); }
  bool GetChecked() override { return LiveRow().Checked(); }
  void SetChecked(bool checked) override { LiveRow().SetChecked(checked); }
  Variant GetCheckState() override { return Variant(LiveRow().CheckState()); }
  void SetCheckState(const Variant& state) override { LiveRow().SetCheckState(state.AsInt32()); }
  int32_t GetLevel() override { return LiveRow().Level(); }
  void SetLevel(int32_t level) override { LiveRow().SetLevel(level); }
  TStringList& GetPickList() override { return LiveRow().PickList(); }
  TStringList& GetHistoryList() override { return history_; }
  int32_t GetPosition() override { return LiveRow().Index(); }
  void SetPosition(int32_t position) override { LiveRow().SetIndex(position); }
  bool GetEnabled() override { return LiveRow().Enabled(); }
  void SetEnabled(bool enabled) override { LiveRow().SetEnabled(enabled); }

 private:
  // The row; raises once it was freed.
  TParamsProperty& LiveRow() const;

  int64_t row_;
  ComPtr<IParamBase> parameter_;
  ComPtr<IViewControl> view_;
  TStringList history_;
};

class TParamsObjectInspectorView : public ComImplements<TStdEventsView, IParamsInspectorItf> {
 public:
  TParamsObjectInspectorView(TControl* control, bool owns);

  std::string MapPropName(const std::string& name) override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;
  void Finalize() override;

  // IParamsInspectorItf
  ComPtr<IList> Parameters() override { return parameters_; }
  void AddParam(TParamsProperty& row, IUnknown* parameter, ComPtr<IParamsPropertyItf>& adapter,
                IUnknown* view) override;
  ComPtr<IParamsPropertyItf> FindParam(const std::string& name) override;
  bool DeleteParam(const std::string& name) override;

 protected:
  std::span<const TViewEvent> Events() const override;

 private:
  TParamsObjectInspector& Inspector() const { return ControlAs<TParamsObjectInspector>("TParamsObjectInspector"); }

  ComPtr<IList> parameters_;
};

}  // namespace mv
