/*
 * Fills layer records from the elements of an exchange document in two passes. Pass 0 stores plain
 * values, matches or appends detail records and deletes those the document lacks; pass 1 finds the
 * records that references name, copies their linked values and goes down the details again. Pass 0
 * must come first for a detail, because it numbers the records and pass 1 pairs elements with
 * records by those numbers. A reference whose record is in no layer at hand can start the import
 * of another document, so reading is recursive, and one shared import state carries the depth, the
 * report stack and the options through all levels. Field descriptions and field lists are cached
 * per layer description.
 */
#include "sync/uExchangeRecordReader.h"

#include <algorithm>
#include <exception>

#include "controllers/uControllerParams.h"
#include "engine/components/uAssignParamsDelegate.h"
#include "engine/fields/uCalcLinkedFieldInfos.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerFieldTypeCodes.h"
#include "engine/layer/uDetailListeners.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "sync/uSynchronizationManager.h"

namespace mv {

namespace {

constexpr const char* kSender = "TSynchronizationManager";
// Pass 0 marks here each detail record the document holds; a record left unmarked is deleted at
// the end of that pass.
constexpr const char* kProcessed = "$FieldProcessed";
// The position of the record's element among its siblings, from 0. Pass 1 sorts by it, so that the
// n-th element meets the n-th record without another search by key.
constexpr const char* kProcessedNum = "$FieldProcessedNum";
constexpr const char* kNaturalKey = "NaturalKey";
// Stands in a list of key fields for a natural-key column that no field holds, so that the list
// stays in step with the parts of the key.
constexpr const char* kFieldNotFound = "FIELD_NOT_FOUND";
constexpr int32_t kPropertiesLink = 2;
constexpr int32_t kOwnerLink = 3;
constexpr int32_t kOwnerLikeLink = 4;
constexpr int32_t kRoleSystem = 3;

// Linked fields of these two roles are cleared with an empty reference and take part in matching
// by owner; others are left out of both.
bool IsValueRole(int32_t role) { return role == 1 || role == 2; }
bool IsTableColumnRole(int32_t role) { return role >= 0 && role <= 2; }
bool IsDetail(int32_t type) { return type == LayerFieldType::Detail || type == LayerFieldType::DynamicDetail; }
bool IsEditing(TStaticSet& data) {
  const DataSetState state = data.State();
  return state == DataSetState::Edit || state == DataSetState::Insert || state == DataSetState::SetKey;
}

// Applied to both sides of a comparison, so that a key broken over lines in the document still
// equals the stored one: "A\r\nB" and "AB" match.
std::string WithoutLineBreaks(std::string text) {
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  return text;
}

std::string AliasOf(ILayer& layer) { return layer.GetDescription()->Get_Alias(); }

bool HasHandlers(ILayer& layer, std::string_view eventName) {
  ComPtr<IControllerDelegate> delegate = layer.Get_ConnectionPoints()->FindDelegate(eventName);
  return delegate && delegate->ListenerCount() > 0;
}

// The current record goes to modified (keeping its values as read) before its storage is written.
void MarkModified(TStaticSet& data) {
  // An inserted record keeps its status: turned into a modified one, it would no longer count as
  // new.
  if (data.GetUpdateStatus() == UpdateStatus::Unmodified) data.SetUpdateStatus(UpdateStatus::Modified);
}

// Clears `sector` of `record` unless it is null already; true when it was cleared.
bool ClearValue(TStaticSet& data, RecBuf record, const TSector& sector) {
  // An empty sector, which stands for a column the dataset lacks, counts as nothing to clear.
  if (!sector || sector.IsNull(record)) return false;
  MarkModified(data);
  sector.Clear(record);
  return true;
}

// Writes the value `source` holds in `found` into `local` of `record` unless they are equal
// already; true when it was written.
bool CopyValue(TStaticSet& data, RecBuf record, const TSector& local, const TSector& source, RecBuf found) {
  // With either column missing there is nothing to copy, and the record counts as unchanged.
  if (!source || !local) return false;
  if (source.IsNull(found)) return ClearValue(data, record, local);
  // Equality is judged by text. Skipping an equal value keeps the record unmodified when the same
  // document is read again.
  if (!local.IsNull(record) && local.AsString(record) == source.AsString(found)) return false;
  MarkModified(data);
  local.SetVariant(record, source.AsVariant(found));
  return true;
}

// The column of the layer's table that holds the ID of the record a reference points to. A
// reference of the usual role (5) has none that the layer reads or saves: its record is named by
// its linked fields alone.
TSector OwnColumn(TStaticSet& data, const TImportField& reference) {
  // The empty sector returned for a reference without a column makes ClearValue and CopyValue do
  // nothing, so callers need no test of their own.
  return reference.stored ? data.FindSector(reference.name) : TSector();
}

// The field of `data` named `name` (FieldByName), looked for only when the column at `column`
// is not of that very name; `column` then learns where it is. Column names are unique without
// regard to case, so a column of that very name is the one FieldByName finds.
TField& FieldAt(TStaticSet& data, const std::string& name, int& column) {
  // The remembered position is checked by name before use, because the list that holds it is
  // cached per description and may serve another dataset whose columns stand in another order.
  const TRelation& relation = data.Relation();
  if (column >= 0 && column < relation.ColumnCount() && relation.ColumnAt(column).Name() == name)
    return data.Fields(column);
  TField& field = data.FieldByName(name);
  column = relation.FindColumn(name);
  return field;
}

TSector ProcessedSector(TStaticSet& data, const char* name) {
  const TSector sector = data.FindSector(name);
  if (!sector) throw EBaseException(kSender, "Поле " + std::string(name) + " не найдено в слое импорта", "ReadDetail");
  return sector;
}

}  // namespace

// --- state ---

void TImportState::AddToCommitList(ILayer* layer) {
  // Layers are compared by identity and keep the order in which they were first added; null is
  // ignored.
  if (!layer) return;
  for (const ComPtr<ILayer>& listed : commitList)
    if (listed.Get() == layer) return;
  commitList.emplace_back(layer);
}

// The count of exceptions in flight is taken here and compared in the destructor. A plain test for
// an exception in flight would mistake a normal exit for a failure when the line is made during
// unwinding.
TImportStackLine::TImportStackLine(TImportState& state, std::string line)
    : state_(state), uncaught_(std::uncaught_exceptions()) {
  state_.stack.push_back(std::move(line));
}

TImportStackLine::~TImportStackLine() {
  // A failure leaves its line for the report of the document's pass.
  if (std::uncaught_exceptions() == uncaught_ && !state_.stack.empty()) state_.stack.pop_back();
}

TImportDepth::TImportDepth(TImportState& state, const std::string& what) : state_(state) {
  // The test stands before the increment: when a constructor throws, its destructor does not run,
  // so a count raised first would stay raised.
  if (state_.depth >= kMaxImportDepth)
    throw EBaseException(kSender,
                         "Документ обмена вложен глубже " + std::to_string(kMaxImportDepth) + " уровней: " + what,
                         "ImportRecords");
  ++state_.depth;
}

// --- field descriptions ---

TImportFields::TImportFields(ILayerDescription& description) {
  ComPtr<IList> list = description.Fields()->GetFieldList();
  // List items that are not field descriptions are passed over.
  for (int32_t i = 0; i < list->Size(); ++i)
    if (auto field = QueryAs<ILayerFieldDescription>(list->Get(i))) {
      // The last value, `stored`, needs both a role from 0 to 2 and a database name; without
      // either the reference's own column is neither read nor written.
      fields_.push_back(TImportField{field->Get_ID(), field->Get_FieldType(), field->Get_FieldRole(),
                                     field->Get_AggregationType(), field->Get_LinkedField(), field->Get_EnumRef(),
                                     field->Get_FieldName(), field->Get_ClsName(), field->Get_ClsStoredName(),
                                     field->Get_LinkedName(), field->Get_Formula(),
                                     IsTableColumnRole(field->Get_FieldRole()) && !field->Get_DBName().empty()});
      // An index is kept, not a pointer, because the vector moves its elements as it grows. If a
      // name comes twice, the first field stays the one found by name.
      byName_.emplace(fields_.back().name, fields_.size() - 1);
    }
}

const TImportField* TImportFields::Find(std::string_view name) const {
  const auto found = byName_.find(std::string(name));
  return found == byName_.end() ? nullptr : &fields_[found->second];
}

// The pointers lead into this object's own list and are good only while it lives. An id of 0 gives
// an empty result; otherwise all fields that link to nothing would match it.
std::vector<const TImportField*> TImportFields::LinkedTo(int32_t id) const {
  std::vector<const TImportField*> linked;
  for (const TImportField& field : fields_)
    if (field.linkedField == id && id != 0) linked.push_back(&field);
  return linked;
}

// --- the reader ---

TExchangeRecordReader::TExchangeRecordReader(TSynchronizationManager& manager, TImportState& state,
                                             TImportDocument importDocument)
    : manager_(manager), state_(state), importDocument_(std::move(importDocument)) {}

// Builds the field table of a description at its first use; later layers with the same description
// object share it.
TExchangeRecordReader::TDescribed& TExchangeRecordReader::DescribedOf(ILayer& layer) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  auto found = described_.find(description.Get());
  if (found == described_.end())
    found = described_
                .emplace(description.Get(),
                         TDescribed{description, std::make_shared<const TImportFields>(*description), {}})
                .first;
  return found->second;
}

