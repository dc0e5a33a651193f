#include "controllers/uFilterByDetail.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "controllers/uControllerParams.h"
#include "controllers/uDetailFieldFilterText.h"
#include "engine/components/uVariablesUtils.h"
#include "engine/fields/uLayerFieldTypeCodes.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uDetailRefFieldInfoItf.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uHashSet.h"

namespace mv {

namespace {

constexpr const char* kSender = "TSetLayerFilterByDetail";
constexpr const char* kFilterSign = "FilterSign";
constexpr const char* kRoot = "$Filter";
constexpr const char* kOperationSuffix = ".Ограничение";
constexpr const char* kLayersCacheName = "КэшСлоев";
constexpr const char* kMappingCacheName = "КэшМаппинга";
// Parameter passing of the context of a detail (or of the filter by detail).
constexpr int32_t kDetailContextVariant = 5;
constexpr int kMaxDetailDepth = 64;
constexpr int kExtraTextSize = 1000;

[[noreturn]] void Fail(const std::string& message) {
  throw EBaseException(kSender, std::string(kSender) + ": " + message, "Perform");
}

std::string AliasOf(ILayer& layer) { return layer.GetDescription()->Get_Alias(); }

// One condition text of a detail path ("" for the master itself), children before parents.
struct TFilterEntry {
  std::string path;
  std::string filter;
};

// How the master's keys reach the rows of one detail level.
struct TLevelKeys {
  std::vector<std::string> detailKeys;  // per master key field, the detail field that holds it
  std::vector<std::string> extraFields;  // parent key fields the detail gets as fields of its own
  std::string mergeRule;
};

// The detail layers and key mappings of a call: its own, or kept in the caller's object cache
// under names made of the master's alias and the path.
class TDetailCache {
 public:
  TDetailCache(IObjectCache* kept, const std::string& masterAlias) : kept_(kept), alias_(masterAlias) {
    if (kept_) {
      layers_ = kept_->Get(kLayersCacheName).IsUnknown() ? kept_->Get(kLayersCacheName).AsInterface<IParamValues>()
                                                          : ComPtr<IParamValues>();
      mappings_ = kept_->Get(kMappingCacheName).IsUnknown() ? kept_->Get(kMappingCacheName).AsInterface<IVariables>()
                                                             : ComPtr<IVariables>();
    }
    if (!layers_) layers_ = MakeCom<TParamValues>();
    if (!mappings_) mappings_ = CoVariables::Create();
  }
  ComPtr<ILayer> Layer(const std::string& path) {
    const Variant held = layers_->Get_Value(Key(path));
    return held.IsUnknown() ? held.AsInterface<ILayer>() : ComPtr<ILayer>();
  }
  void PutLayer(const std::string& path, ComPtr<ILayer> layer) { layers_->Set_Value(Key(path), Variant(layer)); }
  void PutMapping(const std::string& path, const std::string& pairs) {
    if (!mappings_->Has(Key(path))) mappings_->Set(Key(path), Variant(pairs));
  }
  // Leaves the caches in the caller's object cache when it holds none yet.
  void Keep() {
    if (!kept_) return;
    if (!kept_->Contains(kLayersCacheName)) kept_->Put(kLayersCacheName, Variant(layers_), false);
    if (!kept_->Contains(kMappingCacheName)) kept_->Put(kMappingCacheName, Variant(mappings_), false);
  }

 private:
  std::string Key(const std::string& path) const { return kept_ ? alias_ + "|" + path : path; }

  IObjectCache* kept_;
  std::string alias_;
  ComPtr<IParamValues> layers_;
  ComPtr<IVariables> mappings_;
};

// A row's key values as one text, written over `key` (one buffer for every row of a pass): each
// value's text, null told apart from an empty text.
void KeyOf(const std::vector<TSector>& sectors, RecBuf row, std::string& key) {
  key.clear();
  for (const TSector& sector : sectors) {
    const Column& column = sector.GetColumn();
    if (column.IsNull(row)) {
      key += '\x01';
    } else {
      key += '\x02';
      if (column.Kind() == StorageKind::Text) key += column.Text(row);
      else key += column.GetString(row);
    }
    key += '\x1f';
  }
}

// The key texts of the rows of a filtered detail, for lookups by the masters' keys. Most masters
// have no row left in the detail: their keys' hashes, missing from the hash set, tell them without
// a lookup of the text.
class TKeySet {
 public:
  // At most `most` keys are inserted.
  explicit TKeySet(size_t most) : hashes_(most) {}
  void Insert(const std::string& key) {
    if (texts_.insert(key).second) hashes_.Add(std::hash<std::string>()(key));
  }
  bool Contains(const std::string& key) const {
    return hashes_.Holds(std::hash<std::string>()(key)) && texts_.contains(key);
  }

