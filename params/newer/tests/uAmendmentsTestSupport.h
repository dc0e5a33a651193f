#pragma once
// The panel tests' engine with the amendments register (amendments/tests/amendments_fixture.sql)
// and the law projects and kinds of modification_params_fixture.sql, and a stand-in for the
// panel view whose lines the amendment controllers reach by name.

#include <map>
#include <string>

#include "params/newer/tests/uPanelsTestSupport.h"
#include "params/newer/uModificationParamControllers.h"
#include "platform/belmaro/uCollections.h"

namespace mv::testing {

// One inspector line: the properties written into it, by name.
class TFakeRow : public ComImplements<ComObjectRoot, IObjectPropsAccessor> {
 public:
  Variant GetPropValue(const std::string& name) override { return props.count(name) ? props[name] : Variant(); }
  void SetPropValue(const std::string& name, const Variant& value) override { props[name] = value; }
  bool GetPropAccessor(const std::string&, ComPtr<IObjectPropsAccessor>&) override { return false; }
  ComPtr<IList> EnumPropsList() override { return {}; }
  std::map<std::string, Variant> props;
};

// The panel view: "Параметры" gives the lines by name; a line is made on first request.
class TFakePanelView : public ComImplements<ComObjectRoot, IObjectPropsAccessor> {
 public:
  Variant GetPropValue(const std::string& name) override {
    if (name == "Параметры") return Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(ComPtr<TFakePanelView>(this))));
    auto& row = rows[name];
    if (!row) row = MakeCom<TFakeRow>();
    return Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(row)));
  }
  void SetPropValue(const std::string&, const Variant&) override {}
  bool GetPropAccessor(const std::string&, ComPtr<IObjectPropsAccessor>&) override { return false; }
  ComPtr<IList> EnumPropsList() override { return {}; }
  std::map<std::string, ComPtr<TFakeRow>> rows;
};

class AmendmentsPanelTest : public PanelsTest {
 protected:
  void SetUp() override {
    extraFixtures_ = {MV_AMENDMENTS_FIXTURE, std::string(MV_TEST_FIXTURE_DIR) + "/modification_params_fixture.sql"};
    PanelsTest::SetUp();
    RegisterModificationParamControllers();
  }
  static Variant Object(IUnknown* object) { return Variant(ComPtr<IUnknown>(object)); }
  // Runs the controller registered under `name` with `values`; answers the collection.
  static ComPtr<IParamValues> Run(const std::string& name, std::initializer_list<std::pair<const char*, Variant>> values) {
    auto params = MakeCom<TParamValues>();
    for (const auto& [key, value] : values) params->Set_Value(key, value);
    CreateController(name)->Execute(params.Get());
    return params;
  }
};

}  // namespace mv::testing