const TImportFields& TExchangeRecordReader::FieldsOf(ILayer& layer) { return *DescribedOf(layer).fields; }

// The list is returned for writing because ReadValues stores column positions in it. ReadRecord
// holds this reference while nested records add further lists, so the containers behind it must
// keep references valid on insertion.
std::vector<TListedField>& TExchangeRecordReader::FieldList(ILayer& layer) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Описание", Variant(ComPtr<ILayerDescription>(layer.GetDescription())));
  params->Set_Value("Слой", Variant(ComPtr<ILayer>(&layer)));
  manager_.FireEvent("ПолучитьСписокПолей", params.Get());
  // Handlers answer every record of a layer with one list: it is split, and its names found
  // among the fields, once.
  std::string text = params->Get_AsString("Поля");
  TDescribed& described = DescribedOf(layer);
  auto listed = described.lists.find(text);
  if (listed == described.lists.end()) {
    std::vector<TListedField> fields;
    // The field is looked up before the name is moved into the entry; the other way round the
    // search would see an emptied string.
    for (std::string& name : ReadCommaList(text)) {
      const TImportField* field = described.fields->Find(name);
      fields.push_back(TListedField{std::move(name), field});
    }
    listed = described.lists.emplace(std::move(text), std::move(fields)).first;
  }
  return listed->second;
}