 private:
  std::unordered_set<std::string> texts_;
  THashSet hashes_;
};

std::vector<TSector> SectorsOf(TStaticSet& data, const std::vector<std::string>& names) {
  std::vector<TSector> sectors;
  for (const std::string& name : names) sectors.push_back(data.FieldByName(name).Sector());
  return sectors;
}

// The field type of an extra key field of a detail, after the parent's field.
FieldType ExtraFieldType(const TField& parentField, const std::string& detailAlias) {
  switch (parentField.DataType()) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
      return FieldType::String;
    case FieldType::Integer:
      return FieldType::Integer;
    case FieldType::Float:
      return FieldType::Float;
    case FieldType::Date:
    case FieldType::DateTime:
      return FieldType::DateTime;
    default:
      Fail("Ошибка получения детализации \"" + detailAlias + "\": невозможно создать поле \"" +
           parentField.FieldName() + "\" - некорректный тип!");
  }
}

// One call of the filter: the master, its caches and what this call loaded.
class TDetailFilter {
 public:
  TDetailFilter(ILayer& master, TDetailCache& cache) : master_(master), cache_(cache) {
    for (const std::string& name : SplitText(master.GetDescription()->GetNaturalKeyList(false), ','))
      if (std::string key = Trim(name); !key.empty()) masterKeys_.push_back(key);
  }

  std::vector<TFilterEntry> BuildList(IVariables& conditions) {
    std::vector<TFilterEntry> list;
    Collect(kRoot, "", conditions, master_, 0, list);
    return list;
  }

  void Apply(const std::vector<TFilterEntry>& list) {
    TStaticSet& masterData = *master_.GetData();
    for (const TFilterEntry& entry : list) {
      TStaticSet& data = entry.path.empty() ? masterData : DetailData(entry.path);
      data.SetFilter(entry.filter);
      data.SetFiltered(true);
      if (!entry.path.empty()) MatchMasters(entry.path, data);
    }
    if (list.empty()) return;
    const std::string own = masterData.Filter();
    masterData.SetFilter(own.empty() ? std::string(kFilterSign) + "=1" : "(" + own + ") and (" + kFilterSign + "=1)");
    masterData.SetFiltered(true);
    masterData.ClearHide();
    masterData.SetFilter("");
    masterData.SetFiltered(false);
  }

 private:
  // Adds the entries of `prefix` (its detail paths first) for the conditions of `layer`.
  void Collect(const std::string& prefix, const std::string& path, IVariables& conditions, ILayer& layer, int depth,
               std::vector<TFilterEntry>& list) {
    if (depth > kMaxDetailDepth)
      Fail("Ошибка фильтрации по полям детали: детализации вложены глубже " + std::to_string(kMaxDetailDepth) +
           " уровней");
    std::string text;
    const std::string head = prefix + ".";
    for (int32_t i = 0; i < conditions.Count(); ++i) {
      const std::string name = conditions.NameAt(i);
      if (name.size() <= head.size() || !SameText(name.substr(0, head.size()), head)) continue;
      const std::string rest = name.substr(head.size());
      const size_t dot = rest.find('.');
      if (dot != std::string::npos && SameText(rest.substr(dot, std::string(kOperationSuffix).size()), kOperationSuffix))
        continue;
      const std::string field = rest.substr(0, dot);
      const Variant value = conditions.ValueAt(i);
      if (value.IsUnknown()) {
        ComPtr<IVariables> nested = value.AsInterface<IVariables>();
        if (!nested) Fail("Ошибка фильтрации по полям детали: значение поля \"" + field + "\" не является набором условий");
        const std::string detailPath = path.empty() ? field : path + "." + field;
        ComPtr<ILayer> detail = DetailOf(layer, field, detailPath);
        Collect(head + field, detailPath, *nested, *detail, depth + 1, list);
        continue;
      }
      const std::string condition = FieldCondition(layer, field, value, conditions, name);
      text = text.empty() ? condition : "(" + text + ") and (" + condition + ")";
    }
    if (!text.empty()) list.push_back({path, text});
  }

  static std::string FieldCondition(ILayer& layer, const std::string& field, const Variant& value,
                                    IVariables& conditions, const std::string& name) {
    ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields()->CloneFields();
    if (!fields->Find(field) || !layer.GetData()->FindField(field))
      Fail("Ошибка фильтрации по полям детали: поле \"" + field + "\" в детализации не найдено");
    const std::string operationName = name + kOperationSuffix;
    const std::string operation = conditions.Has(operationName) ? conditions.Get(operationName).AsString() : "";
    return DetailFieldFilterText(layer.GetData()->FieldByName(field).FieldName(), value, operation,
                                 fields->Get_FieldType(), fields->Get_Mask());
  }

