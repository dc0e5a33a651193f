/*
 * Expands a parameter whose value names a layer into child parameters that restrict that layer.
 * Perform settles the options, opens the layer and hands its fields one by one to AddFieldParam,
 * which filters them with TakesPart, has MakeChild build a child by field type, then initializes
 * and attaches it. A register layer with a definition first gets date, state and dimension
 * children, which go through NewRegisterChild and Attach instead. The one piece of state shared
 * between calls is the clock set by SetParamsToday; everything else lives in the parameters.
 */
#include "params/newer/uLayerFieldParams.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uEnumStore.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerRegisterItf.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayerRegisterDefs.h"
#include "engine/manager/uLayersManagerItf.h"
#include "params/newer/uParamDescription.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kKind = "Платформа.ПараметрыОграничений.Параметр.";

// Works on a copy, so the field keeps its own mask; "00.00" becomes "99.99".
std::string ShownMask(std::string mask) {
  std::replace(mask.begin(), mask.end(), '0', '9');
  return mask;
}

// The result can be nil, and callers test it: they leave the child out or, for dates, try another
// kind.
ComPtr<TParamDescription> NewParam(const std::string& kind) {
  return TParamDescription::CreateOfKind(kKind + kind);
}

bool LinksAHandbook(ILayerFieldDescription& field) {
  return !field.Get_ClsName().empty() || !field.Get_HandlerName().empty() || field.Get_LinkedField() != 0;
}

// The enumeration's items, from the highest value to the lowest, the final comma kept.
std::string EnumValueListText(ILayerFieldDescription& field) {
  std::unique_ptr<TStaticSet> values = RequiredLayersManager("TAddLayerParamsController")
                                           ->GetEnumStore()
                                           .GetEnumValues(field.Get_EnumRef());
  std::string text;
  if (!values) return text;
  // Each item goes in front of the text so far, which turns the store's order round: items A, B
  // give "A," and then "B,A,".
  for (values->First(); !values->Eof(); values->Next())
    text = PickListItem(values->FieldByName("Name").AsString(), values->FieldByName("Val").AsString()) + "," + text;
  return text;
}

// Role 1 passes whatever the options, role 2 needs nonKeys, role 3 both nonKeys and computed. The
// type clauses can still admit a field of another role, such as a reference (13) with
// options.references on. Since the clauses are joined by "or", the "$Filter" exception does not
// shut out a reference already admitted by its role.
bool TakesPart(ILayerFieldDescription& field, const std::string& prefix, const TLayerParamsOptions& options) {
  const int32_t role = field.Get_FieldRole(), type = field.Get_FieldType();
  if (role == 0 || role == -1 || type > 22) return false;
  return role == 1 || (role == 2 && options.nonKeys) || (role == 3 && options.nonKeys && options.computed) ||
         (type == 13 && options.references && prefix.rfind("$Filter", 0) != 0) || (type == 14 && options.details) ||
         (role == 4 && options.dereferences && type != 13 && type != 14);
}

void MakePlain(TParamDescription& child, const std::string& name, ILayerFieldDescription& field, int32_t level) {
  child.SetName(name);
  child.SetCaption(field.Get_DisplayLabel());
  child.SetLevel(level);
}

// The context entries tell a connected controller which layer and field the child stands for;
// "LayerID" is the owner's value as it stands. A field of type 6, 9 or 22 comes here even without
// a handbook link, and then "ЭтоСправочник" is not set.
void MakeHandbook(TParamDescription& child, const std::string& name, ILayerFieldDescription& field, int32_t level,
                  int32_t valueType, IParamDescription& owner, ILayer& layer) {
  child.SetLevel(level);
  if (LinksAHandbook(field)) child.SetPropValue("ЭтоСправочник", Variant(true));
  child.SetValueType(valueType);
  child.SetMask(ShownMask(field.Get_Mask()));
  child.SetName(name);
  child.SetCaption(field.Get_DisplayLabel());
  ComPtr<IVariables> context = child.GetContext();
  context->Set("LayerID", owner.GetValue());
  context->Set("Layer", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(&layer))));
  context->Set("FieldName", Variant(field.Get_FieldName()));
}