// Pass 0 takes the values, then the details; pass 1 goes to ResolveReferences. The layer must
// stand on the record meant for the element, and the same element must be given in both passes.
void TExchangeRecordReader::ReadRecord(TXmlNode element, ILayer& layer, int pass) {
  std::vector<TListedField>& listed = FieldList(layer);
  if (pass == 0) {
    // Both events share one set of parameters, made for the first that is listened to: most
    // imports listen to neither, and a document holds many records.
    ComPtr<IParamValues> params;
    const auto fire = [&](const char* event) {
      if (!manager_.HasHandlers(event)) return;
      if (!params) {
        params = MakeCom<TParamValues>();
        params->Set_Value("Слой", Variant(ComPtr<ILayer>(&layer)));
        params->Set_Value("ХМЛЭлемент", Variant(ComPtr<IExchangeElement>(MakeCom<TExchangeElement>(element))));
      }
      manager_.FireEvent(event, params.Get());
    };
    fire("ДоИмпортаЗаписи");
    ReadValues(element, layer, listed);
    fire("ПослеИмпортаЗаписи");
    // Details come after ReadValues has posted their master. Dynamic details are left out here:
    // ResolveReferences reads them, in both passes, once the references are settled.
    for (const TListedField& entry : listed)
      if (entry.field && entry.field->type == LayerFieldType::Detail && entry.field->aggregation == kPropertiesLink)
        ReadDetail(element, layer, 0, entry.name);
    return;
  }
  ResolveReferences(element, layer, listed);
}

// Stores the plain fields and posts the record. References, details and fields of role 3 are
// skipped; a listed name without a description is still read, as a plain value with no
// enumeration.
void TExchangeRecordReader::ReadValues(TXmlNode element, ILayer& layer, std::vector<TListedField>& listed) {
  TStaticSet& data = *layer.GetData();
  // An appended record is already in insert; one found by its key has to be put in edit first.
  if (!IsEditing(data)) data.Edit();
  // An existing record keeps the natural key it was found by. The key is written for a new record,
  // and for a fixed-line layer, whose record may not have come from an insert.
  if (data.State() == DataSetState::Insert || layer.IsFixedLineLayer())
    if (const TSector key = data.FindSector(kNaturalKey))
      key.SetString(data.ActiveBuffer(), manager_.GetObjectNaturalKey(element, &layer));
  TExchangeObjectReader reader(element, state_.version, state_.enums);
  for (TListedField& entry : listed) {
    const TImportField* field = entry.field;
    if (field && (field->type == LayerFieldType::Reference || IsDetail(field->type) || field->role == kRoleSystem))
      continue;
    TField& target = FieldAt(data, entry.name, entry.column);
    reader.ReadValue(TExchangeField{&target, field ? field->enumRef : 0, field ? field->type : 0});
  }
  data.Post();
}

