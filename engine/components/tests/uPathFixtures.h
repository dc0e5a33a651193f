#pragma once
// Objects to read and write object paths over, shared by the tests, the benchmark and the fuzz target.

#include <string>

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/tarvel5/uVariables.h"

namespace mv::pathtest {

// {"Номер": 7, "Сумма.Итого": 100, "Строки": {"первая": {"Цена": 5}}, "Контекст": variables {"$Год": 2020}}
inline ComPtr<IParamValues> Document() {
  auto line = MakeCom<TParamValues>();
  line->Set_Value("Цена", 5);
  auto lines = MakeCom<TInterfaceMap>();
  lines->Put("первая", line);
  auto context = CoVariables::Create();
  context->Set("$Год", 2020);
  auto document = MakeCom<TParamValues>();
  document->Set_Value("Номер", 7);
  document->Set_Value("Сумма.Итого", 100);
  document->Set_Value("Строки", Variant(lines));
  document->Set_Value("Контекст", Variant(context));
  return document;
}

// Answers itself for every name, so a path of any length leads back to it; keeps the name last written.
class TEndlessObject : public ComImplements<ComObjectRoot, IObjectPropsAccessor> {
 public:
  Variant GetPropValue(const std::string&) override { return Variant(ComPtr<IUnknown>(this)); }
  void SetPropValue(const std::string& name, const Variant&) override { written = name; }
  bool GetPropAccessor(const std::string&, ComPtr<IObjectPropsAccessor>& accessor) override {
    accessor = ComPtr<IObjectPropsAccessor>(this);
    return true;
  }
  ComPtr<IList> EnumPropsList() override { return MakeCom<TArrayList>(); }
  std::string written;
};

}  // namespace mv::pathtest