// A reference field is offered unless its handbook shows a computed field (role 3): a
// restriction on such a field could not be read from the database.
bool ReferenceFieldAllowed(ILayer& layer, ILayerFieldDescription& field) {
  auto handbook = QueryAs<ILayerHandbookObject>(layer.GetCustomizer()->LinkedFieldsList()->Get(field.Get_FieldName()));
  if (!handbook) return true;
  ComPtr<ILayer> handbookLayer = handbook->GetHandbookLayer();
  ComPtr<ILayerFieldsDescription> fields = handbookLayer->GetDescription()->Fields();
  ComPtr<IList> shown = handbook->GetHandbookFields();
  for (int32_t i = 0; i < shown->Size(); ++i) {
    auto handbookField = QueryAs<IHandbookField>(shown->Get(i));
    // Find has to come first, since Get_FieldRole is asked of the collection and so concerns the
    // field just found; shown fields the layer does not know are passed over.
    if (handbookField && fields->Find(handbookField->HandbookFieldName()) && fields->Get_FieldRole() == 3) return false;
  }
  return true;
}

// A detail kept in "CalcData" is not read by the layer's own statement: its parameter filters
// ("$Filter.") instead of restricting the layer.
bool DetailStoredInCalcData(ILayerFieldDescription& field) {
  ComPtr<ILayer> prototype = RequiredLayersManager("TAddLayerParamsController")->GetPrototype(Variant(field.Get_ClsName()));
  return prototype && SameText(prototype->GetDescription()->GetTableName(), "CalcData");
}

// The child of a reference (type 13) or detail (type 14) field: its value the referenced layer's
// ID, its one pick-list item that layer's name. A field naming no layer is refused.
ComPtr<TParamDescription> MakeReference(ILayerFieldDescription& field, const std::string& name, bool keepPrefix,
                                        int32_t level) {
  auto child = NewParam("Ссылка");
  if (!child) return {};
  std::string childName = name;
  // "$Layer.Orders" becomes "$Filter.Orders"; a name under another prefix is kept even when
  // keepPrefix is false.
  if (!keepPrefix && childName.rfind("$Layer", 0) == 0) ReplaceTextAll(childName, "$Layer", "$Filter");
  child->SetName(childName);
  child->SetLevel(level);
  child->SetCaption((field.Get_FieldType() == 14 ? "Детализация: " : "") + field.Get_DisplayLabel());
  auto manager = RequiredLayersManager("TAddLayerParamsController");
  const std::string alias = field.Get_ClsNameRaw();
  const int32_t id = manager->GetLayerID(alias, true);
  // The layer is created only for its name in the pick list. An ID of -1 means the alias was not
  // found; that and a failed creation end in the same exception.
  ComPtr<ILayer> referenced = id == -1 ? nullptr : manager->CreateLayerWithConditions(Variant(id));
  if (!referenced)
    throw EBaseException("TAddLayerParamsController", "не найден слой \"" + alias + "\", на который ссылается поле",
                         "MakeReference");
  // Kept as text, for example "42": a leading digit is what Perform takes for an ID, so a
  // reference child can be expanded in its turn.
  child->SetValue(Variant(std::to_string(id)));
  child->AddValueListItem(PickListItem(referenced->GetDescription()->Get_Name(), std::to_string(id)));
  return child;
}