// Pass 1 for one record: references first, then the expressions over linked fields, then the
// details, and the change events last, when the record is complete.
void TExchangeRecordReader::ResolveReferences(TXmlNode element, ILayer& layer, const std::vector<TListedField>& listed) {
  TStaticSet& data = *layer.GetData();
  // The buffer is remembered because resolving a reference or reading a detail can move the
  // dataset; the steps below return to it.
  const RecBuf record = data.CurrentRecord();
  bool changed = false;
  // The call stands left of `||`, so each reference is resolved even after an earlier one has
  // reported a change.
  for (const TListedField& entry : listed)
    if (entry.field && entry.field->type == LayerFieldType::Reference)
      changed = ResolveReference(element, layer, *entry.field) || changed;
  RecalculateLinkedExpressions(layer, record);
  for (const TListedField& entry : listed) {
    if (!entry.field || !IsDetail(entry.field->type) || entry.field->aggregation != kPropertiesLink) continue;
    // Reading the previous detail may have moved the master, and a detail belongs to the master's
    // current record.
    data.GotoRecord(record);
    // A dynamic detail was skipped in pass 0, so its records are created here, just before the
    // pass that needs their numbers.
    if (entry.field->type == LayerFieldType::DynamicDetail) ReadDetail(element, layer, 0, entry.name);
    ReadDetail(element, layer, 1, entry.name);
  }
  // The events below expect this record to be current, and so does ReadDetailRecordsBack, which
  // steps on from it with Next.
  data.GotoRecord(record);
  // Reference values go straight into the record's storage without Edit and Post, so the
  // acceptance events are fired here by hand, and only when a value that counts as a change was
  // written.
  if (changed)
    for (const char* event : {"ДоПринятияИзменений", "ПослеПринятияИзменений"})
      if (HasHandlers(layer, event)) {
        auto params = MakeCom<TParamValues>();
        params->Set_Value("НаборДанных", Variant(data.ObjectHandle()));
        layer.Get_ConnectionPoints()->FireEvent(event, params.Get());
      }
  // Unlike the two events above, this one is fired whether or not a reference changed the record.
  if (manager_.HasHandlers("ПослеИмпортаСсылочнойЗаписи")) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(ComPtr<ILayer>(&layer)));
    manager_.FireEvent("ПослеИмпортаСсылочнойЗаписи", params.Get());
  }
}

// --- details ---

void TExchangeRecordReader::ReadDetail(TXmlNode element, ILayer& layer, int pass, const std::string& name) {
  // Opens the detail on demand, so that pass 1 without a matching element does not touch it. A
  // detail that cannot be had raises, naming the layer.
  auto detailOf = [&] {
    ComPtr<ILayer> detail = layer.GetDetail(name, false, false);
    if (!detail) throw EBaseException(kSender, "Детализация " + name + " слоя " + AliasOf(layer) + " не открыта", "ReadDetail");
    if (manager_.ClearsRequired()) {
      TStaticSet& data = *detail->GetData();
      for (int i = 0; i < data.FieldCount(); ++i) data.Fields(i).SetRequired(false);
    }
    return detail;
  };
  bool found = false;
  for (TXmlNode child = element.FirstChild(); child; child = child.NextSibling()) {
    if (!child.IsElement() || !child.NameIs(name)) continue;
    found = true;
    ComPtr<ILayer> detail = detailOf();
    TImportDepth depth(state_, name);
    // The references of the master are resolved by now and may have changed the values the detail
    // is linked by, so its cache key is renewed before its records are read.
    if (pass == 1) RekeyDetail(layer, *detail, name);
    ReadDetailRecords(child, *detail, pass);
  }
  // In pass 1 a missing element needs no work, since pass 0 has already emptied the detail.
  if (found || pass != 0) return;
  // A record element without its detail element: the detail has no records.
  ComPtr<ILayer> detail = detailOf();
  DeleteEveryRecord(*detail->GetData(), [] { return false; });
}

// Deletes the records for which `keep` says false. `keep` is called with the record current, so it
// can look at the record through the dataset.
void TExchangeRecordReader::DeleteEveryRecord(TStaticSet& data, const std::function<bool()>& keep) {
  TViewGuard view(data);
  data.SetUpdateRecordTypes(UpdateKinds::All);
  for (RecBuf record : data.VisibleRecords()) {
    // Deleted records may appear under UpdateKinds::All and are skipped, as is a record the
    // dataset can no longer go to.
    if (!data.GotoRecord(record) || data.GetUpdateStatus() == UpdateStatus::Deleted || keep()) continue;
    data.Delete();
  }
}

