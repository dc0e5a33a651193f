/*
 * Presents rows of two metadata layers as typed definitions, and finds such a row by name. Getters
 * and setters go to the named column of the row, and related rows come from ChildCollection, which
 * works with a list field of the definition. A panel has two faces: its own interface, and a
 * separate component definition that holds the row and forwards to it. The lookups at the end go
 * through the list classes, which have to be registered for their layers first.
 */
#include "params/newer/uConstraintParamsDefs.h"

#include "engine/components/uControllersDef.h"
#include "engine/components/uDefinitionList.h"
#include "engine/manager/uEntityListFactory.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {

struct TConstraintParamsDefList : ComImplements<TDefinitionList<TConstraintParamsDef>> {
  explicit TConstraintParamsDefList(ILayer& layer) : ComImplements(layer, {"Наименование"}) {}
};

// The names are columns that the accessors of TParamDescriptionDef read; a layer lacking one is
// refused when the list is made, not later when a getter runs.
struct TParamDescriptionDefList : ComImplements<TDefinitionList<TParamDescriptionDef>> {
  explicit TParamDescriptionDefList(ILayer& layer)
      : ComImplements(layer, {"НаименованиеКомпонента", "Наименование", "Название", "Маска", "СостояниеЧек",
                              "СписокЗначений", "ТолькоЧтение", "ЭтоСписок", "ЭтоСправочник", "Активность",
                              "ТипЗначения", "Значение"}) {}
};

// The panel's row seen as a component definition. A separate face because the panel
// definition's own "handler connections" operation refuses, while the component model needs
// the rows.
class TConstraintParamsComponentDef : public ComImplements<TBaseObject, IEventedObjectDef> {
 public:
  // The face owns a reference to the row, keeping it alive while a component uses the definition.
  // The row keeps no reference back, so the two form no cycle.
  explicit TConstraintParamsComponentDef(ComPtr<TConstraintParamsDef> row) : row_(std::move(row)) {}

  Variant Get_AttributeValue(const std::string& name) override { return row_->Get_AttributeValue(name); }
  void Set_AttributeValue(const std::string& name, const Variant& value) override {
    row_->Set_AttributeValue(name, value);
  }
  ComPtr<IUnknown> Get_Metadata() override { return row_->Get_Metadata(); }
  bool IsNull(const std::string& name) override { return row_->IsNull(name); }
  bool HasAttribute(const std::string& name) override { return row_->HasAttribute(name); }

  // Has to call ComponentConnections, because the row's own GetHandlerConnections throws.
  ComPtr<IList> GetHandlerConnections() override { return row_->ComponentConnections(); }
  ComPtr<IList> GetPropertyValues() override { return row_->ComponentPropertyValues(); }
  ComPtr<IList> GetAspectConnections() override { return row_->ComponentAspects(); }
  // A panel declares no delegates of its own.
  ComPtr<IList> GetChildDefinitions() override { return {}; }

 private:
  ComPtr<TConstraintParamsDef> row_;
};

std::string Text(TRecordAdapter& row, const char* column) { return row.Get_AttributeValue(column).AsString(); }
// Falls back to 0 when the column gives no integer, which Flag then reads as false.
int32_t Integer(TRecordAdapter& row, const char* column) { return row.Get_AttributeValue(column).AsInt32Or(0); }
// Nonzero counts as true: a stored 2 reads as true, though the flag setters below write only 1 or
// 0.
bool Flag(TRecordAdapter& row, const char* column) { return Integer(row, column) != 0; }

// Nil covers two cases alike: the layer has no list yet, or no row bears the name. The row found
// comes back as IUnknown, and QueryAs then gives its typed interface.
template <class I>
ComPtr<I> FindDefinition(const char* layer, const char* column, const std::string& name) {
  ComPtr<ILayerEntityList> list = SystemDefinitionList(layer);
  ComPtr<IUnknown> row;
  if (!list || !list->FindByKeyFields(column, Variant(name), I::IID, row)) return {};
  return QueryAs<I>(row);
}

}  // namespace

// --- TConstraintParamsDef ---

std::string TConstraintParamsDef::GetName() { return Text(*this, "Наименование"); }
void TConstraintParamsDef::SetName(const std::string& name) { Set_AttributeValue("Наименование", name); }

// Raises an error instead of returning an empty list, which would look like a panel without
// handlers. The connections are reached through GetComponentDef.
ComPtr<IList> TConstraintParamsDef::GetHandlerConnections() {
  throw ENotImplemented(ClassName(), "Операция не поддерживается", "Get_ConnectionPoints");
}

// The field passed first keeps the list between calls. Each of the panel's five collections needs
// a field of its own, or one layer's rows could be handed out for another's.
ComPtr<IList> TConstraintParamsDef::GetComponentStructure() {
  return ChildCollection(structure_, kObjectCompositionDefsLayer, "ИДЗаголовка");
}

// Makes a new face at each call, so two results for one panel are different objects. Wrapping this
// in a ComPtr adds a reference, which requires the row to be held by reference counting already.
ComPtr<IEventedObjectDef> TConstraintParamsDef::GetComponentDef() {
  return MakeCom<TConstraintParamsComponentDef>(ComPtr<TConstraintParamsDef>(this));
}

