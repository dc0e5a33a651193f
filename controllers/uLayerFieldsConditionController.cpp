/*
 * Builds one condition for a layer out of the context values given for its fields. LayerCondition
 * checks the request, takes a snapshot of the fields that have values and joins their conditions
 * with AND. GetFieldCondition sends each field either to ValueCondition, which settles the
 * operation, converts the value and creates the condition, or to LinkCondition, which makes a
 * request for the linked layer and enters LayerCondition again with a longer prefix and a greater
 * depth. An empty pointer means "no restriction" all along this path, while bad input raises
 * through Fail. Prefix and depth travel as arguments, not as fields of the controller.
 */
#include "controllers/uLayerFieldsConditionController.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "controllers/uLayerHelpers.h"
#include "engine/fields/uLayerFieldTypeCodes.h"
#include "engine/layer/uJoinQueryBuilder.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/docconditions/uDocConditions.h"
#include "platform/zelmar5/uClsMasks.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

constexpr const char* kSender = "TLayerFieldsConditionController";

struct Keyword {
  std::string_view text;
  int32_t operation;
};
// Texts must be in upper case, since ParseOperation compares them with the upper-cased input. The
// whole text is compared, so the order of entries is free: "<" cannot take a "<=".
constexpr Keyword kKeywords[] = {
    {"<>", coNotEqual},  {"=", coEqual},     {">", coGreater},           {">=", coGreaterOrEqual},
    {"<", coLess},       {"<=", coLessOrEqual}, {"IN", coIn},           {"LIKE", coLike},
    {"STARTING", coStarting}, {"CONTAINING", coContaining}, {"NULL", coIsNull}, {"BETWEEN", coBetween},
};

// Marked noreturn because ParseOperation ends in this call without returning a value.
[[noreturn]] void Fail(const std::string& message, const char* method) {
  throw EBaseException(kSender, "TLayerFieldsConditionController." + std::string(method) + ": " + message, method);
}

ComPtr<IDocCondition> Condition(int32_t operation, const std::vector<Variant>& operands) {
  return ConditionConstructor()->CreateCondition(operation, operands);
}

ComPtr<IDocCondition> Join(int32_t operation, const ComPtr<IDocCondition>& left, const ComPtr<IDocCondition>& right) {
  return Condition(operation, {Variant(left), Variant(right)});
}

}  // namespace

// A copy of the description row, so it stays valid after the cursor that supplied it has moved on.
struct TLayerFieldsConditionController::FieldInfo {
  std::string name;
  int32_t type = 0;
  // ValueCondition compares it as unsigned: -1 becomes 4294967295 and is left out of the query by
  // the same test as 3.
  int32_t role = 0;
  std::string mask;
  std::string dbName;
  // Zero or less turns the length check of CheckTextsFit off.
  int32_t size = 0;
};

