/*
 * Turns the natural key of a header, as a change row stores it, back into field values of the
 * layer below, and joins them into a filter. KeyFieldNames gives the order of the key parts,
 * HeaderContextOf pairs the parts with the target's linked fields while climbing from header to
 * header, and HeaderContextFilter writes the expression. The climb moves the cursor of one shared
 * dataset of change rows, so each level bookmarks its row and returns to it. Separately, a history
 * detail is reopened with restrictions taken from its header's stored copy.
 */
#include "refdata/history/uHistoryHeaderContext.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/fields/uEnumStore.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uStringsAdapter.h"
#include "platform/zelmar5/uParsers.h"
#include "refdata/uRequestChanges.h"
#include "refdata/uRequestModel.h"

namespace mv::requests {

namespace {

constexpr const char* kSender = "TNCIOpenInPlaceDetailController";
constexpr const char* kCodeOfRecord = "КодЗаписи";
constexpr int32_t kReferenceType = 13;
constexpr int32_t kEnumerationType = 8;
constexpr int32_t kHeaderLinkAggregation = 3;
// Header chains and chains of key references are short; a longer one is a loop in the metadata.
constexpr int kMaxDepth = 32;

std::string Text(const Variant& value) { return value.IsNullOrEmpty() ? std::string() : value.AsString(); }

Variant Value(TStaticSet& data, const char* name) {
  TField* field = data.FindField(name);
  return field ? field->Value() : Variant::Null();
}

// Raises instead of returning null, so callers dereference the result without a check.
ComPtr<ILayersManager> ManagerOf(ILayer& layer) {
  ComPtr<ILayersManager> manager = QueryAs<ILayersManager>(layer.GetManager().Get());
  if (!manager) throw EBaseException(kSender, "Нет менеджера слоёв", "Perform");
  return manager;
}

// The description of a layer by alias; empty for an alias that names no layer.
ComPtr<ILayerDescription> DescriptionOf(ILayersManager& manager, const std::string& alias) {
  if (alias.empty()) return nullptr;
  try {
    ComPtr<ILayer> prototype = manager.GetPrototype(Variant(alias));
    return prototype ? prototype->GetDescription() : nullptr;
  } catch (const std::exception&) {
    // Any standard exception ends as an empty description: a reference key field then stands for
    // itself and a header gives no context, and the rest of the read goes on.
    return nullptr;
  }
}

// A key field copied out of the description's cursor, because the link searches that follow move
// that same cursor.
struct KeyField {
  int32_t order;
  int32_t id;
  int32_t type;
  std::string name;
  std::string referencedAlias;
};

// This layer's field that carries the referenced layer's key field `name` for the reference
// field `referenceID`.
std::string LinkingFieldName(ILayerFieldsDescription& fields, int32_t referenceID, const std::string& name) {
  for (fields.First(); !fields.Eof(); fields.Next())
    if (fields.Get_LinkedField() == referenceID && SameText(fields.Get_LinkedName(), name)) return fields.Get_FieldName();
  // The placeholder holds the place of the missing name, so the names after it still line up with
  // their values in the key text.
  return "[" + name + "_не_найдено]";
}

// Leaves the cursor on the match or at the end, so it must not be called inside a walk over the
// same `fields`.
bool AnyFieldLinksTo(ILayerFieldsDescription& fields, int32_t referenceID) {
  for (fields.First(); !fields.Eof(); fields.Next())
    if (fields.Get_LinkedField() == referenceID) return true;
  return false;
}

// Collects the fields with a positive key number, sorts them, then expands the references. With A
// as key 1 and a reference R as key 2 to a layer keyed by X and Y, the result is A followed by the
// fields here that link through R to X and to Y. At kMaxDepth a reference is no longer expanded,
// which ends a loop in the metadata.
std::vector<std::string> KeyFieldNames(ILayersManager& manager, ILayerDescription& description, int depth) {
  ComPtr<ILayerFieldsDescription> fields = description.Fields()->CloneFields();
  std::vector<KeyField> keyed;
  for (fields->First(); !fields->Eof(); fields->Next())
    if (fields->Get_NaturalKey() > 0)
      keyed.push_back({fields->Get_NaturalKey(), fields->Get_ID(), fields->Get_FieldType(), fields->Get_FieldName(),
                       fields->Get_ClsName()});
  // Fields with equal key numbers keep their order in the description.
  std::stable_sort(keyed.begin(), keyed.end(), [](const KeyField& a, const KeyField& b) { return a.order < b.order; });

  std::vector<std::string> names;
  for (const KeyField& key : keyed) {
    std::vector<std::string> referenced;
    if (key.type == kReferenceType && depth < kMaxDepth)
      if (ComPtr<ILayerDescription> target = DescriptionOf(manager, key.referencedAlias))
        referenced = KeyFieldNames(manager, *target, depth + 1);
    if (referenced.empty() || !AnyFieldLinksTo(*fields, key.id)) {
      names.push_back(key.name);
      continue;
    }
    for (const std::string& name : referenced) names.push_back(LinkingFieldName(*fields, key.id, name));
  }
  return names;
}

// The stored value of an enumeration item named in a key; the name itself when the enumeration
// has no such item or cannot be read.
std::string EnumerationValue(ILayersManager& manager, int32_t enumeration, const std::string& itemName) {
  try {
    std::unique_ptr<TStaticSet> items = manager.GetEnumStore().GetEnumValues(enumeration);
    if (items && items->Locate("Name", Variant(itemName))) return Text(items->FieldByName("Val").Value());
  } catch (const std::exception&) {
    // A key is still read without its enumeration.
  }
  return itemName;
}

// Request 15 of account 1234 reads "15(1234)"; without an account it reads "15()".
std::string RequestText(TStaticSet& row) {
  return Text(Value(row, kRequestNumber)) + "(" + Text(Value(row, kAccount)) + ")";
}

// Positions `rows` on the header record's own change row in the same request. A header at the
// top is stored without a header key of its own (null), or with an empty one.
bool LocateOwnRowOfHeader(TStaticSet& rows, const std::string& headerAlias, const std::string& ownKey,
                          const std::string& parentKey) {
  // Read before the first search, which may move the cursor: both attempts must look in the
  // request and account of the starting row.
  const Variant request = Value(rows, kRequestNumber);
  const Variant account = Value(rows, kAccount);
  auto locate = [&](const Variant& parent) {
    return rows.Locate("НатуральныйКлюч;Алиас;НатуральныйКлючЗаголовка;НомерЗаявки;FacialAccCls",
                       Variant::MakeArray({Variant(ownKey), Variant(headerAlias), parent, request, account}));
  };
  return locate(Variant(parentKey)) || (parentKey.empty() && locate(Variant::Null()));
}

using ContextPairs = std::vector<std::pair<std::string, std::string>>;

// The header context of the change row current in `rows` (all change rows of the alias): the
// values of the target layer's fields that link to its header record, read from the header key.
ContextPairs HeaderContextOf(ILayer& target, ILayersManager& manager, TStaticSet& rows, int depth) {
  const std::string headerAlias = Text(Value(rows, kHeaderAlias));
  const std::string headerKey = Text(Value(rows, kHeaderNaturalKey));
  if (depth > kMaxDepth) return {};
  // A row at the top has an empty header alias and so no description, which is how the climb
  // normally ends.
  ComPtr<ILayerDescription> header = DescriptionOf(manager, headerAlias);
  if (!header) return {};
  // Levels are separated by ";" with the nearest header last, and the values inside one level by
  // commas. "A;B;7,x" gives the own key "7,x" and the parent key "A;B"; without a ";" the whole
  // text is the own key.
  const size_t cut = headerKey.rfind(';');
  const std::string ownKey = cut == std::string::npos ? headerKey : headerKey.substr(cut + 1);
  const std::string parentKey = cut == std::string::npos ? std::string() : headerKey.substr(0, cut);
  const std::vector<std::string> keyNames = NaturalKeyFieldNames(manager, *header);
  TNameList values;
  values.SetCommaText(ownKey);
  const std::string request = RequestText(rows);
  const std::string code = Text(Value(rows, kCodeOfRecord));

  const TBookmark here = rows.GetBookmark();
  if (!LocateOwnRowOfHeader(rows, headerAlias, ownKey, parentKey)) {
    rows.GotoBookmark(here);
    ShowWarning("В истории НСИ не найдено записи заголовка по слою " + headerAlias + "!\r\nЗаявка НСИ: " + request +
                    "\r\nКод записи: " + code + "\r\nНК заголовка " + headerKey,
                kSender);
    // A marker, not a field: HeaderContextFilter turns the name "1" into a condition that is never
    // true. An empty list here would mean no restriction at all.
    return {{"1", "2"}};
  }
  // `rows` now stands on the header's own change row, so the recursion reads the header one level
  // up, still for the fields of `target`. The bookmark is restored afterwards because the caller
  // relies on an unmoved cursor.
  const ContextPairs upper = HeaderContextOf(target, manager, rows, depth + 1);
  rows.GotoBookmark(here);

  ComPtr<ILayerFieldsDescription> fields = target.GetDescription()->Fields()->CloneFields();
  int32_t linkID = 0;
  // The last field with this aggregation type wins. Without one there are no pairs, and the filter
  // stays empty.
  for (fields->First(); !fields->Eof(); fields->Next())
    if (fields->Get_AggregationType() == kHeaderLinkAggregation) linkID = fields->Get_ID();
  ContextPairs pairs;
  if (linkID == 0) return pairs;
  for (fields->First(); !fields->Eof(); fields->Next()) {
    if (fields->Get_LinkedField() != linkID) continue;
    const int32_t role = fields->Get_FieldRole();
    if (role != 1 && role != 2) continue;
    const std::string linked = fields->Get_LinkedName();
    const std::string name = fields->Get_FieldName();
    // Reads the name captured above but the type and enumeration from the cursor, so it must run
    // before the walk moves on.
    auto add = [&](const std::string& value) {
      pairs.emplace_back(name, fields->Get_FieldType() == kEnumerationType
                                   ? EnumerationValue(manager, fields->Get_EnumRef(), value)
                                   : value);
    };
    const auto at = std::find(keyNames.begin(), keyNames.end(), linked);
    // The linked field is not part of the header's own key, so its value can only come from the
    // pairs of the level above.
    if (at == keyNames.end()) {
      for (const auto& [upperName, value] : upper)
        if (upperName == linked) add(value);
      continue;
    }
    const int position = static_cast<int>(at - keyNames.begin());
    // With three key fields and the single value "7", position 0 takes "7", position 1 is taken as
    // an empty trailing value with a warning, and position 2 raises, since the key no longer
    // matches the fields.
    if (position < values.Count()) {
      add(values.At(position));
    } else if (position == values.Count()) {
      ShowWarning("Пустой натуральный ключ заголовка в записи истории НСИ по слою " + headerAlias +
                      "!\r\nЗаявка НСИ: " + request + "\r\nКод записи: " + code +
                      "\r\nРекомендуется задать обязательность для поля " + linked,
                  kSender);
      add("");
    } else {
      throw EBaseException(kSender,
                           "Ошибка при восстановлении контекста в слое " + headerAlias + "\r\nЗаявка НСИ: " + request +
                               "\r\nКод записи: " + code + "\r\nВозможно, в слое менялся натуральный ключ",
                           "Perform");
    }
  }
  return pairs;
}

// Switches the named events of a layer off for a scope.
class TEventsOff {
 public:
  TEventsOff(ILayer& layer, const char* events) : layer_(layer), events_(events) { layer_.DisableEvents(events_); }
  // Runs on an exception too, so a failed reopening does not leave the layer's events off.
  ~TEventsOff() { layer_.EnableEvents(events_); }
  TEventsOff(const TEventsOff&) = delete;
  TEventsOff& operator=(const TEventsOff&) = delete;