  // The detail layer of `field` of `parent` for `path`: the one kept, else a new one (not read).
  ComPtr<ILayer> DetailOf(ILayer& parent, const std::string& field, const std::string& path) {
    if (ComPtr<ILayer> kept = cache_.Layer(path)) return kept;
    const std::string alias = AliasOf(parent);
    ComPtr<ILayerFieldsDescription> fields = parent.GetDescription()->Fields()->CloneFields();
    if (!fields->Find(field))
      Fail("Ошибка фильтрации по полям детали: в слое \"" + alias + "\" не найдено поле детализации \"" + field + "\"");
    if (fields->Get_FieldType() == LayerFieldType::DynamicDetail)
      Fail("Фильтрация по полям динамической детализации не поддерживается: имя детализации " + field + " , слой " +
           alias);
    if (fields->Get_FieldType() != LayerFieldType::Detail)
      Fail("Ошибка фильтрации по полям детали: поле \"" + field + "\" слоя \"" + alias + "\" не является детализацией");
    auto params = MakeCom<TParamValues>();
    params->Set_AsInteger("Опции", master_.GetLayerOptions());
    params->Set_Value("МенеджерДанных", Variant(master_.GetEntityManager()));
    ComPtr<ILayer> detail;
    try {
      detail = CreateObjectAs<ILayer>(fields->Get_ClsNameRaw(), params.Get());
    } catch (const std::exception&) {
      detail.Reset();
    }
    if (!detail) Fail("Не удалось создать детализацию " + field + " слоя " + alias);
    cache_.PutLayer(path, detail);
    return detail;
  }

  // The rows of the detail at `path`, read for every master and carrying the masters' keys.
  TStaticSet& DetailData(const std::string& path) {
    ILayer* parent = &master_;
    std::vector<std::string> parentKeys = masterKeys_;
    std::string sofar;
    for (const std::string& segment : SplitText(path, '.')) {
      sofar = sofar.empty() ? segment : sofar + "." + segment;
      ComPtr<ILayer> detail = DetailOf(*parent, segment, sofar);
      if (!loaded_.contains(sofar)) Load(*parent, segment, *detail, sofar, parentKeys);
      parentKeys = levels_.at(sofar).detailKeys;
      parent = detail.Get();
    }
    return *parent->GetData();
  }

  void Load(ILayer& parent, const std::string& segment, ILayer& detail, const std::string& path,
            const std::vector<std::string>& parentKeys) {
    TLevelKeys keys = LevelKeys(parent, segment, detail, parentKeys);
    TStaticSet& rows = *detail.GetData();
    if (!rows.Active()) {
      ComPtr<IVariables> context = CoVariables::Create();
      PassLayerParams(&parent, parent.GetContextParams().Get(), context.Get(), kDetailContextVariant,
                      parent.Get_ConnectionPoints().Get());
      detail.Open(context.Get(), false);
    }
    // Where every key is linked, the detail rows hold the keys already: the grouping would
    // only write each link field's own value back.
    if (!keys.extraFields.empty()) {
      AddExtraFields(*parent.GetData(), rows, keys.extraFields, AliasOf(detail));
      rows.GroupData(parent.GetData(), keys.mergeRule);
    }
    std::string mapping;
    for (size_t i = 0; i < masterKeys_.size(); ++i)
      mapping += (i ? "," : "") + masterKeys_[i] + "=" + keys.detailKeys[i];
    cache_.PutMapping(path, mapping);
    levels_[path] = std::move(keys);
    loaded_.insert(path);
  }

  // The detail fields that hold the parent's keys, and the grouping that carries them over.
  static TLevelKeys LevelKeys(ILayer& parent, const std::string& segment, ILayer& detail,
                              const std::vector<std::string>& parentKeys) {
    std::vector<std::pair<std::string, std::string>> links;  // detail field, parent field
    ComPtr<IList> list = parent.GetDetailLinkFields(segment);
    for (int32_t i = 0; i < list->Size(); ++i)
      if (auto link = list->Get(i).As<IDetailRefFieldInfo>(); link && !link->IsLiteral())
        links.emplace_back(link->DetailFieldName(), link->MasterField());
    TLevelKeys keys;
    for (const std::string& key : parentKeys) {
      auto linked = std::find_if(links.begin(), links.end(), [&](const auto& l) { return SameText(l.second, key); });
      if (linked != links.end()) {
        keys.detailKeys.push_back(linked->first);
      } else {
        keys.detailKeys.push_back(key);
        keys.extraFields.push_back(key);
      }
    }
    std::string linkFields, pairs, extras;
    for (const auto& [detailField, parentField] : links) {
      linkFields += (linkFields.empty() ? "" : ",") + detailField;
      pairs += ";" + detailField + "=" + parentField;
    }
    for (const std::string& extra : keys.extraFields) extras += ";" + extra + "=" + extra;
    keys.mergeRule = "default=false;insert=false;keys=" + linkFields + pairs + extras;
    return keys;
  }