namespace {

using FieldInfo = TLayerFieldsConditionController::FieldInfo;

// The fields of the layer's description that `params` give a value under "$Layer." + prefix +
// field name, read before any of them is restricted: a link field's restriction walks other
// descriptions. A field without a value is not read past its name.
std::vector<FieldInfo> GivenFields(ILayer& layer, IVariables* params, const std::string& prefix) {
  std::vector<FieldInfo> fields;
  ComPtr<ILayerDescription> description = layer.GetDescription();
  if (!description || !params) return fields;
  // A context names a few of a layer's fields: its names are walked, not the description's, and
  // the fields found keep the description's order.
  ComPtr<ILayerFieldsDescription> cursor = description->Fields();
  // With the prefix "Org." the lead is "$Layer.Org.", and what follows it in a context name is
  // looked up as a field name.
  const std::string lead = "$Layer." + prefix;
  std::vector<std::pair<int, FieldInfo>> found;
  for (int32_t i = 0; i < params->Count(); ++i) {
    const std::string name = params->NameAt(i);
    const std::optional<std::string_view> fieldName = AfterText(lead, name);
    // Find stands last because it places the cursor on the row that is copied next; the cheaper
    // tests reject other names before it.
    if (!fieldName || !ParamHasValue(params, name) || !cursor->Find(std::string(*fieldName))) continue;
    found.emplace_back(cursor->Data().RecNo(), FieldInfo{cursor->Get_FieldName(), cursor->Get_FieldType(),
                                                         cursor->Get_FieldRole(), cursor->Get_Mask(),
                                                         cursor->Get_DBName(), cursor->Get_FieldSize()});
  }
  // Compares positions alone, as FieldInfo has no ordering: fields found at records 7 and 2 come
  // out as 2, 7, whatever order the context names them in.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  fields.reserve(found.size());
  for (auto& [position, field] : found) fields.push_back(std::move(field));
  return fields;
}

bool IsClassifier(const FieldInfo& field) { return field.type == LayerFieldType::Classifier || field.type == LayerFieldType::ClassifierText; }

// The mask is tested first: a classifier with the mask "00.00" gets BETWEEN, one with "0000" falls
// through to "=".
int32_t DefaultOperation(const FieldInfo& field) {
  if (IsClassifier(field) && field.mask.find('.') != std::string::npos) return coBetween;
  if (field.type == LayerFieldType::Enumeration) return coIn;
  return coEqual;
}

// The operation text: its code, and whether it is negated ("NOT" in front).
int32_t ParseOperation(std::string text, int32_t defaultOperation, bool& negate) {
  text = Trim(text);
  negate = StartsText("NOT", text);
  // Cuts the three letters of "NOT" and the blanks after them, so "NOT IN" goes on as "IN".
  if (negate) text = Trim(text.substr(3));
  // A bare "NOT" ends here and negates the field's default operation, which for an enumeration
  // gives NOT over IN.
  if (text.empty()) return defaultOperation;
  const std::string upper = UpperCase(text);
  for (const Keyword& keyword : kKeywords)
    if (keyword.text == upper) return keyword.operation;
  // The message quotes the text as given, except that a leading "NOT" is already cut off.
  Fail("операция \"" + text + "\" не поддерживается", "GetFieldCondition");
}

Variant NormalizeItem(const FieldInfo& field, const Variant& item) {
  return ConditionValueOfField(field.type, field.mask, item);
}

// The value's items as the field keeps them; in range mode the value is a comma list.
std::vector<Variant> NormalizeValue(const FieldInfo& field, const Variant& value, bool range) {
  // Outside range mode the result has exactly one item, which ValueCondition takes with front().
  std::vector<Variant> items;
  if (!range) {
    items.push_back(NormalizeItem(field, value));
    return items;
  }
  // Each part is trimmed before its conversion, so "10, 20" and "10,20" give the same items.
  for (const std::string& item : SplitText(value.AsString(), ',')) items.push_back(NormalizeItem(field, Variant(Trim(item))));
  return items;
}

// Puts commas between items only: for the items a, b, c it gives "a,b,c", and "b,c" when `from` is
// 1. A `from` past the end gives an empty text.
std::string JoinItems(const std::vector<Variant>& items, size_t from = 0) {
  std::string text;
  for (size_t i = from; i < items.size(); ++i) text += (i > from ? "," : "") + items[i].AsString();
  return text;
}

// A text longer than the field holds is refused naming the field: the server would refuse the
// statement with its own truncation error, which carries the statement's text.
void CheckTextsFit(const FieldInfo& field, const std::vector<Variant>& items) {
  // Other field types and fields without a declared size pass unchecked. With a size of 10, a text
  // of 10 characters passes and one of 11 is refused.
  if (field.type != LayerFieldType::String || field.size <= 0) return;
  for (const Variant& item : items)
    if (item.IsString() && CharacterCount(item.AsString()) > static_cast<size_t>(field.size))
      Fail("значение ограничения поля \"" + field.name + "\" длиннее " + std::to_string(field.size) +
               " символов, которые хранит поле",
           "GetFieldCondition");
}

// field BETWEEN low AND high over the normalized range items.
ComPtr<IDocCondition> RangeCondition(const FieldInfo& field, const ComPtr<IConditionOperandField>& operand,
                                     const std::vector<Variant>& items) {
  // Puts the converted items back into one text, because a classifier is treated as a single code
  // or pattern and not as two ends.
  const std::string text = JoinItems(items);
  if (IsClassifier(field) && text.find('_') != std::string::npos)
    return Condition(coLike, {Variant(operand), Variant(text)});
  Variant low, high;
  if (field.type == LayerFieldType::Classifier) {
    // A single item that is already a number is used directly; otherwise the joined text is read
    // as a number.
    const int64_t code = items.size() == 1 && !items[0].IsString() ? items[0].AsInt64() : Variant(text).AsInt64();
    low = Variant(code);
    // The range starts at the code itself and ends at the bound computed from the mask, which is
    // how the code's subtree is covered.
    high = Variant(UpLastNullsClsVal(field.mask, code));
  } else if (field.type == LayerFieldType::ClassifierText) {
    low = Variant(text);
    high = Variant(UpLastNullsClsStr(text, field.mask));
  } else {
    const std::string range = "значение для ограничения по диапазону для поля " + field.name;
    // Both ends must be given. A list of fewer than two items is reported as a missing first
    // value.
    if (items.size() < 2 || Trim(items[0].AsString()).empty()) Fail("невозможно получить первое " + range, "GetFieldCondition");
    low = items[0];
    // Everything after the first comma belongs to the upper end: "1,2,3" gives low "1" and high
    // "2,3".
    high = items.size() == 2 ? items[1] : Variant(JoinItems(items, 1));
    if (Trim(high.AsString()).empty()) Fail("невозможно получить второе " + range, "GetFieldCondition");
  }
  return Condition(coBetween, {Variant(operand), low, high});
}

}  // namespace

