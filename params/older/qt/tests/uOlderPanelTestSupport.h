#pragma once
// The older panel on screen over the throw-away database of the panel's model tests: an
// inspector with its view, parameters added to a model in memory, and controller calls.

#include <gmock/gmock.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "params/older/tests/uParamsConstraintTestSupport.h"
#include "params/older/uParamBaseDefImpl.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "ui/layer/adapters/tests/uViewTestSupport.h"
#include "ui/layer/adapters/uParamsInspectorView.h"

namespace mv::testing {

// What a parameter made in memory is given; the rest stays empty.
struct TParamSetup {
  std::string name;
  int32_t valueType = 0;
  int32_t position = 0;
  std::string valueList;
  std::string editStyle;  // a style of this edit-button text when not empty
  bool enabled = true;
  Variant value;
};

// A view without connection points and without a row list.
class TBareView : public ComImplements<TBaseObject, IViewControl> {
 public:
  TControl* GetControl() override { return nullptr; }
};

// "message | method" of the panel error `action` raises, the text of another error; "-" when
// it raises none.
inline std::string PanelFailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EBaseException& error) {
    return error.Message() + " | " + error.MethodName();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "-";
}

class OlderPanelTest : public ParamsConstraintTest {
 protected:
  void TearDown() override {
    panel_.reset();
    ParamsConstraintTest::TearDown();
  }

  static ComPtr<IParamBase> AddParam(IParamsConstraint& model, const TParamSetup& setup) {
    auto definition = MakeCom<TParamBaseDefImpl>();
    definition->SetName(setup.name);
    definition->SetCaption("Заголовок " + setup.name);
    definition->SetValueType(setup.valueType);
    definition->SetPosition(setup.position);
    definition->SetValueList(setup.valueList);
    definition->SetEnabled(setup.enabled);
    definition->SetValue(setup.value);
    if (!setup.editStyle.empty()) {
      auto style = MakeCom<TParamBaseStyleDefImpl>();
      style->SetEditStyle(setup.editStyle);
      definition->SetStyle(style.Get());
    }
    return model.AddParam(definition.Get());
  }

  // Runs the controller with the values; answers the call's collection.
  static ComPtr<IParamValues> Run(IController& controller, std::initializer_list<std::pair<const char*, Variant>> values) {
    ComPtr<IParamValues> call = Params(values);
    controller.Execute(call.Get());
    return call;
  }

  static Variant Itf(IUnknown* object) { return Variant(ComPtr<IUnknown>(object)); }

  TParamsObjectInspector& Inspector() { return *panel_->control; }
  TParamsObjectInspectorView& View() { return *panel_->view; }
  Variant ViewParam() { return Itf(static_cast<IViewControl*>(panel_->view.Get())); }
  // The row adapter of the row named `name`.
  ComPtr<IParamsPropertyItf> Row(const std::string& name) { return View().FindParam(name); }
  // The tabs of the inspector's rows in order.
  std::vector<std::string> Tabs() {
    std::vector<std::string> tabs;
    for (int i = 0; i < Inspector().RowCount(); ++i) tabs.push_back(Inspector().Row(i).Tab());
    return tabs;
  }

  std::unique_ptr<Viewed<TParamsObjectInspectorView, TParamsObjectInspector>> panel_ =
      std::make_unique<Viewed<TParamsObjectInspectorView, TParamsObjectInspector>>();
};

}  // namespace mv::testing
