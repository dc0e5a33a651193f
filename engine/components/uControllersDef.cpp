/*
 * Gives metadata rows typed access to controllers, parameters, pipeline steps, parameter mappings
 * and handler connections. Each list class names the columns it requires and makes the row
 * adapters, whose getters and setters go to the record by column name. Parents reach their
 * children through a back-reference column matched against their own "ИД", and names of referenced
 * rows are looked up through the row's own data manager. RegisterControllerDefLists ties layers to
 * list classes, and SystemDefinitionList is the way in for the factories.
 */
#include "engine/components/uControllersDef.h"

#include "engine/components/uDefinitionList.h"


#include "engine/manager/uEntityListFactory.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uOrvantaExceptions.h"

namespace mv {

namespace {

// Unlike the other lists here, this one chooses the adapter class for each row, which decides the
// interfaces a caller can query. The controller factory relies on that to tell pipelines from
// scripts.
class TControllerDefList : public ComImplements<TDefinitionList<TControllerDef>> {
 public:
  explicit TControllerDefList(ILayer& layer) : ComImplements(layer, {"Наименование", "Вид", "Отладка"}) {}

 protected:
  // The row class follows the row's kind.
  ComPtr<TRecordAdapter> MakeItem(RecBuf buffer) override {
    // The kind can be read only through an adapter, so a plain one is made first; it also serves
    // as the answer for other kinds.
    auto plain = MakeCom<TControllerDef>(*this, buffer);
    // Kind 1 gives a pipeline and 2 a script; an empty kind falls back to 0 and, like 7, keeps the
    // plain adapter, for which TControllerFactory::Build answers nothing.
    switch (plain->Get_AttributeValue("Вид").AsInt32Or(0)) {
      case ckPipeline:
        return MakeCom<TPipelineDef>(*this, buffer);
      case ckScript:
        return MakeCom<TABLControllerDef>(*this, buffer);
      default:
        return plain;
    }
  }
};

// "ИДКонтроллера" has no getter in the row class; it is required because
// TControllerDef::Get_Params selects by it.
struct TControllerParamDefList : ComImplements<TDefinitionList<TControllerParamDef>> {
  explicit TControllerParamDefList(ILayer& layer)
      : ComImplements(layer, {"Наименование", "Тип", "Направление", "ПоУмолчанию", "Обязательный", "ИДКонтроллера"}) {}
};

// "ИДЗаголовка" is the link to the owning pipeline, used by TPipelineDef::Get_Steps.
struct TPipelineControllerDefList : ComImplements<TDefinitionList<TPipelineControllerDef>> {
  explicit TPipelineControllerDefList(ILayer& layer)
      : ComImplements(layer, {"ИДКонтроллера", "Идентификатор", "Приоритет", "Условие", "ИДЗаголовка"}) {}
};

// Shares its row class with TCallerParamMappingDefList; the two differ in the owner column,
// "ИДДействия" for a pipeline step and "ИДПодключения" for a connection.
struct TPipelineParamsPassDefList : ComImplements<TDefinitionList<TCallerParamMappingDef>> {
  explicit TPipelineParamsPassDefList(ILayer& layer)
      : ComImplements(layer,
                      {"ИДПараметра", "ИмяИсточника", "СтрокаИсточника", "Направление", "ИмяКонвертера", "ИДДействия"}) {}
};

struct TCallerParamMappingDefList : ComImplements<TDefinitionList<TCallerParamMappingDef>> {
  explicit TCallerParamMappingDefList(ILayer& layer)
      : ComImplements(layer, {"ИДПараметра", "ИмяИсточника", "СтрокаИсточника", "Направление", "ИмяКонвертера",
                              "ИДПодключения"}) {}
};

// Rows of one owner come together, the highest connection priority first.
struct TControllerConnectionDefList : ComImplements<TDefinitionList<TControllerConnectionDef, TLayerEntityList>> {
  // "Отключено", "ПриоритетПодключения" and "Условие" are left out on purpose: listing them would
  // make them mandatory, while the row class copes without them.
  explicit TControllerConnectionDefList(ILayer& layer)
      : ComImplements(layer, {"ИД", "ПутьКОбъекту", "ИДЗаголовка", "ИмяТочкиПодключения", "ИДКонтроллера", "Тип"},
                      nullptr) {}