// Pass 0 of a detail: each element is read into the record with its key or into a new one, which
// is then marked and numbered; what stays unmarked is deleted.
void TExchangeRecordReader::ReadDetailRecords(TXmlNode container, ILayer& detail, int pass) {
  if (pass == 1) return ReadDetailRecordsBack(container, detail);
  TStaticSet& data = *detail.GetData();
  const TSector processed = ProcessedSector(data, kProcessed);
  const TSector number = ProcessedSector(data, kProcessedNum);
  // Marks of an earlier document read into the same detail must not save its records.
  for (RecBuf record : data.RecordBuffers()) processed.Clear(record);
  int64_t n = 0;
  for (TXmlNode child : container.Children()) {
    const std::string key = manager_.GetObjectNaturalKey(child, &detail);
    // DetailIsNew also moves the dataset to the record it finds, and ReadRecord relies on that
    // position. An element with an empty key cannot be matched and always gets a new record.
    if (key.empty() || DetailIsNew(detail, child, key)) data.Append();
    {
      TImportStackLine line(state_, "Импорт детализации [" + container.Name() + "]: " + key);
      ReadRecord(child, detail, 0);
    }
    // The marks are set after ReadRecord, on the record it leaves current. If an element's key
    // finds a record already read in this run, that record takes the later number.
    const RecBuf record = data.CurrentRecord();
    processed.SetBoolean(record, true);
    number.SetInteger(record, n++);
  }
  // Records no element reached have a null mark, because all marks were cleared before the loop.
  DeleteEveryRecord(data, [&] { return !processed.IsNull(data.CurrentRecord()) && processed.AsBoolean(data.CurrentRecord()); });
}

// Pass 1 of a detail: elements and records are walked side by side, in the order that pass 0
// numbered them.
void TExchangeRecordReader::ReadDetailRecordsBack(TXmlNode container, ILayer& detail) {
  TStaticSet& data = *detail.GetData();
  TViewGuard view(data);
  data.SetUpdateRecordTypes(UpdateKinds::Live);
  data.SetIndexFieldNames(kProcessedNum);
  data.First();
  const std::vector<TXmlNode> children = container.Children();
  // Two elements that fell on one record break the pairing: three elements with keys A, B, A can
  // leave two records, and 2 is not 3. The import then stops, unless duplicates are allowed.
  if (!state_.allowDuplicateRecords && data.RecordCount() != static_cast<int>(children.size()))
    throw EBaseException(kSender,
                         "Внутренняя ошибка синхронизатора: число элементов не совпадает с числом записей в "
                         "детализации \"" + container.Name() + "\"",
                         "ReadDetailRecords");
  // Used for the report line alone, so a detail without this column is still read.
  const TSector key = data.FindSector(kNaturalKey);
  for (TXmlNode child : children) {
    // Reached early when duplicates are allowed and there are fewer records than elements.
    if (data.Eof()) break;
    if (child.IsElement() && child.NameIs(kExchangeObject)) {
      // Must come before ReadRecord: the link values taken from the document give way to those of
      // the actual master before references are looked up.
      RefreshNewRecordLinks(detail);
      TImportStackLine line(state_, "Импорт детализации [" + container.Name() + "]: " +
                                        (key ? key.AsString(data.CurrentRecord()) : std::string()));
      ReadRecord(child, detail, 1);
    }
    data.Next();
  }
}

// Tells whether the element needs a new record and, if not, leaves the dataset on the one found.
// The natural key alone gives the first answer; for a detail with a header, the owner's key parts
// can then replace it, so equal keys under different owners stay separate records.
bool TExchangeRecordReader::DetailIsNew(ILayer& detail, TXmlNode element, const std::string& key) {
  TStaticSet& data = *detail.GetData();
  bool isNew = !data.Locate(kNaturalKey, Variant(key));
  ComPtr<ILayer> header = detail.GetCaption();
  if (!header || AliasOf(*header).empty()) return isNew;
  const TImportFields& fields = FieldsOf(detail);
  for (const TImportField& field : fields.All()) {
    const std::string keyFields = DetailKeyFields(fields, field);
    if (keyFields.empty()) continue;
    // The list ends in a semicolon, which is cut off first: "A;FIELD_NOT_FOUND;" gives two names,
    // not three.
    std::vector<std::string> local = SplitText(keyFields.substr(0, keyFields.size() - 1), ';');
    std::vector<std::string> values = ReadCommaList(element.Attribute(field.name).value_or(""));
    // When the number of key parts differs from the number of columns they cannot be paired, and
    // the answer by natural key stands.
    if (!values.empty() && values.size() == local.size()) {
      std::vector<std::string> names;
      std::vector<Variant> wanted;
      for (size_t i = 0; i < local.size(); ++i)
        if (local[i] != kFieldNotFound) {
          names.push_back(local[i]);
          wanted.emplace_back(values[i]);
        }
      // With A as the one column held and a reference text of "5,7", the search is for
      // "A;NaturalKey" with the values 5 and the element's key; the 7 has no column and is
      // dropped.
      names.emplace_back(kNaturalKey);
      wanted.emplace_back(key);
      isNew = !data.Locate(JoinText(names, ";"), Variant::MakeArray(wanted));
    }
    // The first reference that gives key fields decides; later ones are not tried.
    break;
  }
  return isNew;
}

