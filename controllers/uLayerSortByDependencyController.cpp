/*
 * Orders layers by the links found in their field descriptions. Execute takes the aliases from a
 * parameter or a dataset, hands them to SortRun and writes the order back as text, as a working
 * set and, with a dataset, as marks on its rows. SortRun has two phases in a fixed order:
 * AddListed walks the links depth first and fills entries_, then Ordered numbers and sorts the
 * entries. The pointers Ordered returns lead into entries_, so the run must outlive them.
 */
#include "controllers/uLayerSortByDependencyController.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uLayerFieldTypeCodes.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uDataSetAdapter.h"

namespace mv {

namespace {

constexpr const char* kClassName = "TLayerSortByDependencyController";
constexpr const char* kOrderField = "Layers_DependencyOrder";
constexpr uint8_t kScanOptions = 1;

// Both lists start as a lone comma and every added item ends with one, so each alias stands
// between two commas: after adding A and B the text is ",A,B,".
struct LayerEntry {
  std::string alias;
  std::string captions = ",";  // layers whose detail fields point here
  std::string objects = ",";   // layers this one's reference fields point to
  // Counts the items of both lists, so a layer that is both header and reference target of this
  // one counts twice.
  int32_t dependencies = 0;
  int64_t order = 1;
};

// The commas around the alias make it match whole items only: "Tax" is not found in ",TaxRate,".
bool ListHolds(const std::string& list, const std::string& alias) {
  return FindText(list, "," + alias + ",") != std::string::npos;
}

// Adds the entry once; true when it was added.
bool AddToList(std::string& list, const std::string& alias) {
  if (ListHolds(list, alias)) return false;
  list += alias + ",";
  return true;
}

std::vector<std::string> CommaItems(const std::string& text) {
  std::vector<std::string> items;
  for (const std::string& item : SplitText(text, ','))
    if (!Trim(item).empty()) items.push_back(Trim(item));
  return items;
}

std::string JoinAliases(const std::vector<std::string>& aliases) {
  std::string text;
  for (const std::string& alias : aliases) text += (text.empty() ? "" : ",") + alias;
  return text;
}

// The linked alias after the component replacements.
std::string Resolved(const std::string& alias) {
  if (Trim(alias).empty()) return {};
  bool found = false;
  return Trim(ObjectFactory()->ReplaceComponentName(Trim(alias), found));
}

class SortRun {
 public:
  SortRun(ILayersManager& manager, std::vector<std::string> listed, bool addAll, bool recursive)
      : manager_(manager), listed_(std::move(listed)), addAll_(addAll), recursive_(recursive) {}

  void AddListed() {
    for (const std::string& alias : listed_) Add(alias, 0);
  }

  // The aliases in their final order.
  std::vector<const LayerEntry*> Ordered(bool reverse) {
    AssignOrder();
    std::vector<const LayerEntry*> ordered;
    for (const LayerEntry& entry : entries_) ordered.push_back(&entry);
    std::stable_sort(ordered.begin(), ordered.end(), [reverse](const LayerEntry* a, const LayerEntry* b) {
      return reverse ? a->order > b->order : a->order < b->order;
    });
    return ordered;
  }

 private:
  bool IsListed(const std::string& alias) const {
    return std::any_of(listed_.begin(), listed_.end(), [&](const std::string& item) { return SameText(item, alias); });
  }

  LayerEntry* Find(const std::string& alias) {
    for (LayerEntry& entry : entries_)
      if (SameText(entry.alias, alias)) return &entry;
    return nullptr;
  }