ComPtr<IList> TConstraintParamsDef::GetPipelineSteps() {
  return ChildCollection(pipeline_, kPipelineStepDefsLayer, "ИДЗаголовка");
}

ComPtr<IList> TConstraintParamsDef::ComponentConnections() {
  return ChildCollection(connections_, kControllerConnectionDefsLayer, "ИДЗаголовка");
}
ComPtr<IList> TConstraintParamsDef::ComponentPropertyValues() {
  return ChildCollection(propertyValues_, kPropertyValueDefsLayer, "ИДЗаголовка");
}
ComPtr<IList> TConstraintParamsDef::ComponentAspects() {
  return ChildCollection(aspects_, kAspectConnectionDefsLayer, "ИДЗаголовка");
}

// --- TParamDescriptionDef ---

ComPtr<IList> TParamDescriptionDef::GetHandlerConnections() {
  return ChildCollection(connections_, kControllerConnectionDefsLayer, "ИДЗаголовка");
}
// A fresh empty list instead of nil, so a caller can walk it without a check, and whatever it adds
// stays out of later calls.
ComPtr<IList> TParamDescriptionDef::GetPropertyValues() { return MakeCom<TArrayList>(); }
ComPtr<IList> TParamDescriptionDef::GetAspectConnections() { return MakeCom<TArrayList>(); }

std::string TParamDescriptionDef::GetComponentName() { return Text(*this, "НаименованиеКомпонента"); }
int32_t TParamDescriptionDef::GetID() { return Integer(*this, "ИД"); }
std::string TParamDescriptionDef::GetName() { return Text(*this, "Наименование"); }
void TParamDescriptionDef::SetName(const std::string& name) { Set_AttributeValue("Наименование", name); }
std::string TParamDescriptionDef::GetCaption() { return Text(*this, "Название"); }
void TParamDescriptionDef::SetCaption(const std::string& caption) { Set_AttributeValue("Название", caption); }
int32_t TParamDescriptionDef::GetValueType() { return Integer(*this, "ТипЗначения"); }
void TParamDescriptionDef::SetValueType(int32_t type) { Set_AttributeValue("ТипЗначения", type); }
std::string TParamDescriptionDef::GetMask() { return Text(*this, "Маска"); }
void TParamDescriptionDef::SetMask(const std::string& mask) { Set_AttributeValue("Маска", mask); }
bool TParamDescriptionDef::GetActive() { return Flag(*this, "Активность"); }
void TParamDescriptionDef::SetActive(bool active) { Set_AttributeValue("Активность", active ? 1 : 0); }
bool TParamDescriptionDef::GetReadOnly() { return Flag(*this, "ТолькоЧтение"); }
void TParamDescriptionDef::SetReadOnly(bool readOnly) { Set_AttributeValue("ТолькоЧтение", readOnly ? 1 : 0); }
// Returned as the stored integer and not through Flag, so values besides 0 and 1 stay distinct.
int32_t TParamDescriptionDef::GetCheckState() { return Integer(*this, "СостояниеЧек"); }
void TParamDescriptionDef::SetCheckState(int32_t state) { Set_AttributeValue("СостояниеЧек", state); }
std::string TParamDescriptionDef::GetValueList() { return Text(*this, "СписокЗначений"); }
void TParamDescriptionDef::SetValueList(const std::string& list) { Set_AttributeValue("СписокЗначений", list); }
Variant TParamDescriptionDef::GetValue() { return Get_AttributeValue("Значение"); }
void TParamDescriptionDef::SetValue(const Variant& value) { Set_AttributeValue("Значение", value); }
bool TParamDescriptionDef::GetIsHandbook() { return Flag(*this, "ЭтоСправочник"); }
bool TParamDescriptionDef::GetIsList() { return Flag(*this, "ЭтоСписок"); }

// Children lie in the same layer as the parameter itself, so they can have children in turn. A
// parameter whose "ИД" is 7 asks for the rows whose "ИДЗаголовка" is 7, the key being passed as
// text.
ComPtr<IList> TParamDescriptionDef::GetChildDefs() {
  return GetChildEntities(kParamDescriptionDefsLayer, "ИДЗаголовка", Text(*this, "ИД"));
}

// --- lookups and registration ---

ComPtr<IConstraintParamsDef> FindConstraintParamsDef(const std::string& name) {
  return FindDefinition<IConstraintParamsDef>(kConstraintParamsDefsLayer, "Наименование", name);
}

ComPtr<IParamDescriptionDef> FindParamDescriptionDef(const std::string& componentName) {
  return FindDefinition<IParamDescriptionDef>(kParamDescriptionDefsLayer, "НаименованиеКомпонента", componentName);
}

void RegisterConstraintParamsDefLists() {
  RegisterEntityListClass<TConstraintParamsDefList>(kConstraintParamsDefsLayer);
  RegisterEntityListClass<TParamDescriptionDefList>(kParamDescriptionDefsLayer);
}

}  // namespace mv