// Lists, in the order of the target's natural-key columns, the fields of this layer that hold
// them, each followed by a semicolon. For columns K1 and K2 with only K1 held, by field X, the
// result is "X;FIELD_NOT_FOUND;". It is empty when the field is no owner link or no column is
// held.
std::string TExchangeRecordReader::DetailKeyFields(const TImportFields& own, const TImportField& field) {
  if (field.type != LayerFieldType::Reference || (field.aggregation != kOwnerLink && field.aggregation != kOwnerLikeLink))
    return {};
  const std::string target = ResolveAlias(field.clsName);
  ComPtr<ILayer> prototype = RequiredLayersManager(kSender)->GetPrototype(Variant(target));
  // The fields of this layer that hold the target's natural-key columns.
  std::string result;
  bool any = false;
  for (const std::string& name : ReadCommaList(prototype->GetDescription()->GetNaturalKeyStoreList())) {
    const TImportField* holder = nullptr;
    // When several linked fields hold the same column, the last one is taken.
    for (const TImportField* linked : own.LinkedTo(field.id))
      if (IsValueRole(linked->role) && SameText(linked->linkedName, name)) holder = linked;
    any = any || holder;
    result += (holder ? holder->name : std::string(kFieldNotFound)) + ";";
  }
  return any ? result : std::string();
}

// Files the cached detail again under a key made from the master's present link values. A layer
// that is not in the cache is left alone.
void TExchangeRecordReader::RekeyDetail(ILayer& master, ILayer& detail, const std::string& name) {
  ComPtr<IVariables> cached = manager_.CachedKeyOf(&detail);
  if (!cached) return;
  ComPtr<IVariables> vars = CoVariables::Create();
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(ComPtr<ILayer>(&detail)));
  params->Set_Value("КонтекстСлоя", Variant(vars));
  params->Set_Value("ОписаниеПривязки", Variant(master.GetDetailLinkFields(name)));
  params->Set_AsBoolean("ПоСтарымЗначениям", false);
  if (ComPtr<IController> condition = master.GetDetailConditionController()) condition->Execute(params.Get());
  // Variables that the link condition did not set are carried over from the old key as text, so
  // the new key does not lose them.
  for (int32_t i = 0; i < cached->Count(); ++i)
    if (!vars->Has(cached->NameAt(i))) vars->Set(cached->NameAt(i), Variant(cached->ValueAt(i).AsString()));
  manager_.PutCachedLayer(*vars, &detail);
}

// Puts the master's link values into the current detail record by running again the listeners that
// do this for a new record.
void TExchangeRecordReader::RefreshNewRecordLinks(ILayer& detail) {
  if (!detail.GetCaption()) return;
  ComPtr<IControllerDelegate> delegate = detail.Get_ConnectionPoints()->FindDelegate("НоваяЗапись");
  if (!delegate) return;
  TStaticSet& data = *detail.GetData();
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(ComPtr<ILayer>(&detail)));
  data.Edit();
  // The event is not fired as a whole: its other listeners would treat an existing record as new
  // and could overwrite the values just read.
  for (const DelegateListener& listener : delegate->Listeners())
    if (dynamic_cast<TDetailNewRecordListener*>(listener.controller.Get())) listener.controller->Execute(params.Get());
  data.Post();
  // The link values an element carried from the exporting side were put back: a record holding
  // again what was read is not changed.
  if (data.GetUpdateStatus() != UpdateStatus::Modified) return;
  for (int i = 0; i < data.FieldCount(); ++i) {
    const TField& field = data.Fields(i);
    // Calculated fields and the two import marks do not count; pass 0 writes the marks, so
    // comparing them would keep the record modified.
    if (field.IsCalculated() || field.FieldName() == kProcessed || field.FieldName() == kProcessedNum) continue;
    const Variant now = field.Value(), read = field.OldValue();
    // Null and empty count as equal here. The first real difference ends the method with the
    // record still modified.
    if (now.IsNullOrEmpty() != read.IsNullOrEmpty() || (!now.IsNullOrEmpty() && !(now == read))) return;
  }
  data.SetUpdateStatus(UpdateStatus::Unmodified);
}

// --- references ---

std::string TExchangeRecordReader::ResolveAlias(const std::string& alias) {
  // Gives the alias that the customization puts in place of this one, or the alias itself when
  // there is no customization.
  if (alias.empty()) return alias;
  auto extension = QueryAs<IComponentCustomizationExtension>(ObjectFactory().Get());
  ComPtr<IComponentCustomization> replacements = extension ? extension->CustomizationProvider() : nullptr;
  bool keepOldHandlers = false;
  return replacements ? replacements->ResolveReplacement(alias, keepOldHandlers) : alias;
}