 protected:
  void InitIndex(const std::string& alias) override {
    // The base goes first so that the index fields set below are the ones that remain.
    ComImplements::InitIndex(alias);
    // The priority column is optional, so it joins the index only if the data set has it. The
    // minus sign means descending: priorities 1 and 9 of one owner come as 9, 1.
    DataSet().SetIndexFieldNames(DataSet().FindField("ПриоритетПодключения") ? "ИДЗаголовка;-ПриоритетПодключения"
                                                                             : "ИДЗаголовка");
  }
};

std::string Text(TRecordAdapter& row, const char* column) { return row.Get_AttributeValue(column).AsString(); }
// A value that cannot be read as an integer becomes 0, so callers cannot tell an empty column from
// a stored 0.
int32_t Integer(TRecordAdapter& row, const char* column) { return row.Get_AttributeValue(column).AsInt32Or(0); }

int32_t Direction(TRecordAdapter& row) { return ParamDirectionOf(Integer(row, "Направление")); }

// Queries the layer at each call and keeps nothing; a getter that needs a stable list has to hold
// the result itself, as the pipeline step does.
ComPtr<IList> ChildRows(TRecordAdapter& row, const char* layer, const char* backReference) {
  return row.GetChildEntities(layer, backReference, Text(row, "ИД"));
}

// The "Наименование" of the row of `layer` whose "ИД" the reference column holds.
std::string ReferencedName(TRecordAdapter& row, const char* referenceColumn, const char* layer,
                           const std::string& failurePrefix) {
  // An empty reference and one whose row is not found end in the same place below, where the
  // column's required flag decides between an exception and "".
  const Variant reference = row.Get_AttributeValue(referenceColumn);
  if (!reference.IsNullOrEmpty()) {
    // The row's own manager is used so that the referenced row comes from the same set of data. A
    // row without an owner list has no manager and no required flag, so it answers "".
    auto manager = row.OwnerList() ? row.OwnerList()->GetDataManager() : nullptr;
    ComPtr<IUnknown> found;
    if (manager && manager->GetEntityList(layer)->FindByKey({reference}, IEntity::IID, found))
      return found.As<IEntity>()->Get_AttributeValue("Наименование").AsString();
  }
  // The prefix arrives with an open bracket that is closed here: for row 7 the text reads
  // "Get_ParamName[ИД=7]".
  if (row.OwnerList() && row.OwnerList()->IsFieldRequired(referenceColumn))
    throw EUnresolvRef(row.ClassName(), "", failurePrefix + Text(row, "ИД") + "]");
  return {};
}

// The column holds the key of another row, not its name, so a name cannot simply be stored in it.
// The method argument tells the exception which setter was called.
[[noreturn]] void RefuseReferenceWrite(TRecordAdapter& row, const char* method) {
  throw ENotImplemented(row.ClassName(), "Имя по ссылке не изменяется", method);
}

}  // namespace

// --- controllers ---

std::string TControllerDef::Get_Name() { return Text(*this, "Наименование"); }
void TControllerDef::Set_Name(const std::string& name) { Set_AttributeValue("Наименование", name); }
ComPtr<IList> TControllerDef::Get_Params() { return ChildRows(*this, kControllerParamDefsLayer, "ИДКонтроллера"); }
int32_t TControllerDef::Get_Debug() { return Integer(*this, "Отладка"); }

// No order is requested here; a step's priority is a separate column that the user of the list
// reads through Get_Priority.
ComPtr<IList> TPipelineDef::Get_Steps() { return ChildRows(*this, kPipelineStepDefsLayer, "ИДЗаголовка"); }

// --- parameters ---

std::string TControllerParamDef::Get_Name() { return Text(*this, "Наименование"); }
void TControllerParamDef::Set_Name(const std::string& name) { Set_AttributeValue("Наименование", name); }
std::string TControllerParamDef::Get_TypeName() { return Text(*this, "Тип"); }
void TControllerParamDef::Set_TypeName(const std::string& typeName) { Set_AttributeValue("Тип", typeName); }
int32_t TControllerParamDef::Get_Direction() { return Direction(*this); }
// Stores the number unchanged, although the getter normalises it: after writing 5, Get_Direction
// answers 2.
void TControllerParamDef::Set_Direction(int32_t direction) { Set_AttributeValue("Направление", direction); }
std::string TControllerParamDef::Get_DefaultValue() { return Text(*this, "ПоУмолчанию"); }
void TControllerParamDef::Set_DefaultValue(const std::string& value) { Set_AttributeValue("ПоУмолчанию", value); }
// Any non-zero number counts as required, negative ones included; an empty column means optional.
bool TControllerParamDef::Get_Required() { return Integer(*this, "Обязательный") != 0; }
void TControllerParamDef::Set_Required(bool required) { Set_AttributeValue("Обязательный", required ? 1 : 0); }

// --- pipeline steps ---

std::string TPipelineControllerDef::Get_ControllerName() {
  return ReferencedName(*this, "ИДКонтроллера", kControllerDefsLayer, "Get_ControllerName[ИД=");
}
void TPipelineControllerDef::Set_ControllerName(const std::string&) { RefuseReferenceWrite(*this, "Set_ControllerName"); }
std::string TPipelineControllerDef::Get_Identifier() { return Text(*this, "Идентификатор"); }
void TPipelineControllerDef::Set_Identifier(const std::string& identifier) {
  Set_AttributeValue("Идентификатор", identifier);
}
int32_t TPipelineControllerDef::Get_Priority() { return Integer(*this, "Приоритет"); }
void TPipelineControllerDef::Set_Priority(int32_t priority) { Set_AttributeValue("Приоритет", priority); }
ComPtr<IList> TPipelineControllerDef::Get_ParamMappings() {
  // The held list is given to every later caller, so they all share one object. The connection's
  // method of the same name queries again each time.
  if (!mappings_) mappings_ = ChildRows(*this, kPipelineParamsPassLayer, "ИДДействия");
  return mappings_;
}
void TPipelineControllerDef::Set_Condition(const std::string& condition) { Set_AttributeValue("Условие", condition); }
std::string TPipelineControllerDef::Get_Condition() { return Text(*this, "Условие"); }

// --- parameter mappings ---

std::string TCallerParamMappingDef::Get_ParamName() {
  // The mapping stores the key of a parameter row, so renaming the parameter changes the answer
  // here without touching the mapping.
  return ReferencedName(*this, "ИДПараметра", kControllerParamDefsLayer, "Get_ParamName[ИД=");
}
void TCallerParamMappingDef::Set_ParamName(const std::string&) { RefuseReferenceWrite(*this, "Set_ParamName"); }
std::string TCallerParamMappingDef::Get_SourceName() { return Text(*this, "ИмяИсточника"); }
void TCallerParamMappingDef::Set_SourceName(const std::string& name) { Set_AttributeValue("ИмяИсточника", name); }
std::string TCallerParamMappingDef::Get_SourceString() { return Text(*this, "СтрокаИсточника"); }
void TCallerParamMappingDef::Set_SourceString(const std::string& text) { Set_AttributeValue("СтрокаИсточника", text); }
int32_t TCallerParamMappingDef::Get_Direction() { return Direction(*this); }
void TCallerParamMappingDef::Set_Direction(int32_t direction) { Set_AttributeValue("Направление", direction); }
std::string TCallerParamMappingDef::Get_ConverterName() { return Text(*this, "ИмяКонвертера"); }
void TCallerParamMappingDef::Set_ConverterName(const std::string& name) { Set_AttributeValue("ИмяКонвертера", name); }

// --- handler connections ---

std::string TControllerConnectionDef::Get_ObjectPath() { return Text(*this, "ПутьКОбъекту"); }
void TControllerConnectionDef::Set_ObjectPath(const std::string& path) { Set_AttributeValue("ПутьКОбъекту", path); }
std::string TControllerConnectionDef::Get_ConnectionPointName() { return Text(*this, "ИмяТочкиПодключения"); }
void TControllerConnectionDef::Set_ConnectionPointName(const std::string& name) {
  Set_AttributeValue("ИмяТочкиПодключения", name);
}
std::string TControllerConnectionDef::Get_ControllerName() {
  return ReferencedName(*this, "ИДКонтроллера", kControllerDefsLayer, "Get_ControllerName[ИД=");
}
void TControllerConnectionDef::Set_ControllerName(const std::string&) {
  RefuseReferenceWrite(*this, "Set_ControllerName");
}
ComPtr<IList> TControllerConnectionDef::Get_ParamMappings() {
  return ChildRows(*this, kCallerParamMappingDefsLayer, "ИДПодключения");
}
// Only values above 0 disable a connection, so -1 leaves it enabled, unlike Get_Required, where -1
// counts as true.
bool TControllerConnectionDef::Get_Disabled() { return HasAttribute("Отключено") && Integer(*this, "Отключено") > 0; }
void TControllerConnectionDef::Set_Disabled(bool disabled) { SetOptional("Отключено", disabled ? 1 : 0); }
int32_t TControllerConnectionDef::Get_Priority() {
  // The column is tested before it is read because the list does not guarantee it; the same holds
  // for the other optional getters.
  return HasAttribute("ПриоритетПодключения") ? Integer(*this, "ПриоритетПодключения") : 0;
}
void TControllerConnectionDef::Set_Priority(int32_t priority) { SetOptional("ПриоритетПодключения", priority); }
std::string TControllerConnectionDef::Get_Condition() {
  return HasAttribute("Условие") ? Text(*this, "Условие") : std::string();
}
void TControllerConnectionDef::Set_Condition(const std::string& condition) { SetOptional("Условие", condition); }
// A write to an absent column is dropped silently: Set_Priority(5) on such a layer is followed by
// Get_Priority answering 0.
void TControllerConnectionDef::SetOptional(const char* column, const Variant& value) {
  if (HasAttribute(column)) Set_AttributeValue(column, value);
}

ComPtr<ILayerEntityList> SystemDefinitionList(const char* layerName) {
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  // The layer is looked up first, with -1 meaning absent, so the entity list is requested only for
  // a layer that exists.
  if (!manager || manager->GetLayerID(layerName, false) == -1) return {};
  auto entities = manager->GetSystemEntityManager();
  // The controller factory compares the returned pointer with the one it kept, so handing out a
  // new wrapper per call would make it rebuild its pipelines at each lookup.
  return entities ? entities->GetEntityList(layerName) : nullptr;
}

// Needed before the definition layers are opened, since these list classes are what give the rows
// their definition interfaces. A new definition layer needs its own line here.
void RegisterControllerDefLists() {
  RegisterEntityListClass<TControllerDefList>(kControllerDefsLayer);
  RegisterEntityListClass<TControllerParamDefList>(kControllerParamDefsLayer);
  RegisterEntityListClass<TPipelineControllerDefList>(kPipelineStepDefsLayer);
  RegisterEntityListClass<TPipelineParamsPassDefList>(kPipelineParamsPassLayer);
  RegisterEntityListClass<TControllerConnectionDefList>(kControllerConnectionDefsLayer);
  RegisterEntityListClass<TCallerParamMappingDefList>(kCallerParamMappingDefsLayer);
}

}  // namespace mv