  // A layer gets an entry only when it is listed or all layers are wanted; another one reached in
  // recursive mode is scanned without an entry, so the links beyond it are still followed. The
  // entry is appended before the scan, so that the scan can record links on it and a cycle back to
  // it stops here.
  void Add(const std::string& alias, int depth) {
    if (IsListed(alias) || addAll_) {
      if (Find(alias)) return;
      entries_.push_back({alias});
    }
    // Stops repeated visits to layers without an entry too: an alias is scanned at most once,
    // whatever its letter case.
    if (!scanned_.insert(FoldCase(alias)).second) return;
    // Listed layers start at depth 0, so a chain reaching depth 512 passes and one reaching 513
    // raises, which bounds the recursion.
    if (depth > TLayerSortByDependencyController::kMaxLinkDepth)
      throw EBaseException(kClassName,
                           "Слишком длинная цепочка связей слоёв (более " +
                               std::to_string(TLayerSortByDependencyController::kMaxLinkDepth) + ") у слоя " + alias,
                           "Perform");
    Scan(alias, depth);
  }

  void Scan(const std::string& alias, int depth) {
    ComPtr<ILayer> layer = manager_.CreateLayerEx(Variant(alias), kScanOptions);
    // The loop below recurses into other layers midway; it moves the cursor of its own clone, not
    // that of the description.
    ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields()->CloneFields();
    for (fields->First(); !fields->Eof(); fields->Next()) {
      const int32_t type = fields->Get_FieldType();
      if (type != LayerFieldType::Detail && type != LayerFieldType::Reference) continue;
      const std::string linked = Resolved(type == LayerFieldType::Detail ? fields->Get_ClsNameRaw() : fields->Get_ClsName());
      if (linked.empty()) continue;
      if (type == LayerFieldType::Detail) AddDetailLink(alias, linked, depth);
      else AddReferenceLink(alias, linked, depth);
    }
  }

  void AddDetailLink(const std::string& header, const std::string& detail, int depth) {
    if (!addAll_ && !recursive_ && !IsListed(detail)) return;
    if (!Find(detail)) Add(detail, depth + 1);
    // The link is recorded on the detail, since the detail is the one that depends on its header.
    // An unlisted detail may still have no entry after Add, and then nothing is recorded.
    if (LayerEntry* entry = Find(detail); entry && AddToList(entry->captions, header)) ++entry->dependencies;
  }

  void AddReferenceLink(const std::string& alias, const std::string& referred, int depth) {
    // The target is noted even when it gets no place itself: with only A listed and A referring to
    // B, A ends with objects ",B," and one dependency, while B has no row.
    if (LayerEntry* entry = Find(alias); entry && AddToList(entry->objects, referred)) ++entry->dependencies;
    if (recursive_) Add(referred, depth + 1);
  }

  // One pass in append order: each layer goes just before the first of its dependents placed
  // so far, or last; the others make room.
  void AssignOrder() {
    // Entries not yet placed share one number and shift together, so the placed ones stay
    // distinct. Take B, which refers to A, appended as B, A, both at 1. B has no dependents and
    // goes to 2. For A the last place would be 3, but its dependent B stands at 2, so A takes 2
    // and B moves to 3.
    for (LayerEntry& placed : entries_) {
      int64_t place = 1;
      for (const LayerEntry& entry : entries_) place = std::max(place, entry.order + 1);
      for (const LayerEntry& entry : entries_)
        if ((ListHolds(entry.captions, placed.alias) || ListHolds(entry.objects, placed.alias)) && entry.order < place)
          place = entry.order;
      // Everything at or behind the chosen place moves back by one, which keeps the relative order
      // of the others.
      for (LayerEntry& entry : entries_)
        if (&entry != &placed && entry.order >= place) ++entry.order;
      placed.order = place;
    }
  }