// The child of the field's type, unfinished; nil for types that give none.
ComPtr<TParamDescription> MakeChild(IParamDescription& owner, ILayerFieldDescription& field, const std::string& name,
                                    ILayer& layer, const TLayerParamsOptions& options) {
  const int32_t level = owner.GetLevel() + 1;
  ComPtr<TParamDescription> child;
  switch (field.Get_FieldType()) {
    case 1:
    case 10:
    case 3: {
      const bool text = field.Get_FieldType() == 3;
      if (!(child = NewParam(text ? "Строка" : "Целое"))) return {};
      // With a handbook link the child also gets a mask, a value type (0 for text, 1 for whole
      // numbers) and context entries; otherwise only name, caption and level are set.
      if (LinksAHandbook(field))
        MakeHandbook(*child, name, field, level, text ? 0 : 1, owner, layer);
      else
        MakePlain(*child, name, field, level);
      return child;
    }
    case 2:
    case 4:
      if ((child = NewParam("Дробное"))) MakePlain(*child, name, field, level);
      return child;
    case 5:
      child = NewParam("ДатаСИнтервалом");
      if (!child) child = NewParam("Дата");
      if (child) MakePlain(*child, name, field, level);
      return child;
    case 6:
    case 9:
    case 22:
      if ((child = NewParam("Классификатор")))
        MakeHandbook(*child, name, field, level, field.Get_FieldType() == 22 ? 0 : 1, owner, layer);
      return child;
    case 7:
      if ((child = NewParam("ВыпадающийСписок"))) {
        MakePlain(*child, name, field, level);
        child->AddValueListItem(PickListItem("Не ограничивать", "") + "," + PickListItem("Да", "1") + "," +
                                PickListItem("Нет", "0"));
      }
      return child;
    case 8:
      if ((child = NewParam("Перечисление"))) {
        MakePlain(*child, name, field, level);
        child->AddValueListItem(EnumValueListText(field));
      }
      return child;
    case 13:
      // The option is tested again because a role 1 field gets past TakesPart without it.
      return options.references && ReferenceFieldAllowed(layer, field) ? MakeReference(field, name, true, level) : nullptr;
    case 14:
      return options.details ? MakeReference(field, name, !DetailStoredInCalcData(field), level) : nullptr;
    default:
      return {};
  }
}

// A function-local static is built on first use, so SetParamsToday works even when called while
// other static objects are being constructed; until it is set the function is empty and
// AddRegisterParams uses Today().
std::function<double()>& TodayClock() {
  static std::function<double()> clock;
  return clock;
}

// Finishes a register child: active, initialised, attached to `owner`.
TParamDescription& Attach(IParamDescription& owner, TParamDescription& child) {
  // Initialized before it is attached, so "ДобавлениеПодчиненногоПараметра" fires for a finished
  // child. Value, caption and check state must be set before this call for the initialization
  // events to see them.
  child.SetActive(true);
  child.Initialize(nullptr);
  owner.AttachChild(&child);
  return child;
}

ComPtr<TParamDescription> NewRegisterChild(const char* kind, const std::string& name, const std::string& caption,
                                           int32_t level) {
  auto child = NewParam(kind);
  if (!child) return {};
  child->SetName(name);
  child->SetLevel(level);
  child->SetCaption(caption);
  return child;
}

// A read-only header line grouping the register's states or dimensions.
ComPtr<TParamDescription> NewRegisterHeader(const std::string& name, const std::string& caption, int32_t level) {
  auto header = NewRegisterChild("Заголовок", name, caption, level);
  if (!header) return {};
  header->SetValue(Variant("  "));
  header->SetReadOnly(true);
  return header;
}

void AddRegisterStates(IParamDescription& owner, IList& states, int32_t level) {
  auto header = NewRegisterHeader("$Register.States", "Состояния", level);
  if (!header) return;
  Attach(owner, *header);
  // One list serves both bounds. With states of codes 1 and 2 it offers the values 0, 1 and 2.
  std::string list = PickListItem("Не выбрано", "0");
  for (int32_t i = 0; i < states.Size(); ++i) {
    auto state = QueryAs<IEntity>(states.Get(i));
    list += "," + PickListItem(state->Get_AttributeValue("Название").AsString(),
                               std::to_string(state->Get_AttributeValue("Код").AsInt32()));
  }
  for (const auto& [name, caption] : {std::pair{"$Register.States.Max", "Не более"}, {"$Register.States.Min", "Не менее"}}) {
    auto bound = NewRegisterChild("ВыпадающийСписок", name, caption, level + 1);
    if (!bound) return;
    bound->AddValueListItem(list);
    // Matches the value of the first list item, so a new bound starts as "Не выбрано".
    bound->SetValue(Variant("0"));
    Attach(*header, *bound);
  }
}

