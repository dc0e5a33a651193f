/*
 * Answers report codes from two places: a code with the layer prefix is looked up in a layer
 * opened here, while other codes go to the wrapped object. Selecting comes first: Select keeps the
 * text in layerCode_ and points current_ at the opened layer's info, and Dereference reads both to
 * choose its path. ParseLayerCode splits the text, LayerVariables gathers the context,
 * BuildCodeInfo opens the layer and settles how keys match, and DereferenceInLayer searches
 * accordingly. The infos belong to cache_ and current_ only borrows one, so clearing the cache
 * must also reset current_.
 */
#include "com/uUniReportDereferences.h"

#include <fmt/format.h>

#include "engine/components/uProjectUtils.h"
#include "engine/components/uVariablesUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uLayersEntityManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {
constexpr std::string_view kLayerCodePrefix = "Слои";
constexpr const char* kClassName = "TUniReportDereferences";
constexpr std::string_view kNullParameter = "<!--NULL-->";
constexpr const char* kShowDataVariable = "$Debug.ShowData";
constexpr const char* kShowObjectController = "Платформа.Интерфейсы.ПоказатьСвойстваОбъекта";
// Counted in bytes: Cyrillic takes two bytes a letter in UTF-8, so about 100 letters fit.
constexpr size_t kLoggedCodeLength = 200;
constexpr int kKeyFieldRole = 1;

// "A,B" -> {"A", "B"}; none when a name is empty.
std::optional<std::vector<std::string>> KeyFieldNames(std::string_view text) {
  std::vector<std::string> names;
  for (size_t start = 0;;) {
    size_t comma = text.find(',', start);
    std::string name = Trim(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    // "A,,B", "A," and an empty text all end here, so a returned list holds at least one name and
    // no blank ones.
    if (name.empty()) return std::nullopt;
    names.push_back(std::move(name));
    if (comma == std::string_view::npos) return names;
    start = comma + 1;
  }
}

// {"A", "B"} gives "A;B". An empty list gives an empty text, which BuildCodeInfo takes to mean
// that the code names no key fields.
std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ";") + name;
  return joined;
}

