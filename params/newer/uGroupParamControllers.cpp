/*
 * Builds the grouping parameter of a panel from a layer's fields and later turns the choices made
 * in its children into the rule text. The two controllers meet only through the parameter itself:
 * the first names each child by prefix and field and leaves the field's type code in the child's
 * context, the second cuts the prefix off again and reads the type back. Prefix and context key
 * must therefore stay the same on both sides.
 */
#include "params/newer/uGroupParamControllers.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "controllers/uControllerParams.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayerFieldsDescription.h"
#include "engine/manager/uLayersManagerItf.h"
#include "params/newer/uConstraintParamsDefs.h"
#include "params/newer/uParamControllerProtocol.h"
#include "params/newer/uParamDescription.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr const char* kGroupKind = "Платформа.ПараметрыОграничений.Параметр.Группировка";
constexpr const char* kGroupFieldKind = "Платформа.ПараметрыОграничений.Параметр.ГруппировкаПоле";
constexpr std::string_view kChildPrefix = "$GroupClause.";

// The choices in the order of their aggregate forms below; "Ключ" makes a key instead.
constexpr std::array<std::string_view, 10> kChoices{"Ключ",    "Сумма",   "Среднее",   "Максимум",     "Минимум",
                                                     "Первое",  "Последнее", "Счетчик", "Произведение", "ЧерезЗапятую"};
// The enumerators are positions in kChoices, because GroupingRule compares them with what
// IndexOfString answers; a choice added or moved in one list must be added or moved in the other.
enum Choice { kKey, kSum, kAverage, kMax, kMin, kFirst, kLast, kCount, kProduct, kList };

// Roles -1 and 5 are refused even with showHidden on; the switch lifts only the hidden flag.
bool IsOffered(ILayerFieldDescription& field, bool showHidden) {
  const int32_t role = field.Get_FieldRole();
  return role != -1 && role != 5 && (!field.IsHidden() || showHidden);
}

// The layer's fields by descending name, as the panel lists them.
std::vector<ComPtr<ILayerFieldDescription>> FieldsByDescendingName(ILayer& layer) {
  ComPtr<IList> list = layer.GetDescription()->Fields()->GetFieldList();
  std::vector<ComPtr<ILayerFieldDescription>> fields;
  for (int32_t i = 0; i < list->Size(); ++i) fields.push_back(QueryAs<ILayerFieldDescription>(list->Get(i)));
  std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) {
    return CompareText(a->Get_FieldName(), b->Get_FieldName()) > 0;
  });
  return fields;
}

void AddFieldChild(IParamDescription& group, ILayerFieldDescription& field) {
  const std::string label = field.Get_DisplayLabel();
  auto child = CreateParamOfKind(kGroupFieldKind, std::string(kChildPrefix) + field.Get_FieldName(),
                                 label.empty() ? field.Get_FieldName() : label);
  if (!child) return;
  child->SetLevel(group.GetLevel() + 1);
  // GroupingRule reads this code to refuse an average or product of a field that is not numeric;
  // without it the type would count as 0.
  child->GetContext()->Set("FieldType", Variant(field.Get_FieldType()));
  group.AttachChild(child.Get());
}

[[noreturn]] void Fail(const std::string& message) {
  throw EBaseException("TGetResultGroupParamController", "Ошибка при группировке. " + message, "Execute");
}

std::string AggregateItem(int choice, const std::string& field) {
  switch (choice) {
    case kSum: return field + "=sum(" + field + ")";
    case kAverage: return field + "=avg(" + field + ")";
    case kMax: return field + "=max(" + field + ")";
    case kMin: return field + "=min(" + field + ")";
    case kFirst:
    case kLast: return field + "=" + field;
    case kCount: return field + "=COUNT(*)";
    case kProduct: return field + "=MUL(" + field + ")";
    case kList: return field + "=LIST(" + field + ")";
    default: return {};
  }
}

std::string Joined(const std::vector<std::string>& items, char separator) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