 private:
  // Neither the layer nor the text is owned; both must outlive the scope.
  ILayer& layer_;
  const char* events_;
};

constexpr const char* kRestrictionPrefix = "$Layer.";

}  // namespace

std::vector<std::string> NaturalKeyFieldNames(ILayersManager& manager, ILayerDescription& description) {
  return KeyFieldNames(manager, description, 0);
}

std::string HeaderContextFilter(ILayer& target, TStaticSet& changes, ComPtr<ILayer>& allChanges) {
  // The loaded rows stay in the caller's pointer and later calls reuse them, so one pointer must
  // serve one alias only.
  if (!allChanges) {
    ComPtr<ILayer> none;
    LoadLayerRequestChanges(target.GetDescription()->Get_Alias(), nullptr, kChangeRows, none, allChanges);
  }
  TStaticSet& rows = *allChanges->GetData();
  // A row that is not among the loaded changes gives an empty filter, the same result as a row
  // without a header.
  if (!rows.Locate(kID, Value(changes, kID))) return {};
  const ContextPairs pairs = HeaderContextOf(target, *ManagerOf(target), rows, 0);
  std::string filter;
  for (const auto& [name, value] : pairs) {
    if (!filter.empty()) filter += " AND ";
    // Field names come from the layer's own description; values are quoted as text literals.
    filter += name == "1" ? "(1=2)" : "(" + name + "=" + QuoteExprString(value) + ")";
  }
  return filter;
}

void FollowStoredHeaderRecord(ILayer& history) {
  ComPtr<ILayer> header = history.GetCaption();
  if (!header) return;
  ComPtr<IVariables> headerContext = header->GetContextParams();
  ComPtr<ILayer> storedCopy =
      headerContext->Has(kHistoryStoredCopyVar) ? headerContext->Get(kHistoryStoredCopyVar).AsInterface<ILayer>() : nullptr;
  TStaticSet& headerData = *header->GetData();
  if (!storedCopy || !headerData.Active() || headerData.IsEmpty()) return;
  TStaticSet& stored = *storedCopy->GetData();
  TPositionGuard storedPosition(stored);
  if (!stored.Locate(kID, Value(headerData, kID))) return;

  ComPtr<IVariables> context = history.GetContextParams();
  // The replacements go into a copy, so the detail's own context is untouched until the reopening.
  ComPtr<IVariables> working = CoVariables::Create();
  working->Assign(context.Get());
  bool changed = false;
  // Only names already present are set again, so the indexes stay valid during the walk.
  for (int32_t i = working->Count() - 1; i >= 0; --i) {
    const std::string name = working->NameAt(i);
    if (!name.starts_with(kRestrictionPrefix)) continue;
    const std::string fieldName = name.substr(std::string_view(kRestrictionPrefix).size());
    TField* edited = headerData.FindField(fieldName);
    TField* kept = stored.FindField(fieldName);
    // Values are compared as text. If the header shows 20 and its stored copy holds 10, the
    // restriction becomes 10, whatever it held before.
    if (!edited || !kept || edited->AsString() == kept->AsString()) continue;
    working->Set(name, kept->Value());
    changed = true;
  }
  // Without a difference the detail keeps the rows it has loaded.
  if (!changed) return;
  // The detail keeps the stored values in its context: its calculation keeps only the rows its
  // restrictions select, so the header's shown values there would empty it again.
  TEventsOff eventsOff(history, "ПослеОткрытияДанныхСлоя,ДобавлениеПараметровВКонтектСлоя");
  history.Open(working.Get(), false);
  history.CalculateSimple();
}

}  // namespace mv::requests
