/*
 * Gives typed access to the metadata rows that describe parameter panels. Each definition class is
 * an adapter over one row, whose getters and setters read and write columns by name, while the
 * list classes name the columns their layer must have. Child rows and the referenced style are
 * fetched through the record adapter and kept in members. Registration ties each layer to its list
 * class, so it has to come before the layers' lists are made.
 */
#include "params/older/uParamsConstraintDefs.h"

#include "engine/components/uControllersDef.h"
#include "engine/components/uDefinitionList.h"
#include "engine/manager/uEntityListFactory.h"

namespace mv {

namespace {

struct TParamsAssemblyDefList : ComImplements<TDefinitionList<TParamsAssemblyDef>> {
  explicit TParamsAssemblyDefList(ILayer& layer) : ComImplements(layer, {"ИД", "Название"}) {}
};

// A column read by a TParamBaseDef accessor belongs in this list. "ИДСборки" has no accessor, but
// TParamsAssemblyDef::GetParamDefs selects rows by it. The last argument makes "Имя" the index
// column instead of the "ИД" used by the other two lists.
struct TParamBaseDefList : ComImplements<TDefinitionList<TParamBaseDef>> {
  explicit TParamBaseDefList(ILayer& layer)
      : ComImplements(layer,
                      {"ИД", "Заголовок", "Имя", "Значение", "ТипЗначения", "Уровень", "Маска", "Позиция",
                       "ВключитьОтключить", "Видимость", "Редактирование", "Тэг", "СписокЗначений", "КодСтиля",
                       "ИДСборки", "ТипОграничения"},
                      "Имя") {}
};

struct TParamBaseStyleDefList : ComImplements<TDefinitionList<TParamBaseStyleDef>> {
  explicit TParamBaseStyleDefList(ILayer& layer)
      : ComImplements(layer, {"ИД", "Наименование", "СтильРедватирования", "Опции"}) {}
};

std::string Text(TRecordAdapter& row, const char* column) { return row.Get_AttributeValue(column).AsString(); }
// Falls back to 0 where the column gives no integer, so callers can't tell a missing position,
// level or tag from a stored 0.
int32_t Integer(TRecordAdapter& row, const char* column) { return row.Get_AttributeValue(column).AsInt32Or(0); }
// Any nonzero number counts as true, while SetFlag stores just 1 or 0: a column holding 5 reads as
// true and becomes 1 once true is set.
bool Flag(TRecordAdapter& row, const char* column) { return Integer(row, column) != 0; }
void SetFlag(TRecordAdapter& row, const char* column, bool flag) { row.Set_AttributeValue(column, flag ? 1 : 0); }

}  // namespace

// --- TParamsAssemblyDef ---

int32_t TParamsAssemblyDef::GetID() { return Integer(*this, "ИД"); }
void TParamsAssemblyDef::SetID(int32_t id) { Set_AttributeValue("ИД", id); }
std::string TParamsAssemblyDef::GetName() { return Text(*this, "Название"); }
void TParamsAssemblyDef::SetName(const std::string& name) { Set_AttributeValue("Название", name); }

ComPtr<IList> TParamsAssemblyDef::GetParamDefs() {
  // Selects the definitions whose "ИДСборки" equals this row's "ИД"; the member passed in holds
  // the list between calls.
  return ChildCollection(paramDefs_, kParamBaseDefsLayer, "ИДСборки");
}

// --- TParamBaseDef ---

int32_t TParamBaseDef::GetID() { return Integer(*this, "ИД"); }
void TParamBaseDef::SetID(int32_t id) { Set_AttributeValue("ИД", id); }
std::string TParamBaseDef::GetCaption() { return Text(*this, "Заголовок"); }
void TParamBaseDef::SetCaption(const std::string& caption) { Set_AttributeValue("Заголовок", caption); }
std::string TParamBaseDef::GetName() { return Text(*this, "Имя"); }
void TParamBaseDef::SetName(const std::string& name) { Set_AttributeValue("Имя", name); }
// The value passes through as a Variant without conversion; its kind is stored apart in
// "ТипЗначения", so setting one does not adjust the other.
Variant TParamBaseDef::GetValue() { return Get_AttributeValue("Значение"); }
void TParamBaseDef::SetValue(const Variant& value) { Set_AttributeValue("Значение", value); }
int32_t TParamBaseDef::GetValueType() { return Integer(*this, "ТипЗначения"); }
void TParamBaseDef::SetValueType(int32_t type) { Set_AttributeValue("ТипЗначения", type); }
int32_t TParamBaseDef::GetLevel() { return Integer(*this, "Уровень"); }
void TParamBaseDef::SetLevel(int32_t level) { Set_AttributeValue("Уровень", level); }
std::string TParamBaseDef::GetMask() { return Text(*this, "Маска"); }
void TParamBaseDef::SetMask(const std::string& mask) { Set_AttributeValue("Маска", mask); }
bool TParamBaseDef::GetEditable() { return Flag(*this, "Редактирование"); }
void TParamBaseDef::SetEditable(bool editable) { SetFlag(*this, "Редактирование", editable); }
int32_t TParamBaseDef::GetPosition() { return Integer(*this, "Позиция"); }
// TParamsConstraint sorts only while it builds, so a position changed here does not reorder a
// model that already exists.
void TParamBaseDef::SetPosition(int32_t position) { Set_AttributeValue("Позиция", position); }
bool TParamBaseDef::GetEnabled() { return Flag(*this, "ВключитьОтключить"); }
void TParamBaseDef::SetEnabled(bool enabled) { SetFlag(*this, "ВключитьОтключить", enabled); }
bool TParamBaseDef::GetVisible() { return Flag(*this, "Видимость"); }
void TParamBaseDef::SetVisible(bool visible) { SetFlag(*this, "Видимость", visible); }
int32_t TParamBaseDef::GetTag() { return Integer(*this, "Тэг"); }
void TParamBaseDef::SetTag(int32_t tag) { Set_AttributeValue("Тэг", tag); }
std::string TParamBaseDef::GetValueList() { return Text(*this, "СписокЗначений"); }
void TParamBaseDef::SetValueList(const std::string& list) { Set_AttributeValue("СписокЗначений", list); }
std::string TParamBaseDef::GetConstraintType() { return Text(*this, "ТипОграничения"); }
void TParamBaseDef::SetConstraintType(const std::string& type) { Set_AttributeValue("ТипОграничения", type); }

ComPtr<IParamBaseStyleDef> TParamBaseDef::GetStyle() {
  // The lookup keeps what it finds in style_, and the last argument is the method name that an
  // unresolved reference reports.
  return QueryAs<IParamBaseStyleDef>(
      ResolveReference(style_, "КодСтиля", kParamBaseStyleDefsLayer, IParamBaseStyleDef::IID, "Get_fParamStyle"));
}

void TParamBaseDef::SetStyle(IParamBaseStyleDef* style) {
  // Nil is written as null, not 0, because null is what makes GetStyle return nil. The column is
  // written first: if that raises, the kept style still matches the old code.
  Set_AttributeValue("КодСтиля", style ? Variant(style->GetID()) : Variant::Null());
  style_ = ComPtr<IUnknown>(style);
}

ComPtr<IList> TParamBaseDef::GetHandlerDefs() {
  // Connections point back to their parameter through "ИДЗаголовка", matched with this
  // definition's "ИД", not with its name.
  return ChildCollection(handlerDefs_, kControllerConnectionDefsLayer, "ИДЗаголовка");
}

// The kept style is a reference to a row of another layer, so it is released here and not held
// until this adapter is destroyed.
void TParamBaseDef::Finalize() {
  style_.Reset();
  TRecordAdapter::Finalize();
}

// --- TParamBaseStyleDef ---

int32_t TParamBaseStyleDef::GetID() { return Integer(*this, "ИД"); }
std::string TParamBaseStyleDef::GetName() { return Text(*this, "Наименование"); }
void TParamBaseStyleDef::SetName(const std::string& name) { Set_AttributeValue("Наименование", name); }
std::string TParamBaseStyleDef::GetEditStyle() { return Text(*this, "СтильРедватирования"); }
// The text is passed on without checking its names; an unknown one raises only when a TParamStyle
// is made from it. The same holds for SetOptions. The column name is spelled the same way in the
// list class and both accessors, and the three must stay alike.
void TParamBaseStyleDef::SetEditStyle(const std::string& style) { Set_AttributeValue("СтильРедватирования", style); }
std::string TParamBaseStyleDef::GetOptions() { return Text(*this, "Опции"); }
void TParamBaseStyleDef::SetOptions(const std::string& options) { Set_AttributeValue("Опции", options); }

// --- registration ---

void RegisterParamsConstraintDefs() {
  // The pairing matters: the factory queries rows of the assemblies layer for IParamsAssemblyDef,
  // which only TParamsAssemblyDef implements here.
  RegisterEntityListClass<TParamsAssemblyDefList>(kParamsAssemblyDefsLayer);
  RegisterEntityListClass<TParamBaseDefList>(kParamBaseDefsLayer);
  RegisterEntityListClass<TParamBaseStyleDefList>(kParamBaseStyleDefsLayer);
}

}  // namespace mv
