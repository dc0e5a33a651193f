/*
 * Gives typed access to the rows of two metadata layers: the getters and setters work on named
 * columns of the row's own record, so no field value is held apart from it. A
 * TObjectCompositionDef row also finds the rows attached to it by matching their "ИДЗаголовка"
 * with its own "ИД". Handler connections and property values share one caching helper, while
 * aspect connections bypass it. RegisterCoreEntitiesDef ties both layers to list classes that
 * create these rows.
 */
#include "engine/components/uCoreEntitiesDef.h"

#include "engine/components/uControllersDef.h"
#include "engine/components/uDefinitionList.h"
#include "engine/manager/uEntityListFactory.h"

namespace mv {

namespace {
struct TObjectCompositionDefList : ComImplements<TDefinitionList<TObjectCompositionDef>> {
  // TDefinitionList::InitIndex raises EBaseException for the first of these columns the layer
  // lacks. A column newly read by the row class belongs here too, or its absence is not caught
  // when the list is set up.
  explicit TObjectCompositionDefList(ILayer& layer)
      : ComImplements(layer, {"ИмяОбъекта", "ИмяИсточника", "СтрокаПолучения", "Приоритет", "ВнутреннийОбъект"}) {}
};

struct TPropertyValueDefList : ComImplements<TDefinitionList<TPropertyValueDef>> {
  explicit TPropertyValueDefList(ILayer& layer) : ComImplements(layer, {"ИмяСвойства", "Значение"}) {}
};

std::string Text(TRecordAdapter& row, const char* column) { return row.Get_AttributeValue(column).AsString(); }
}  // namespace

// The cache comes by reference, so the assignment replaces the member itself. An empty list counts
// as not cached: an object without attached rows queries the layer on every call. The null test
// must stay first, because IsEmpty goes through the pointer.
ComPtr<IList> TObjectCompositionDef::CachedChildren(ComPtr<IList>& cache, const char* layer) {
  if (!cache || cache->IsEmpty() || IsChildListChanged(layer)) cache = GetChildEntities(layer, "ИДЗаголовка", Text(*this, "ИД"));
  return cache;
}

ComPtr<IList> TObjectCompositionDef::GetHandlerConnections() {
  return CachedChildren(handlerConnections_, kControllerConnectionDefsLayer);
}
ComPtr<IList> TObjectCompositionDef::GetPropertyValues() { return CachedChildren(propertyValues_, kPropertyValueDefsLayer); }
ComPtr<IList> TObjectCompositionDef::GetAspectConnections() {
  return GetChildEntities(kAspectConnectionDefsLayer, "ИДЗаголовка", Text(*this, "ИД"));
}

std::string TObjectCompositionDef::Get_ObjectName() { return Text(*this, "ИмяОбъекта"); }
void TObjectCompositionDef::Set_ObjectName(const std::string& name) { Set_AttributeValue("ИмяОбъекта", name); }
std::string TObjectCompositionDef::Get_SourceName() { return Text(*this, "ИмяИсточника"); }
void TObjectCompositionDef::Set_SourceName(const std::string& name) { Set_AttributeValue("ИмяИсточника", name); }
std::string TObjectCompositionDef::Get_RetrievalPath() { return Text(*this, "СтрокаПолучения"); }
void TObjectCompositionDef::Set_RetrievalPath(const std::string& path) { Set_AttributeValue("СтрокаПолучения", path); }
int32_t TObjectCompositionDef::Get_Priority() { return Get_AttributeValue("Приоритет").AsInt32Or(0); }
void TObjectCompositionDef::Set_Priority(int32_t priority) { Set_AttributeValue("Приоритет", priority); }
// Any nonzero number reads as true and an empty column as false; the setter writes only 1 or 0.
bool TObjectCompositionDef::Get_IsInner() { return Get_AttributeValue("ВнутреннийОбъект").AsInt32Or(0) != 0; }
void TObjectCompositionDef::Set_IsInner(bool inner) { Set_AttributeValue("ВнутреннийОбъект", inner ? 1 : 0); }

std::string TPropertyValueDef::Get_PropertyName() { return Text(*this, "ИмяСвойства"); }
void TPropertyValueDef::Set_PropertyName(const std::string& name) { Set_AttributeValue("ИмяСвойства", name); }
std::string TPropertyValueDef::Get_Value() { return Text(*this, "Значение"); }
void TPropertyValueDef::Set_Value(const std::string& value) { Set_AttributeValue("Значение", value); }

void RegisterCoreEntitiesDef() {
  RegisterEntityListClass<TObjectCompositionDefList>(kObjectCompositionDefsLayer);
  RegisterEntityListClass<TPropertyValueDefList>(kPropertyValueDefsLayer);
}

}  // namespace mv