// One grouping flag per field of a dimension that has several fields or an index field.
void AddDimensionFlags(TParamDescription& dimension, ILayerRegisterDimension& definition) {
  const std::vector<std::string> fields = ReadCommaList(definition.GetFields());
  // A single field gets no flag unless there is an index field: "Region" alone gives none,
  // "Region,City" gives "$Layer.Region.Группировать" and "$Layer.City.Группировать".
  if (fields.size() <= 1 && Trim(definition.GetIndexField()).empty()) return;
  for (const std::string& field : fields)
    if (auto flag = NewRegisterChild("Флаг", "$Layer." + field + ".Группировать", field, dimension.GetLevel() + 1))
      Attach(dimension, *flag);
}

void AddRegisterDimensions(IParamDescription& owner, IList& dimensions, int32_t level) {
  auto header = NewRegisterHeader("$Register.Dim.Header", "Измерения регистра", level);
  if (!header) return;
  Attach(owner, *header);
  for (int32_t i = 0; i < dimensions.Size(); ++i) {
    auto definition = QueryAs<ILayerRegisterDimension>(dimensions.Get(i));
    auto dimension =
        NewRegisterChild("ЗаголовокЗнач", "$Register.Dim." + definition->GetName(), definition->GetName(), level + 1);
    if (!dimension) continue;
    if (definition->GetIsDefault()) dimension->SetCheckState(1);
    Attach(*header, *dimension);
    AddDimensionFlags(*dimension, *definition);
  }
}

ComPtr<ILayerRegisterDef> RegisterDefinition(ILayersManager& manager, ILayer& layer) {
  ComPtr<IUnknown> found;
  auto list = manager.GetSystemEntityManager()->GetEntityList(kRegisterDefsLayer);
  // The row is found by the layer's alias; a missing list or row gives nil, and Perform then adds
  // no register children.
  if (!list || !list->FindByKeyFields("Алиас", Variant(layer.GetDescription()->Get_Alias()), ILayerRegisterDef::IID, found))
    return {};
  return QueryAs<ILayerRegisterDef>(found);
}

// An entry in the parameter set wins over the call, so options handed down by an outer parameter
// rule here. Otherwise the call decides, an absent option counting as false, and with pass on the
// answer is stored. For example, "ДобавитьСсылки" true at the top stores 1, and a child expanded
// later finds that 1 among its owners' entries and does not consult its own call.
bool ReadOption(IParamValues& call, IVariables& inherited, IParamDescription& param, const char* name, bool pass) {
  if (inherited.Has(name)) return inherited.Get(name).AsBoolOr(false);
  const bool option = call.HasValue(name) && call.Get_Value(name).AsBoolOr(false);
  if (pass) param.SetParamSetValue(name, Variant(option ? 1 : 0));
  return option;
}

}  // namespace

void SetParamsToday(std::function<double()> today) { TodayClock() = std::move(today); }

void AddRegisterParams(IParamDescription& owner, ILayerRegisterDef& definition) {
  const int32_t level = owner.GetLevel() + 1;
  const double today = TodayClock() ? TodayClock()() : Today();
  if (auto to = NewRegisterChild("Дата", "$Register.Date.To", "Учетная дата до", level)) {
    to->SetValue(Variant(DateToText(today)));
    Attach(owner, *to);
  }
  if (auto from = NewRegisterChild("Дата", "$Register.Date.From", "Учетная дата от", level)) {
    from->SetValue(Variant(""));
    Attach(owner, *from);
  }
  ComPtr<IList> states = definition.GetStates();
  if (states && states->Size() > 0) AddRegisterStates(owner, *states, level);
  ComPtr<IList> dimensions = definition.GetDimensions();
  if (dimensions && dimensions->Size() > 0) AddRegisterDimensions(owner, *dimensions, level);
}