// The rule of the grouping parameter's children; raises for an unsuitable choice or field name.
std::string GroupingRule(IParamDescription& param) {
  std::vector<std::string> keys, aggregates;
  ComPtr<IList> children = param.GetChildren();
  for (int32_t i = 0; i < children->Size(); ++i) {
    auto child = QueryAs<IParamDescription>(children->Get(i));
    const std::string name = child->GetName();
    // The prefix is 13 characters, so "$GroupClause.Region" gives "Region"; a name no longer than
    // the prefix gives an empty field instead of a substr past the end.
    const std::string field = name.size() > kChildPrefix.size() ? name.substr(kChildPrefix.size()) : std::string();
    const Variant value = child->GetValue();
    const int choice = IndexOfString(value.IsNullOrEmpty() ? std::string() : value.AsString(), kChoices);
    // Tested before the name and type checks, so a child that takes no part cannot raise, whatever
    // its name.
    if (choice < 0) continue;
    // The field name goes unquoted into the rule, where ",", ";" and "=" separate its pieces, so a
    // name holding one of them would change what the rule says.
    if (!IsPlainIdentifier(field) || field.find('.') != std::string::npos)
      Fail("Недопустимое имя поля: " + field);
    if ((choice == kAverage || choice == kProduct) && !IsNumericFieldType(child->GetContext()->Get("FieldType").AsInt32Or(0)))
      Fail("Для поля " + child->GetCaption() + " выбрана неподходящая функция");
    if (choice == kKey)
      keys.push_back(field);
    else
      aggregates.push_back(AggregateItem(choice, field));
  }
  // Region as "Ключ" and Amount as "Максимум" give "keys=Region;Amount=max(Amount)"; Region alone
  // gives "keys=Region;", and no choices at all give an empty text.
  return (keys.empty() ? std::string() : "keys=" + Joined(keys, ',') + ";") + Joined(aggregates, ';');
}

}  // namespace

void TAddGroupParamController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ПараметрСлой", "КоллекцияПараметров", "Представление"});
  auto layerParam = ParamArgument(params, "ПараметрСлой", ClassName());
  auto panel = PanelArgument(params, "КоллекцияПараметров", ClassName());
  // Removed before the value is looked at, so that clearing the layer parameter also takes away
  // the grouping built for the former layer.
  panel->RemoveParam(kGroupParamName);
  const Variant value = layerParam->GetValue();
  if (value.IsNullOrEmpty() || value.AsString().empty()) return;
  auto group = CreateParamOfKind(kGroupKind, kGroupParamName, "Группировка");
  if (!group) return;
  ComPtr<IVariables> context = group->GetContext();
  context->Set("КоллекцияПараметров", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(panel))));
  context->Set("ПараметрСлой", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(layerParam))));
  context->Set("Представление", params->Get_Value("Представление"));
  group->SetLevel(0);
  group->SetExpandable(true);
  // Connected controllers hear "ДобавлениеПараметра" with the level and context already filled but
  // no children yet; those are attached below.
  panel->AddParam(group.Get());

  // Without a definition of the field kind the group stays childless, and the layer is not created
  // for nothing.
  if (!FindParamDescriptionDef(kGroupFieldKind)) return;
  auto manager = RequiredLayersManager(ClassName());
  // The value goes through text to an integer, so an ID held as the text "17" reaches CreateLayer
  // as the number 17.
  ComPtr<ILayer> layer = manager->CreateLayer(Variant(Variant(value.AsString()).AsInt32()));
  const bool showHidden = manager->GetLayersIniSetting(LayersIniSwitch::ShowHiddenColumns, Variant(false)).AsBoolOr(false);
  for (const auto& field : FieldsByDescendingName(*layer))
    if (IsOffered(*field, showHidden)) AddFieldChild(*group, *field);
}

void TGetResultGroupParamController::Perform(IParamDescription& param, IParamValues&) {
  // Cleared before anything can raise: GroupingRule may throw halfway, and the rule of an earlier
  // run must not stay behind.
  param.SetValue(Variant(std::string()));
  if (param.GetCheckState() == 0) return;
  param.SetValue(Variant(GroupingRule(param)));
}

}  // namespace mv