  ILayersManager& manager_;
  std::vector<std::string> listed_;
  bool addAll_;
  bool recursive_;
  std::deque<LayerEntry> entries_;
  std::set<std::string> scanned_;
};

bool BoolParam(IParamValues* params, const char* name) {
  return params->HasValue(name) && params->Get_Value(name).AsBoolOr(false);
}

// The distinct values of the field over the set's records, in record order.
std::string DistinctAliases(TStaticSet& set, const std::string& field) {
  std::vector<std::string> aliases;
  const TSector sector = set.SectorByName(field);
  for (RecBuf record : set.VisibleRecords()) {
    if (sector.IsNull(record)) continue;
    const std::string alias = sector.AsString(record);
    // The comparison is exact, so spellings that differ only in case both pass; SortRun::Add then
    // gives them a single place.
    if (std::none_of(aliases.begin(), aliases.end(), [&](const std::string& a) { return a == alias; }))
      aliases.push_back(alias);
  }
  return JoinAliases(aliases);
}

std::unique_ptr<TStaticSet> WorkingSet(const std::vector<const LayerEntry*>& ordered) {
  auto set = std::make_unique<TStaticSet>();
  CreateLayerField(*set, LayerFieldType::Integer, "Order");
  CreateLayerField(*set, LayerFieldType::String, "Alias").SetSize(255);
  CreateLayerField(*set, LayerFieldType::String, "Captions").SetSize(1024);
  CreateLayerField(*set, LayerFieldType::String, "Objects").SetSize(16384);
  CreateLayerField(*set, LayerFieldType::Integer, "NumDependencies");
  set->Open();
  for (const LayerEntry* entry : ordered) {
    set->Append();
    set->FieldByName("Order").SetAsInteger(entry->order);
    set->FieldByName("Alias").SetAsString(entry->alias);
    set->FieldByName("Captions").SetAsString(entry->captions);
    set->FieldByName("Objects").SetAsString(entry->objects);
    set->FieldByName("NumDependencies").SetAsInteger(entry->dependencies);
    set->Post();
  }
  set->CommitUpdates();
  set->First();
  return set;
}

// Each record's place in `aliases` (any case), -1 when absent; the rows are written as marks, not
// as edits of the caller's data.
void WritePlaces(TStaticSet& set, const std::string& field, const std::vector<std::string>& aliases) {
  if (!set.FindField(kOrderField)) CreateLayerField(set, LayerFieldType::Integer, kOrderField);
  const TSector alias = set.SectorByName(field);
  const TSector place = set.SectorByName(kOrderField);
  // All buffers are marked, also those VisibleRecords left out when the aliases were gathered;
  // such a row gets -1 unless its alias has a place.
  for (RecBuf record : set.RecordBuffers()) {
    int64_t position = -1;
    if (!alias.IsNull(record))
      for (size_t i = 0; i < aliases.size() && position < 0; ++i)
        if (SameText(aliases[i], alias.AsString(record))) position = static_cast<int64_t>(i);
    place.SetInteger(record, position);
  }
}

}  // namespace

void TLayerSortByDependencyController::Execute(IParamValues* params) {
  TStaticSet* dataset = nullptr;
  std::string aliasField;
  if (params && params->HasValue("Датасет")) {
    CheckRequiredParams(kClassName, params, {"ИмяПоля"});
    dataset = DataSetOfValue(params->Get_Value("Датасет"));
    if (!dataset) throw EIllegalArgumentException(kClassName, "Параметр \"Датасет\" не является набором данных", "Perform");
    aliasField = params->Get_AsString("ИмяПоля");
    // The dataset's aliases replace whatever "Слои" held. This has to come before the check below,
    // which then finds the parameter set.
    params->Set_AsString("Слои", DistinctAliases(*dataset, aliasField));
  }
  CheckRequiredParams(kClassName, params, {"Слои"});
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EBaseException(kClassName, "Не найден менеджер слоёв", "Perform");
  SortRun run(*manager, CommaItems(params->Get_AsString("Слои")), BoolParam(params, "ДобавитьВсе"),
              BoolParam(params, "Рекурсивно"));
  run.AddListed();
  const std::vector<const LayerEntry*> ordered = run.Ordered(BoolParam(params, "Обратить"));
  std::vector<std::string> aliases;
  for (const LayerEntry* entry : ordered) aliases.push_back(entry->alias);
  params->Set_AsString("Слои", JoinAliases(aliases));
  params->Set_Value("Список", Variant(GetOwningDataSetAdapter(GetProjectServer().Get(), WorkingSet(ordered))));
  // The dataset is marked last, so an error while scanning the links leaves its rows unmarked.
  if (dataset) WritePlaces(*dataset, aliasField, aliases);
}

}  // namespace mv