// Looks for the record named by the key in the manager's layer, then in that of the layer's own
// entity manager, then in a document supplied by a handler, and raises if all three fail. Returns
// true when the own column or a linked field of a role below 3 was changed.
bool TExchangeRecordReader::ResolveReference(TXmlNode element, ILayer& layer, const TImportField& field) {
  TStaticSet& data = *layer.GetData();
  const RecBuf record = data.CurrentRecord();
  const std::vector<const TImportField*> links = FieldsOf(layer).LinkedTo(field.id);
  // A missing attribute is treated like an empty one, whatever the document's version, so it
  // clears the reference of an existing record.
  const std::string key = element.Attribute(field.name).value_or("");
  if (key.empty()) {
    if (data.GetUpdateStatus() == UpdateStatus::Inserted) return false;
    // Only a value actually cleared makes the record changed: re-reading a document leaves an
    // empty reference as it found it. The reference's own column goes with its values, so that
    // no record is left pointing where its values no longer say.
    bool changed = ClearValue(data, record, OwnColumn(data, field));
    for (const TImportField* linked : links)
      if (IsValueRole(linked->role)) changed = ClearValue(data, record, data.FindSector(linked->name)) || changed;
    return changed;
  }

  // Collects the parameters the target layer is requested with: first from handlers, then from the
  // field's formula, then the aliases.
  ComPtr<IVariables> vars = CoVariables::Create();
  auto passing = MakeCom<TParamValues>();
  passing->Set_Value("ОписаниеПередачи",
                     Variant(ComPtr<IAssignParamsEvent>(MakeCom<TAssignParamsEvent>(
                         ComPtr<IObject>(static_cast<IObject*>(&layer)), layer.GetContextParams(), vars, 3))));
  passing->Set_AsString("ИмяПоля", field.name);
  layer.Get_ConnectionPoints()->FireEvent("ПередачаПараметров", passing.Get());
  // A formula with a leading "@" narrows the target by values of the current record. "@A='B',C=D"
  // sets $Layer.A to the text of field B and $Layer.C to that of field D, each with the
  // restriction "=".
  if (!field.formula.empty() && field.formula.front() == '@') {
    std::string restriction = field.formula.substr(1);
    std::replace(restriction.begin(), restriction.end(), ',', ';');
    for (const std::string& part : SplitText(restriction, ';')) {
      const size_t equals = part.find('=');
      if (equals == std::string::npos) continue;
      auto unquoted = [](std::string text) {
        text = Trim(text);
        if (!text.empty() && text.front() == '\'') text.erase(0, 1);
        if (!text.empty() && text.back() == '\'') text.pop_back();
        return text;
      };
      const std::string name = unquoted(part.substr(0, equals));
      // The right side names a field of this record, not a literal. If there is no such field, or
      // it is null, the target is not narrowed by this part.
      const TField* source = data.FindField(unquoted(part.substr(equals + 1)));
      if (!source || source->IsNull()) continue;
      vars->Set("$Layer." + name, Variant(source->AsString()));
      vars->Set("$Layer." + name + ".Ограничение", Variant("="));
    }
  }
  const std::string alias = ResolveAlias(field.clsName);
  const std::string stored = ResolveAlias(field.clsStoredName);
  // Set after the handlers and the formula, so that the resolved alias replaces any value they
  // gave under this name.
  vars->Set("#АлиасСлоя", Variant(alias));
  if (!stored.empty()) vars->Set("$System.АлиасХранимогоСправочника", Variant(stored));
  // Removed last, so that a value set by the steps above does not reach the request for the layer.
  vars->Remove("$Layer.Сотояние");

  ComPtr<ILayer> target = manager_.GetLayer(alias, vars.Get());
  std::string context;
  RecBuf found = kNoBuffer;
  bool located = FindLoadedRecord(*target, key, element, links, context, found);
  // The layer's own entity manager may hold a different instance with the record in it; the same
  // instance is not searched twice.
  if (!located)
    if (auto entities = QueryAs<ILayersEntityManager>(layer.GetEntityManager().Get()))
      if (ComPtr<ILayer> other = entities->GetLayer(alias, vars.Get()); other && other.Get() != target.Get()) {
        target = other;
        located = FindLoadedRecord(*target, key, element, links, context, found);
      }
  if (located) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("НатуральныйКлюч", key);
    params->Set_Value("ХМЛЭлемент", Variant(ComPtr<IExchangeElement>(MakeCom<TExchangeElement>(element))));
    manager_.FireEvent("ИдентификацияСсылкиНаКомпонент", params.Get());
  } else {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Менеджер", Variant(ComPtr<ISynchronizationManager>(&manager_)));
    params->Set_AsString("Класс", alias);
    params->Set_AsString("НатуральныйКлюч", key);
    params->Set_Value("ХМЛЭлемент", Variant(ComPtr<IExchangeElement>(MakeCom<TExchangeElement>(element))));
    manager_.FireEvent("ЗагрузкаОписаний", params.Get());
    if (ComPtr<IExchangeDocument> component = ExchangeDocumentParam(params.Get())) {
      // Documents may refer to one another: A needs B, and B needs A. The depth limit turns such a
      // circle into an error instead of endless recursion.
      TImportDepth depth(state_, alias);
      if (ComPtr<ILayer> loaded = importDocument_(*component)) {
        TStaticSet& loadedData = *loaded->GetData();
        const TSector loadedKey = loadedData.FindSector(kNaturalKey);
        // The loaded document is accepted only if the current record of its layer has the wanted
        // key; otherwise the reference counts as not found.
        if (loadedKey && loadedData.CurrentRecord() != kNoBuffer &&
            loadedKey.AsString(loadedData.CurrentRecord()) == key) {
          target = loaded;
          found = loadedData.CurrentRecord();
          located = true;
        }
      }
    }
  }
  if (!located)
    throw EBaseException(kSender,
                         "Не найден объект с натуральным ключем [" + key + "], контекст [" + context + "] в слое {" +
                             alias + "}",
                         "Получение объекта по ссылке");

  TStaticSet& targetData = *target->GetData();
  // Loading the target may have moved this dataset, so it returns to the record before values are
  // written.
  data.GotoRecord(record);
  // The record found is identified by its "ID"; a new one drew it when it was appended.
  bool changed = CopyValue(data, record, OwnColumn(data, field), targetData.FindSector("ID"), found);
  // The copy stands left of the role test, so linked fields of role 3 and above are filled too;
  // they just do not make the record count as changed.
  for (const TImportField* linked : links)
    if (CopyValue(data, record, data.FindSector(linked->name), targetData.FindSector(linked->linkedName), found) &&
        linked->role < kRoleSystem)
      changed = true;
  return changed;
}