Variant ConditionValueOfField(int32_t fieldType, const std::string& mask, const Variant& item) {
  switch (fieldType) {
    // Only a text with a dot is converted: "31.01.2024" becomes 20240131, while a number or the
    // text "20240131" passes as it is.
    case LayerFieldType::Date:
      if (item.IsString() && item.AsString().find('.') != std::string::npos)
        return Variant(StringToDateEx(item.AsString()));
      return item;
    case LayerFieldType::Classifier: {
      // Taken as text whatever its type, so a numeric code goes through the mask conversion too.
      const std::string text = item.AsString();
      if (text.find_first_of("_%") != std::string::npos) return item;
      return Variant(UnFormatCLS(text, mask));
    }
    case LayerFieldType::ClassifierText: return Variant(UnFormatClsStr(item.AsString(), mask));
    default: return item;
  }
}

// The sender's own fields carry no prefix; prefixes appear when links are followed.
ComPtr<IDocCondition> TLayerFieldsConditionController::GetCondition(IConditionEvent* event) {
  return GetCondition(event, "");
}

ComPtr<IDocCondition> TLayerFieldsConditionController::GetCondition(IConditionEvent* event, const std::string& prefix) {
  return LayerCondition(event, prefix, 0);
}

ComPtr<IDocCondition> TLayerFieldsConditionController::LayerCondition(IConditionEvent* event,
                                                                     const std::string& prefix, int depth) {
  // Depth 0 is the sender's layer, so 32 links pass and the 33rd raises. The check comes first,
  // before any work on that layer.
  if (depth > kMaxLinkDepth) Fail("слишком глубокая вложенность связанных слоев: " + prefix, "GetCondition");
  // A missing event and an event without a sender end in the same error.
  ComPtr<IUnknown> sender = event ? event->GetSender() : nullptr;
  if (!sender) Fail("не задан вызывающий объект (Sender)", "GetCondition");
  auto layer = QueryAs<ILayer>(sender.Get());
  if (!layer) Fail("вызывающий объект не является слоем", "GetCondition");
  ComPtr<IVariables> params = EventParams(event);
  ComPtr<IDocCondition> result;
  for (const FieldInfo& field : GivenFields(*layer, params.Get(), prefix)) {
    ComPtr<IDocCondition> condition = GetFieldCondition(field, *layer, event, prefix, depth);
    // A field that gives no condition, such as one skipped for the query, leaves the others in
    // force.
    if (!condition) continue;
    // Rows without a facial account belong to every account.
    if (SameText(field.name, "FacialAccCls")) condition = ConditionOrNull(condition.Get(), prefix + field.name);
    // Conditions a, b, c nest as (a AND b) AND c. The widening to empty fields above is done
    // before this join, so its OR loosens that one field and not the whole restriction.
    result = result ? Join(coAnd, result, condition) : condition;
  }
  return result;
}

ComPtr<IDocCondition> TLayerFieldsConditionController::GetFieldCondition(const FieldInfo& field, ILayer& layer,
                                                                         IConditionEvent* event,
                                                                         const std::string& prefix, int depth) {
  // A detail goes to LinkCondition whatever its value is; a plain value gives no condition there.
  if (field.type == LayerFieldType::Detail) return LinkCondition(field, layer, event, prefix, depth);
  // A reference keeps the referred record's key in its column: a plain value restricts that
  // column (a detail linked through its reference follows its header), a nested collection the
  // referred layer.
  if (field.type == LayerFieldType::Reference && EventParams(event)->Get("$Layer." + prefix + field.name).IsUnknown())
    return LinkCondition(field, layer, event, prefix, depth);
  return ValueCondition(field, event, prefix);
}