  // The parent's key fields the detail lacks become read-only fields of its own, emptied so that
  // a detail kept from an earlier call holds the current masters' keys only.
  static void AddExtraFields(TStaticSet& parent, TStaticSet& rows, const std::vector<std::string>& names,
                             const std::string& detailAlias) {
    for (const std::string& name : names) {
      TField* field = rows.FindField(name);
      if (!field) {
        const TField& source = parent.FieldByName(name);
        const FieldType type = ExtraFieldType(source, detailAlias);
        field = &rows.AddField(name, type, type == FieldType::String ? kExtraTextSize : 0);
        field->SetReadOnly(true);
      }
      const TSector sector = field->Sector();
      for (RecBuf row : rows.RecordBuffers()) sector.SetVariant(row, Variant::Null());
    }
  }

  // Clears "FilterSign" of every master without a row in the filtered detail data.
  void MatchMasters(const std::string& path, TStaticSet& detail) {
    const std::vector<RecBuf>& detailRows = detail.ViewRecords();
    TKeySet present(detailRows.size());
    std::string key;
    const std::vector<TSector> detailSectors = SectorsOf(detail, levels_.at(path).detailKeys);
    for (RecBuf row : detailRows) {
      KeyOf(detailSectors, row, key);
      present.Insert(key);
    }
    TStaticSet& masterData = *master_.GetData();
    const std::vector<TSector> masterSectors = SectorsOf(masterData, masterKeys_);
    const TSector sign = masterData.FieldByName(kFilterSign).Sector();
    masterData.BeginUpdate();
    try {
      // Sector writes leave the view as it is, so it is walked in place.
      for (RecBuf row : masterData.ViewRecords()) {
        KeyOf(masterSectors, row, key);
        if (!present.Contains(key)) sign.SetInteger(row, 0);
      }
    } catch (...) {
      masterData.EndUpdate();
      throw;
    }
    masterData.EndUpdate();
  }

  ILayer& master_;
  TDetailCache& cache_;
  std::vector<std::string> masterKeys_;
  std::set<std::string> loaded_;
  std::map<std::string, TLevelKeys> levels_;
};

}  // namespace

void TSetLayerFilterByDetail::Execute(IParamValues* params) {
  ComPtr<ILayer> master = RequiredLayerParam(ClassName(), params, "Слой");
  CheckRequiredParams(ClassName(), params, {"ПараметрыФильтрации"});
  const Variant conditionsValue = params->Get_Value("ПараметрыФильтрации");
  ComPtr<IVariables> conditions =
      conditionsValue.IsUnknown() ? conditionsValue.AsInterface<IVariables>() : ComPtr<IVariables>();
  TStaticSet& data = *master->GetData();
  const TField* sign = data.FindField(kFilterSign);
  if (!sign || !conditions) return;
  const TSector signs = sign->Sector();
  for (RecBuf row : data.RecordBuffers()) signs.SetInteger(row, 1);
  const Variant keptValue = params->HasValue("Кэш") ? params->Get_Value("Кэш") : Variant();
  ComPtr<IObjectCache> kept = keptValue.IsUnknown() ? keptValue.AsInterface<IObjectCache>() : ComPtr<IObjectCache>();
  TDetailCache cache(kept.Get(), AliasOf(*master));
  TDetailFilter filter(*master, cache);
  filter.Apply(filter.BuildList(*conditions));
  cache.Keep();
}

void TAddFieldFilterSign::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params, "Слой");
  TStaticSet& data = *layer->GetData();
  if (data.FindField(kFilterSign) || data.Active()) return;
  TField& field = data.AddField(kFilterSign, FieldType::Integer);
  field.SetReadOnly(true);
}

void RegisterFilterByDetailControllers() {
  auto registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.Слои.ФильтрПоПолямДетали", MakeCom<TSetLayerFilterByDetail>());
  registrator->RegisterInstance("Платформа.Слои.ДобавитьПолеПризнакФильтрации", MakeCom<TAddFieldFilterSign>());
}

}  // namespace mv