void AddFieldParam(IParamDescription& owner, ILayerFieldDescription& field, const std::string& prefix, ILayer& layer,
                   const TLayerParamsOptions& options, bool forceActive) {
  if (!TakesPart(field, prefix, options)) return;
  const std::string fieldName = field.Get_FieldName();
  try {
    auto child = MakeChild(owner, field, prefix + "." + fieldName, layer, options);
    if (!child) return;
    // A hidden field still gets its child, only inactive unless forced.
    child->SetActive(forceActive || !field.IsHidden());
    std::string caption = child->GetCaption();
    // Macros are expanded before Initialize, so the initialization events see the final caption;
    // the text is changed in place and written back only on a true answer.
    if (ExpandContextMacros(caption, QueryAs<IUnknown>(&layer).Get())) child->SetCaption(caption);
    child->Initialize(nullptr);
    owner.AttachChild(child.Get());
  } catch (const std::exception& e) {
    // Rethrown with the field's name, since the inner message need not say which field failed;
    // children attached earlier stay.
    throw EBaseException("TAddLayerParamsController",
                         "Параметры ограничений, добавление поля " + fieldName + " " + e.what(), "AddFieldParam");
  }
}

void TAddLayerParamsController::Perform(IParamDescription& param, IParamValues& call) {
  const std::string prefix = call.HasValue("ИмяПрефикса") ? call.Get_AsString("ИмяПрефикса") : "$Layer";
  const bool pass = call.HasValue("ПередаватьПараметрыПотомкам") &&
                    call.Get_Value("ПередаватьПараметрыПотомкам").AsBoolOr(false);
  ComPtr<IVariables> inherited = param.GetParamSet();
  TLayerParamsOptions options;
  // Read before the early returns below, so that options to be handed down are stored even when no
  // children are made now.
  options.references = ReadOption(call, *inherited, param, "ДобавитьСсылки", pass);
  options.details = ReadOption(call, *inherited, param, "ДобавитьПараметрыДет", pass);
  options.nonKeys = ReadOption(call, *inherited, param, "ДобавитьНеКлючи", pass);
  options.computed = ReadOption(call, *inherited, param, "ДобавитьВычислимые", pass);
  options.dereferences = ReadOption(call, *inherited, param, "ДобавитьРазыменовки", pass);

  // A second run on an expanded parameter adds nothing, register children included.
  if (param.GetChildrenMap()->Size() > 0) return;
  const Variant value = param.GetValue();
  const std::string text = value.IsNullOrEmpty() ? std::string() : value.AsString();
  if (text.empty()) return;
  auto manager = RequiredLayersManager(ClassName());
  // Only the first character decides: "42" is taken as the ID 42, "Orders" as a name.
  const bool byID = text.front() >= '0' && text.front() <= '9';
  ComPtr<ILayer> layer = manager->CreateLayer(byID ? Variant(Variant(text).AsInt32()) : Variant(text));
  try {
    layer->Customize(0);
    manager->ApplyAppliedTypes(*layer->GetDescription(), "-1");
  } catch (const std::exception&) {
    // A layer that cannot be set up still lists its fields; its parameters are made from them.
  }
  // Register children need both the register interface and a definition row; they are attached
  // ahead of the field children.
  if (QueryAs<ILayerRegister>(layer))
    if (auto definition = RegisterDefinition(*manager, *layer)) AddRegisterParams(param, *definition);
  ComPtr<IList> list = layer->GetDescription()->Fields()->GetFieldList();
  std::vector<ComPtr<ILayerFieldDescription>> fields;
  for (int32_t i = 0; i < list->Size(); ++i) fields.push_back(QueryAs<ILayerFieldDescription>(list->Get(i)));
  // Sorted upwards and then walked backwards, so higher roles are attached first: fields with
  // (role, type, position) of (1,3,2), (2,1,0), (1,3,5) are added as (2,1,0), (1,3,5), (1,3,2).
  // Fields equal in all three come in reverse of the list's order.
  std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) {
    return std::tuple(a->Get_FieldRole(), a->Get_FieldType(), a->Get_FieldPosition()) <
           std::tuple(b->Get_FieldRole(), b->Get_FieldType(), b->Get_FieldPosition());
  });
  for (auto field = fields.rbegin(); field != fields.rend(); ++field)
    AddFieldParam(param, **field, prefix, *layer, options, false);
}

}  // namespace mv