// Searches the target by natural key and, where the element gives them, by values of the target's
// owner, without moving its current record. `context` receives those conditions as "name=value"
// pairs for the error text; `record` is set only on success.
bool TExchangeRecordReader::FindLoadedRecord(ILayer& target, const std::string& key, TXmlNode element,
                                             const std::vector<const TImportField*>& links, std::string& context,
                                             RecBuf& record) {
  // A second search in another layer starts afresh, so the error text shows the conditions of the
  // last layer searched.
  context.clear();
  // The fields the target copies from its owner, and the values the element gives them.
  std::vector<std::pair<TSector, std::string>> owner;
  TStaticSet& data = *target.GetData();
  const TImportFields& fields = FieldsOf(target);
  for (const TImportField& reference : fields.All()) {
    if (reference.type != LayerFieldType::Reference || reference.aggregation != kOwnerLink) continue;
    for (const TImportField* copied : fields.LinkedTo(reference.id)) {
      if (!IsValueRole(copied->role)) continue;
      for (const TImportField* link : links) {
        if (!IsValueRole(link->role) || !SameText(link->linkedName, copied->name)) continue;
        // A link whose attribute is absent adds no condition; an attribute that is present but
        // empty requires an empty value.
        if (std::optional<std::string> value = element.Attribute(link->name)) {
          const TSector sector = data.FindSector(copied->name);
          if (!sector) continue;
          owner.emplace_back(sector, WithoutLineBreaks(*value));
          context += (context.empty() ? "" : ",") + copied->name + "=" + owner.back().second;
        }
        break;
      }
    }
    // Only the first owner reference of the target is considered.
    break;
  }
  const TSector naturalKey = data.FindSector(kNaturalKey);
  if (!naturalKey) return false;
  const std::string wanted = WithoutLineBreaks(key);
  const TRelation& relation = data.Relation();
  for (RecBuf candidate : data.RecordBuffers()) {
    if (relation.StatusOf(candidate) == UpdateStatus::Deleted) continue;
    if (WithoutLineBreaks(naturalKey.AsString(candidate)) != wanted) continue;
    // Without owner conditions this is true for any candidate, so the natural key alone decides
    // and the first match is taken.
    if (std::all_of(owner.begin(), owner.end(), [&](const auto& condition) {
          return WithoutLineBreaks(condition.first.AsString(candidate)) == condition.second;
        })) {
      record = candidate;
      return true;
    }
  }
  return false;
}

// Recalculates the linked fields given by expression lists for this record; linked-field handlers
// of other kinds are passed over, as is a layer without a customizer.
void TExchangeRecordReader::RecalculateLinkedExpressions(ILayer& layer, RecBuf record) {
  ComPtr<ILayerCustomizer> customizer = layer.GetCustomizer();
  if (!customizer) return;
  ComPtr<IIterator> items = customizer->LinkedFieldsList()->Values();
  while (items->HasNext())
    if (auto* handler = dynamic_cast<TExpressionListLinkedInfo*>(items->Next().Get()))
      handler->CalculateRecord(*layer.GetData(), record);
}

}  // namespace mv
