#pragma once
// A small document of nested collections for reading and writing object paths (tests and fuzzing):
// {"Номер": 7, "Сумма.Итого": 100, "Строки": {"первая": {"Цена": 5}}, "Контекст": variables {"$Год": 2020}}

#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/tarvel5/uVariables.h"

namespace mv::pathtest {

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

}  // namespace mv::pathtest
