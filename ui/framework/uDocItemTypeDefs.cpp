/*
 * Gives typed access to two metadata layers: element types, and pairs saying which type stands
 * under which. A pair row stores two IDs and turns each into a row of the types layer on request,
 * keeping what it found. Registration ties each layer name to its list class, which in turn fixes
 * the row class.
 */
#include "ui/framework/uDocItemTypeDefs.h"

#include "engine/components/uDefinitionList.h"
#include "engine/manager/uEntityListFactory.h"
#include "ui/framework/uDefinitionRow.h"

namespace mv {

namespace {

class TDocItemTypeDef : public ComImplements<TDefinitionRow, IDocItemTypeDef> {
 public:
  using ComImplements::ComImplements;
  std::string Get_Name() override { return Text("Наименование"); }
  void Set_Name(const std::string& name) override { Write("Наименование", name); }
};

class TDocItemTypeRelationsDef : public ComImplements<TDefinitionRow, IDocItemTypeRelationDef> {
 public:
  using ComImplements::ComImplements;
  ComPtr<IDocItemTypeDef> Get_ParentType() override { return TypeOf(parent_, "ИДЗаглавногоЭлемента"); }
  // Raises whatever the argument is, so the ID column and the kept parent stay unchanged.
  void Set_ParentType(IDocItemTypeDef*) override { RefuseWrite("Set_ParentType"); }
  ComPtr<IDocItemTypeDef> Get_ChildType() override { return TypeOf(child_, "ИДПодчиненногоЭлемента"); }
  void Set_ChildType(IDocItemTypeDef*) override { RefuseWrite("Set_ChildType"); }

 private:
  // Unresolved references answer empty whether the column is required or not.
  ComPtr<IDocItemTypeDef> TypeOf(ComPtr<IUnknown>& cache, const char* column) {
    // The null getter is what suppresses EUnresolvRef; passing a method name here would make a
    // required but dangling column raise.
    return Reference<IDocItemTypeDef>(cache, column, kDocItemTypeDefsLayer, nullptr);
  }
  // One slot per column, because each keeps the row found for its own reference.
  ComPtr<IUnknown> parent_, child_;
};

struct TDocItemTypeDefList : ComImplements<TDefinitionList<TDocItemTypeDef>> {
  explicit TDocItemTypeDefList(ILayer& layer) : ComImplements(layer, {"Наименование"}) {}
};

struct TDocItemTypeRelationsDefList : ComImplements<TDefinitionList<TDocItemTypeRelationsDef>> {
  explicit TDocItemTypeRelationsDefList(ILayer& layer)
      : ComImplements(layer, {"ИДЗаглавногоЭлемента", "ИДПодчиненногоЭлемента"}) {}
};

}  // namespace

void RegisterDocItemTypeDef() {
  RegisterEntityListClass<TDocItemTypeDefList>(kDocItemTypeDefsLayer);
  RegisterEntityListClass<TDocItemTypeRelationsDefList>(kDocItemTypeRelationDefsLayer);
}

}  // namespace mv