ComPtr<IDocCondition> TLayerFieldsConditionController::LinkCondition(const FieldInfo& field, ILayer& layer,
                                                                     IConditionEvent* event,
                                                                     const std::string& prefix, int depth) {
  if (!EventForQuery(event)) return {};
  const Variant value = EventParams(event)->Get("$Layer." + prefix + field.name);
  // Anything but a variables collection leaves the link unrestricted and raises no error.
  ComPtr<IVariables> nested = value.IsUnknown() ? value.AsInterface<IVariables>() : nullptr;
  if (!nested) return {};
  ComPtr<ILayer> linked = MakeCom<TJoinQueryBuilderOnLayer>(ComPtr<ILayer>(&layer), field.name)->GetJoinedLayer();
  // The linked layer becomes the sender and the nested collection the context. The flag must be
  // passed on, as deeper links and the column checks in ValueCondition depend on it.
  auto request = MakeCom<TConditionEvent>(ComPtr<IUnknown>(linked), ComPtr<IUnknown>(nested), event->GetFlag());
  // For a link "Org" at the top level the prefix becomes "Org.", so the nested collection is
  // searched for "$Layer.Org.<field>" and the operand is named "Org.<field>".
  return LayerCondition(request.Get(), prefix + field.name + ".", depth + 1);
}

ComPtr<IDocCondition> TLayerFieldsConditionController::ValueCondition(const FieldInfo& field, IConditionEvent* event,
                                                                      const std::string& prefix) {
  const bool forQuery = EventForQuery(event);
  // Roles are unsigned: a negative role is no table column either.
  if (forQuery && (static_cast<uint32_t>(field.role) >= 3 || field.dbName.find(',') != std::string::npos)) return {};
  ComPtr<IVariables> params = EventParams(event);
  const std::string name = "$Layer." + prefix + field.name;
  bool negate = false;
  // Set before the operation is read, because ParseOperation falls back to it.
  int32_t operation = DefaultOperation(field);
  if (ParamHasValue(params.Get(), name + ".Ограничение"))
    operation = ParseOperation(params->Get(name + ".Ограничение").AsString(), operation, negate);

  // The operand carries the link prefix but not "$Layer.", which belongs to context names.
  ComPtr<IConditionOperandField> operand = ConditionConstructor()->CreateFieldOperand(prefix + field.name);
  const Variant value = params->Get(name);
  ComPtr<IDocCondition> condition;
  if (operation == coIn) {
    // The list is taken apart for the length check alone; the condition below receives the value
    // whole.
    if (forQuery)
      CheckTextsFit(field, value.IsString()  ? SplitValueList(value.AsString())
                           : value.IsArray() ? value.Array().Items()
                                             : std::vector<Variant>{value});
    // One IN condition of the whole list, however long: the record condition writes what the
    // database takes (a long list of integers or of texts read from the client's list table).
    condition = Condition(coIn, {Variant(operand), value});
  } else {
    const std::vector<Variant> items = NormalizeValue(field, value, operation == coBetween);
    if (forQuery) CheckTextsFit(field, items);
    Variant item = items.front();
    // Rows already loaded are matched by pattern: "abc" becomes "abc*" for STARTING and "*abc*"
    // for CONTAINING. Changing `operation` as well sends the value to the general branch below.
    if (!forQuery && operation == coStarting) {
      operation = coLike;
      item = Variant(item.AsString() + "*");
    } else if (!forQuery && operation == coContaining) {
      operation = coLike;
      item = Variant("*" + item.AsString() + "*");
    }
    // BETWEEN needs the full item list, and NULL uses no value, though the field must have one to
    // get past GivenFields.
    if (operation == coBetween)
      condition = RangeCondition(field, operand, items);
    else if (operation == coIsNull)
      condition = Condition(coIsNull, {Variant(operand)});
    else
      condition = Condition(operation, {Variant(operand), item});
  }
  // NOT wraps the finished condition, so a negated BETWEEN excludes the whole range.
  return negate ? Condition(coNot, {Variant(condition)}) : condition;
}

}  // namespace mv