// The beginning of a code for the log: a code may be any text a template holds.
std::string LoggedCode(const std::string& code) {
  if (code.size() <= kLoggedCodeLength) return code;
  size_t cut = kLoggedCodeLength;
  while (cut > 0 && (static_cast<unsigned char>(code[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
  return code.substr(0, cut) + "…";
}

// The items become string values whatever the type of the key fields.
std::vector<Variant> CommaTextValues(const Variant& key) {
  std::vector<Variant> values;
  for (std::string& item : ReadCommaList(key.AsString())) values.emplace_back(std::move(item));
  return values;
}

// The key fields of the layer (FieldRole 1) in field order.
std::vector<std::string> LayerKeyFields(ILayer& layer) {
  std::vector<std::string> names;
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next())
    if (fields->Get_FieldRole() == kKeyFieldRole) names.push_back(fields->Get_FieldName());
  return names;
}

// A failure of the controller leaves BuildCodeInfo as an exception, so FindOrBuild then answers
// the code as not found.
void ShowLayer(ILayer& layer) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Объект", Variant(ComPtr<IUnknown>(&layer)));
  CreateController(kShowObjectController)->Execute(params.Get());
}
}  // namespace

// Tests the prefix alone: "Слоистый" passes too, then fails in ParseLayerCode and never reaches
// the wrapped object.
bool IsLayerCode(std::string_view code) { return code.starts_with(kLayerCodePrefix); }

// "Слои[A@K,L].F[p=1]" gives the alias "A", the key fields "K" and "L", the result field "F" and
// the parameters "p=1".
std::optional<TLayerCode> ParseLayerCode(std::string_view code) {
  if (!IsLayerCode(code)) return std::nullopt;
  std::string_view rest = code.substr(kLayerCodePrefix.size());
  // The first "]" ends the layer part, so neither an alias nor a key field name can contain one.
  const size_t close = rest.find(']');
  if (!rest.starts_with('[') || close == std::string_view::npos) return std::nullopt;
  const std::string_view layerPart = rest.substr(1, close - 1);
  rest.remove_prefix(close + 1);
  if (!rest.starts_with('.')) return std::nullopt;
  rest.remove_prefix(1);

  TLayerCode parts;
  const size_t open = rest.find('[');
  parts.resultField = Trim(rest.substr(0, open));
  if (open != std::string_view::npos) {
    // The parameters must run to the last character, so a value may itself hold "]", but text
    // after the closing bracket refuses the code. In "F[p=1]" the bracket opens at 1 and the size
    // is 6, so 6 - 1 - 2 = 3 characters are taken.
    if (!rest.ends_with(']') || rest.size() - open < 2) return std::nullopt;
    parts.parameters = std::string(rest.substr(open + 1, rest.size() - open - 2));
  }
  const size_t at = layerPart.find('@');
  parts.alias = Trim(layerPart.substr(0, at));
  if (at != std::string_view::npos) {
    // An "@" with nothing after it refuses the code; it does not fall back to the layer's own key
    // fields.
    auto keyFields = KeyFieldNames(layerPart.substr(at + 1));
    if (!keyFields) return std::nullopt;
    parts.keyFields = std::move(*keyFields);
  }
  if (parts.alias.empty() || parts.resultField.empty()) return std::nullopt;
  return parts;
}

// What a lookup needs from one opened layer. The entity list also leads back to the layer and its
// data when the result is read.
struct TUniReportDereferences::TCodeInfo {
  ComPtr<ILayerEntityListEx> layer;
  std::string resultField;
  std::string keyFields;  // ";"-separated; empty: the key is looked up on the data's index
  // Filled only when keyFields is empty. Above 1, the key is split as comma text; otherwise it is
  // passed whole.
  size_t indexFieldCount = 0;
};

TUniReportDereferences::TUniReportDereferences(ComPtr<ILayersManager> manager, ComPtr<IReportDereferences> wrapped,
                                               ComPtr<IVariables> variablesSource)
    : manager_(std::move(manager)), wrapped_(std::move(wrapped)), variablesSource_(std::move(variablesSource)) {
  // Tests the members, because the arguments have already been moved from. The entity manager is
  // made afterwards, since it needs a manager to refer to.
  if (!manager_ || !wrapped_)
    throw EIllegalArgumentException(kClassName, "Не заданы менеджер слоев или объект разыменования отчетов");
  entityManager_ = MakeCom<TLayersEntityManagerImpl>(*manager_, nullptr);
}

// A layer code is returned as selected even when it did not parse or its layer did not open.
HRESULT TUniReportDereferences::Get_Code(Variant& code) {
  code = Variant();
  if (!layerCode_) return wrapped_->Get_Code(code);
  code = Variant(*layerCode_);
  return S_OK;
}

// Drops the found flag: a code that is not found is no failure here and shows up only when a layer
// code is dereferenced.
HRESULT TUniReportDereferences::Set_Code(const Variant& code) {
  return ComBoundary([&] { Select(code); });
}

HRESULT TUniReportDereferences::SelectCode(const Variant& code, bool& found) {
  found = false;
  return ComBoundary([&] { found = Select(code); });
}

HRESULT TUniReportDereferences::Dereference(const Variant& key, Variant& value) {
  value = Variant();
  // Tests layerCode_ rather than current_, so a layer code that failed to open raises its own
  // error instead of being answered by the wrapped object under an earlier code.
  if (!layerCode_) return wrapped_->Dereference(key, value);
  return ComBoundary([&] { value = DereferenceInLayer(key); });
}

// The clone starts with no layer code selected and an empty cache, but it shares the wrapped
// object, so ordinary codes selected through either go to the same place.
HRESULT TUniReportDereferences::Clone(ComPtr<IReportDereferences>& clone) {
  return ComBoundary([&] { clone = MakeCom<TUniReportDereferences>(manager_, wrapped_, variablesSource_); });
}

HRESULT TUniReportDereferences::ClearCache() {
  // current_ points into the cache and must go with it. layerCode_ stays, so a layer code has to
  // be selected again before the next Dereference.
  current_ = nullptr;
  cache_.clear();
  return S_OK;
}

const TDispatchTable<TUniReportDereferences>& TUniReportDereferences::DispatchMembers() {
  // Built on the first call and shared by all instances. The handlers turn failed HRESULTs back
  // into exceptions through CheckHResult.
  static const auto table =
      TDispatchTable<TUniReportDereferences>()
          .Property(
              "Code", 0,
              [](TUniReportDereferences& self, std::span<Variant>) {
                Variant code;
                CheckHResult(self.Get_Code(code));
                return code;
              },
              [](TUniReportDereferences& self, std::span<Variant>, const Variant& code) { CheckHResult(self.Set_Code(code)); })
          .Method("SelectCode", 1, 1,
                  [](TUniReportDereferences& self, std::span<Variant> args) {
                    bool found = false;
                    CheckHResult(self.SelectCode(args[0], found));
                    return Variant(found);
                  })
          .Method("Dereference", 1, 1,
                  [](TUniReportDereferences& self, std::span<Variant> args) {
                    Variant value;
                    CheckHResult(self.Dereference(args[0], value));
                    return value;
                  })
          .Method("Clone", 0, 0,
                  [](TUniReportDereferences& self, std::span<Variant>) {
                    ComPtr<IReportDereferences> clone;
                    CheckHResult(self.Clone(clone));
                    return Variant(clone);
                  })
          .Method("ClearCache", 0, 0, [](TUniReportDereferences& self, std::span<Variant>) {
            CheckHResult(self.ClearCache());
            return Variant();
          });
  return table;
}

bool TUniReportDereferences::Select(const Variant& code) {
  const std::string text = code.AsString();
  // Cleared before anything can throw, so a failed selection never leaves the previous layer in
  // use.
  current_ = nullptr;
  if (!IsLayerCode(text)) {
    layerCode_.reset();
    bool found = false;
    CheckHResult(wrapped_->SelectCode(code, found));
    return found;
  }
  // Recorded before the layer is opened, so that Dereference still knows a layer code is selected
  // if opening fails.
  layerCode_ = text;
  current_ = FindOrBuild(text);
  return current_ != nullptr;
}

// Only successes are cached, so a code that failed is tried again at its next selection. The key
// is the exact text: codes differing by a space open their layers separately.
TUniReportDereferences::TCodeInfo* TUniReportDereferences::FindOrBuild(const std::string& code) {
  if (auto cached = cache_.find(code); cached != cache_.end()) return cached->second.get();
  std::optional<TLayerCode> parts = ParseLayerCode(code);
  if (!parts) {
    Log::Format(LogLevel::Warning, kClassName, "Код отчета \"{}\" не разобран", LoggedCode(code));
    return nullptr;
  }
  try {
    std::unique_ptr<TCodeInfo> info = BuildCodeInfo(*parts);
    // The map holds the info by unique_ptr, so the returned pointer stays valid while further
    // codes are added.
    return cache_.emplace(code, std::move(info)).first->second.get();
  } catch (const std::exception& e) {
    Log::Format(LogLevel::Warning, kClassName, "Слой кода отчета \"{}\" не открыт: {}", LoggedCode(code), e.what());
    return nullptr;
  }
}

std::unique_ptr<TUniReportDereferences::TCodeInfo> TUniReportDereferences::BuildCodeInfo(const TLayerCode& parts) {
  ComPtr<IVariables> variables = LayerVariables(parts);
  ComPtr<ILayer> layer = entityManager_->GetLayer(parts.alias, variables.Get());
  // The layer is shown only for a code with parameters; the switch itself may come from them or
  // from the source variables.
  if (!parts.parameters.empty() && variables->Get(kShowDataVariable).AsBoolOr(false)) ShowLayer(*layer);

  auto info = std::make_unique<TCodeInfo>();
  info->layer = QueryAs<ILayerEntityListEx>(layer->GetEntityList());
  if (!info->layer) throw EBaseException(kClassName, "Слой " + parts.alias + " не дает списка записей");
  TStaticSet& data = *layer->GetData();
  // Keeps the name as the data's field gives it, not as the code spells it.
  info->resultField = data.FieldByName(parts.resultField).FieldName();
  for (const std::string& keyField : parts.keyFields) data.FieldByName(keyField);  // raises for a field the layer lacks
  info->keyFields = JoinNames(parts.keyFields);
  // Without named key fields the data is indexed by the layer's own, which FindByKey later
  // searches. Key fields A and B give the index "A;B" and a count of 2.
  if (info->keyFields.empty()) {
    const std::vector<std::string> index = LayerKeyFields(*layer);
    data.SetIndexFieldNames(JoinNames(index));
    info->indexFieldCount = index.size();
  }
  return info;
}

// The variables of the source completed by the code's parameters.
ComPtr<IVariables> TUniReportDereferences::LayerVariables(const TLayerCode& parts) {
  // Parameters are set on a new collection, so one code's values do not build up in the source for
  // the next.
  ComPtr<IVariables> variables = CoVariables::Create();
  if (variablesSource_) variables->Assign(variablesSource_.Get());
  ComPtr<ILayer> expander;  // made on the first value that needs the layer's constants
  for (const std::string& item : ReadCommaList(parts.parameters)) {
    const std::string name = ExtractPairName(item);
    if (name.empty()) continue;
    std::string value = ExtractPairValue(item, false);
    // Must come before the test for "<" and ">", since the marker holds both and would otherwise
    // be expanded as text.
    if (value == kNullParameter) {
      variables->Remove(name);
      continue;
    }
    if (value.find('<') != std::string::npos && value.find('>') != std::string::npos) {
      if (!expander) {
        expander = manager_->CreateLayer(Variant(parts.alias));
        expander->GetContextParams()->Assign(variables.Get());
      }
      value = expander->ReplaceConstsInText(value);
    }
    variables->Set(name, Variant(value));
  }
  return variables;
}

Variant TUniReportDereferences::DereferenceInLayer(const Variant& key) {
  // Reached when the selected code did not parse, its layer did not open, or the cache was cleared
  // after the selection.
  if (!current_) throw EBaseException(kClassName, "TUniReportDereferences.SelfDereference: fCurrentCodeInfo = nil");
  ILayerEntityListEx& layer = *current_->layer;
  ComPtr<IUnknown> entity;
  bool found = false;
  // With named fields "A;B", the key "5,7" is searched as the values "5" and "7". With at most one
  // index field the key goes in unsplit, keeping its type and any commas.
  if (!current_->keyFields.empty())
    found = layer.FindByKeyFields(current_->keyFields, Variant::MakeArray(CommaTextValues(key)), IEntity::IID, entity);
  else if (current_->indexFieldCount > 1)
    found = layer.FindByKey(CommaTextValues(key), IEntity::IID, entity);
  else
    found = layer.FindByKey({key}, IEntity::IID, entity);
  // The value is read from the data's current record, not from the entity, so it relies on the
  // search having moved the data there. A key that is not found gives an empty value, not an
  // error.
  return found ? layer.GetLayer()->GetData()->FieldByName(current_->resultField).Value() : Variant();
}

ComPtr<IReportDereferences> GetReportDereferences(ComPtr<ILayersManager> manager, ILayer* layer) {
  ComPtr<ILayersManagerProject> bound = QueryAs<ILayersManagerProject>(manager);
  ComPtr<IReportDereferences> own = QueryAs<IReportDereferences>(bound ? bound->GetProject() : nullptr);
  if (!own) throw EBaseException(kClassName, "TLayersMan.Get_Derefernce: Не могу получить Pather");
  // The layer's handlers of "ПередачаПараметров" choose what of its context the codes see.
  ComPtr<IVariables> variables;
  // Without a layer the collection stays nil, and LayerVariables then starts from the code's
  // parameters alone.
  if (layer)
    variables = CreateContextForLayer(QueryAs<IObject>(layer).Get(), layer->GetContextParams().Get(),
                                      QueryAs<IConnectionPoints>(layer).Get());
  return MakeCom<TUniReportDereferences>(std::move(manager), std::move(own), std::move(variables));
}

}  // namespace mv
