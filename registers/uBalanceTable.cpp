/*
 * Turns a settings row into field mappings, rebuilds the split dataset with bookkeeping fields and
 * fills it with numbered groups, where a remainder row holds what the split rows leave of each
 * balanced sum. A full run of TInitBalanceInterface stores the mapping texts in the balanced
 * layer's context, parses them into lists_, prepares the dataset, fills the groups, connects the
 * recalculation and finally sets order and filter of the view. The recalculation controllers share
 * lists_ with it, while the layers are held only through stubs. A new-record event instead gives
 * the current row the classification and group of a remembered row.
 */
#include "registers/uBalanceTable.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr int32_t kIntegerType = 1;
constexpr int32_t kSumType = 2;
constexpr int32_t kFlagType = 7;
constexpr int32_t kNewRecordEvent = 2;

constexpr const char* kSumMapping = "МаппингСумм";
constexpr const char* kClassMapping = "МаппингКлассификации";
constexpr const char* kSplitFields = "ПоляРасщепления";
constexpr const char* kSample = "ПримерРасщепления";
constexpr const char* kSampleSplitFields = "ПоляРасщепленияИсточник";
constexpr const char* kSampleSumMapping = "МаппингСуммИсточник";
constexpr const char* kSampleClassMapping = "МаппингКлассификацииИсточник";
constexpr const char* kNoSampleSplitFields = "'1'='1'";
constexpr const char* kConfigMethod = "Загрузка конфигурации";

// The static is created on first use, so a setup can be installed at any point before an
// initialisation. Until then the std::function is empty and tests false, which FullInitialisation
// checks before calling it.
TBalanceGridSetup& GridSetup() {
  static TBalanceGridSetup setup;
  return setup;
}

ComPtr<ILayersManager> Manager() {
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EClassNotSupported("TLayersManager");
  return manager;
}

// A stub can outlast its layer, so a finalized stub and one without a layer count as absent just
// like a null pointer. Balanced() and Split() rest on this to return either a usable layer or
// null.
bool Gone(const ComPtr<ILayerStub>& stub) { return !stub || stub->Finalized() || !stub->GetStubLayer(); }

// Finishes the host's progress however the initialisation ends.
class TProgressScope {
 public:
  // The argument is the owner's member and is overwritten here, so the owner must outlive the
  // scope. Without a host service the pointer stays null and the other methods do nothing.
  explicit TProgressScope(ComPtr<IServerProgress>& progress) : progress_(progress) {
    progress_ = GetServerService();
    if (!progress_) return;
    progress_->SetText("Инициализация подсистемы расщепления");
    progress_->SetPosition(0, 100);
    progress_->Begin(0);
  }
  ~TProgressScope() {
    // The reference is dropped as well as closed, so the controller holds no host progress between
    // calls.
    if (progress_) progress_->Close();
    progress_.Reset();
  }
  void Step(int32_t position, const char* caption = nullptr) {
    // A null caption keeps the text that was shown before; only the position moves.
    if (!progress_) return;
    if (caption) progress_->SetText(caption);
    progress_->SetPosition(position, 100);
  }
  TProgressScope(const TProgressScope&) = delete;
  TProgressScope& operator=(const TProgressScope&) = delete;

 private:
  ComPtr<IServerProgress>& progress_;
};

// Update begun and controls off while the guard lives, undone also on failure.
class TBulkUpdate {
 public:
  // Only a reference is kept, so the set must outlive the guard.
  explicit TBulkUpdate(TStaticSet& data) : data_(data) {
    data_.BeginUpdate();
    data_.DisableControls();
  }
  ~TBulkUpdate() {
    // Undone in reverse order of the constructor: the controls come back while the update is still
    // open, then the update ends.
    data_.EnableControls();
    data_.EndUpdate();
  }
  TBulkUpdate(const TBulkUpdate&) = delete;
  TBulkUpdate& operator=(const TBulkUpdate&) = delete;

 private:
  TStaticSet& data_;
};

// A copy of the set's fields and visible rows, as unchanged records.
std::unique_ptr<TStaticSet> CopyOf(TStaticSet& data) {
  auto copy = std::make_unique<TStaticSet>();
  // The fields must be in place before the copy is opened, and it must be open before rows are
  // pumped in.
  copy->AssignFields(data);
  copy->Open();
  copy->PumpData(data, UpdateStatus::Unmodified);
  return copy;
}

// The five fields the grid's description gains: name, display label, type code.
struct THiddenField {
  const char* name;
  const char* label;
  int32_t type;
};
constexpr THiddenField kHiddenFields[] = {
    {kBalanceNodeState, kBalanceVisible, kFlagType},  {kBalanceRowStatus, kBalanceFictive, kIntegerType},
    {kBalanceGroup, kBalanceGroup, kIntegerType},     {kBalanceFictive, kBalanceFictive, kIntegerType},
    {kBalanceVisible, kBalanceVisible, kIntegerType},
};

void AddHiddenDescriptions(ILayer& split) {
  ComPtr<ILayerFieldsDescription> fields = split.GetDescription()->Fields();
  fields->First();
  // Runs only for a split layer that has no group field yet; a second run over the same
  // description would insert the five entries again.
  for (const THiddenField& hidden : kHiddenFields) {
    fields->Insert();
    fields->Set_FieldName(hidden.name);
    fields->Set_DBName("-");
    fields->Set_DisplayLabel(hidden.label);
    fields->SetHidden(true);
    fields->Set_FieldType(hidden.type);
    fields->Set_FieldRole(-1);
    fields->Post();
  }
}

TField& FieldOrCreate(TStaticSet& data, const std::string& name, int32_t type) {
  // An existing field is returned whatever its type; the type argument counts only for a field
  // that is created. This lets a repeated initialisation reuse the fields of an earlier one.
  if (TField* field = data.FindField(name)) return *field;
  return CreateLayerField(data, type, name);
}

// The field of the balanced records' copy that holds each record's group number.
constexpr const char* kCopyGroup = "_НомерГруппы";

// A copy of the set's fields and visible rows, as unchanged records, each numbered in
// kCopyGroup from 1 in the order the set shows them.
std::unique_ptr<TStaticSet> NumberedCopyOf(TStaticSet& data) {
  auto copy = std::make_unique<TStaticSet>();
  copy->AssignFields(data);
  // The number lives in a field of the copy alone, so the balanced layer itself gains no field and
  // none of its records is edited.
  copy->AddField(kCopyGroup, FieldType::Integer);
  copy->Open();
  copy->PumpData(data, UpdateStatus::Unmodified);
  int64_t group = 0;
  for (copy->First(); !copy->Eof(); copy->Next()) {
    copy->Edit();
    copy->FieldByName(kCopyGroup).SetAsInteger(++group);
    copy->Post();
  }
  return copy;
}

// "Статус_в_группе= S;Поле_Видимость= V;Поле_Состояние= C"
std::string RowConstants(int32_t status, int32_t visible, int32_t node) {
  // The text has no closing semicolon, so callers put it at the end of a GroupData instruction.
  // For a header row, (1, 1, 1) sets status 1, shown, collapsed.
  return std::string(kBalanceRowStatus) + "= " + std::to_string(status) + ";" + kBalanceVisible + "= " +
         std::to_string(visible) + ";" + kBalanceNodeState + "= " + std::to_string(node);
}

std::string StatusFilter(int32_t status) { return std::string(kBalanceRowStatus) + "=" + std::to_string(status); }

}  // namespace

std::vector<std::pair<std::string, std::string>> ReadBalancePairs(const std::string& text) {
  std::string items = text;
  // Both separators become one before the split: "A=B;C,D=E" is read as three items and gives
  // (A,B), (C,C), (D,E).
  ReplaceTextAll(items, ";", ",");
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& item : ReadCommaList(items)) {
    const std::string left = Trim(ExtractPairName(item));
    // An item without a left side is skipped rather than reported, so doubled or trailing
    // separators do no harm.
    if (left.empty()) continue;
    pairs.emplace_back(left, Trim(ExtractPairValue(item, true)));
  }
  return pairs;
}

std::string BalanceClassificationFilter(const std::vector<std::string>& fieldNames, const std::vector<TField*>& valueFields) {
  std::string filter;
  // The names and fields are matched by index, and the shorter list sets the end, so a surplus
  // name or field adds no condition.
  for (size_t i = 0; i < fieldNames.size() && i < valueFields.size(); ++i) {
    TField& value = *valueFields[i];
    // A value goes in as a literal of its type, so a text with blanks, quotes or operators
    // compares as the text it is.
    filter += "and(" + fieldNames[i] + "=" + (value.IsNull() ? std::string("''") : ExprLiteral(value.Value())) + ")";
  }
  // Each condition was added with a leading "and", and the first one is cut off here:
  // "and(A=1)and(B='')" becomes "(A=1)and(B='')". With no conditions the result is an empty text.
  return filter.size() > 3 ? filter.substr(3) : std::string();
}

void SetBalanceGridSetup(TBalanceGridSetup setup) { GridSetup() = std::move(setup); }

// --- the interface controller ---

ComPtr<ILayer> TInitBalanceInterface::Balanced() { return Gone(balancedStub_) ? nullptr : balancedStub_->GetStubLayer(); }
ComPtr<ILayer> TInitBalanceInterface::Split() { return Gone(splitStub_) ? nullptr : splitStub_->GetStubLayer(); }

void TInitBalanceInterface::Execute(IParamValues* params) {
  int64_t kind = 0;
  // A missing event type, one that does not read as an integer, or a value other than 2 leads to
  // the full initialisation.
  if (params->HasValue("ТипСобытия") && params->Get_Value("ТипСобытия").TryAsInt64(kind) && kind == kNewRecordEvent)
    return NewRecordStep(params);
  FullInitialisation(params);
}

void TInitBalanceInterface::Finalize() {
  // Drops this controller's share of the lists; connected recalculation controllers keep theirs,
  // so the lists may live on.
  lists_.reset();
  settings_.Reset();
  sample_.Reset();
  TBaseObject::Finalize();
}

void TInitBalanceInterface::TakeLayers(IParamValues* params) {
  // Both layers are checked before either stub is stored, so a bad call leaves the stubs of an
  // earlier one untouched.
  CheckRequiredParams(ClassName(), params, {"Слой", "Расщепление"});
  auto balanced = QueryAs<ILayer>(params->Get_AsItf("Слой").Get());
  auto split = QueryAs<ILayer>(params->Get_AsItf("Расщепление").Get());
  if (!balanced || !split || !balanced->GetData() || !split->GetData())
    throw EIllegalArgumentException(ClassName(), ClassName() + ": \"Слой\" и \"Расщепление\" должны быть слоями с данными",
                                    "Perform");
  balancedStub_ = balanced->GetLayerStub();
  splitStub_ = split->GetLayerStub();
}

void TInitBalanceInterface::FullInitialisation(IParamValues* params) {
  // Declared first, so the progress is closed on every way out, including an exception from any
  // step below.
  TProgressScope progress(progress_);
  TakeLayers(params);
  progress.Step(2);
  // Has to come before ReadMappings, which reads the mapping texts from the balanced layer's
  // context where this step puts them.
  LoadSettings();
  progress.Step(5, "Подготовка слоя");
  progress.Step(10);
  ReadMappings();
  ComPtr<ILayer> split = Split();
  auto schema = QueryAs<ILockSchema>(params->Get_AsItf("СхемаБлокировок").Get());
  // Needs the lists just read, and creates the group, status and cache fields that FillGroups
  // writes to.
  if (split) PrepareSplitLayer(*split, schema.Get());
  progress.Step(25, "Закачка данных");
  FillGroups();
  // Connected after the filling, so the controllers made in this run do not react to the rows that
  // FillGroups writes.
  if (split) ConnectRecalculation(*split);
  progress.Step(15, "Настройка сетки данных");
  // The grid is dressed only when a setup is installed, the caller passed a grid and the mappings
  // were read; otherwise the data is still prepared in full.
  if (GridSetup() && params->HasValue("Грид") && lists_) {
    auto presentation = std::make_shared<TBalanceGridPresentation>();
    presentation->balanced = balancedStub_;
    presentation->split = splitStub_;
    // The names are copied, so the presentation does not depend on the lifetime of lists_.
    for (const TBalanceNamedField& sum : lists_->sums) presentation->sumNames.push_back(sum.name);
    GridSetup()(params, presentation);
  }
  progress.Step(75, "Обработка данных");
  // Must follow FillGroups, which leaves the split set filtered to header rows.
  ApplyGroupView();
  progress.Step(100);
}

void TInitBalanceInterface::LoadSettings() {
  // The settings layer is opened once and kept until Finalize, so later calls on this instance
  // look up rows in the same opened layer.
  if (!settings_) {
    settings_ = Manager()->CreateLayer(Variant(kBalanceSettingsAlias));
    settings_->Open(nullptr, false);
  }
  ComPtr<ILayer> balanced = Balanced();
  if (!balanced)
    throw EBaseException(ClassName(), "Внутренняя ошибка системы расщепления. Сбросте \"Кэш\" обновите \"Интерфейс\"",
                         "Инициализация интерфейса расщепления");
  const std::string alias = balanced->GetDescription()->Get_Alias();
  TStaticSet& rows = *settings_->GetData();
  // Locate also moves the cursor to the found row, and every FieldByName below reads from that
  // row.
  if (!rows.Locate("АлиасИсточника", Variant(alias), {true}))
    throw EBaseException(ClassName(),
                         "В слое [Платформа.Балансировка.Настройки] отсутвуют настройки для слоя [" + alias + "]",
                         "Инициализация интерфейса балансировки");
  ComPtr<IVariables> context = balanced->GetContextParams();
  // Reads from the located settings row and writes to the balanced layer's context, which is how
  // ReadMappings gets the texts.
  auto copy = [&](const char* name) { context->Set(name, Variant(rows.FieldByName(name).AsString())); };
  copy(kSumMapping);
  copy(kClassMapping);
  copy(kSplitFields);
  if (context->Get(kSumMapping).AsString().empty())
    throw EBaseException(ClassName(), "Не определенн маппинг сумм в слое настроек.", kConfigMethod);
  if (context->Get(kClassMapping).AsString().empty())
    throw EBaseException(ClassName(), "Не определенн маппинг классификации в слое настроек.", kConfigMethod);
  const std::string sampleAlias = rows.FieldByName(kSample).AsString();
  if (sampleAlias.empty()) {
    // Replaces whatever split fields the settings row holds, since they are used only together
    // with a sample. The sample of an earlier load is dropped too.
    context->Set(kSplitFields, Variant(kNoSampleSplitFields));
    sample_.Reset();
    return;
  }
  // Split fields are required only once a sample is named; without one the method has already
  // returned.
  if (context->Get(kSplitFields).AsString().empty())
    throw EBaseException(ClassName(), "Не определенн маппинг полей расщепления в слое настроек", kConfigMethod);
  sample_ = Manager()->CreateLayer(Variant(sampleAlias));
  copy(kSampleSplitFields);
  copy(kSampleSumMapping);
  copy(kSampleClassMapping);
}

void TInitBalanceInterface::ReadMappings() {
  ComPtr<ILayer> balanced = Balanced();
  ComPtr<ILayer> split = Split();
  if (!balanced || !split) return;
  TStaticSet& source = *balanced->GetData();
  TStaticSet& target = *split->GetData();
  TStaticSet* sample = sample_ ? sample_->GetData() : nullptr;
  ComPtr<IVariables> context = balanced->GetContextParams();
  // Filled as a local and moved to lists_ at the end, so a missing field or a wrong mapping leaves
  // the earlier lists in place.
  auto lists = std::make_shared<TBalanceFieldLists>();
  // The left name is a split field and the right one a balanced field. The three lists grow
  // together, so the same index means the same pair in each; FillGroups relies on that.
  for (const auto& [left, right] : ReadBalancePairs(context->Get(kClassMapping).AsString())) {
    lists->balancedClassification.push_back({right, &source.FieldByName(right), nullptr, {}});
    lists->splitClassification.push_back({left, &target.FieldByName(left), nullptr, {}});
    lists->classificationNames.push_back({left, nullptr, nullptr, {}});
  }
  for (const auto& [left, right] : ReadBalancePairs(context->Get(kSumMapping).AsString()))
    lists->sums.push_back({left, &target.FieldByName(right), nullptr, right});
  // Without a sample layer the split fields are the placeholder "'1'='1'", which names no field.
  if (sample_) {
    for (const auto& [left, right] : ReadBalancePairs(context->Get(kSampleSplitFields).AsString())) {
      // The left side must be one of the classification names read above, as the sample field is
      // attached to that entry. A right side the sample does not have gives a null field rather
      // than an error.
      auto named = std::find_if(lists->classificationNames.begin(), lists->classificationNames.end(),
                                [&](const TBalanceNamedField& entry) { return SameText(entry.name, left); });
      if (named == lists->classificationNames.end())
        throw EBaseException(ClassName(), "Поле расщепления [" + left + "] не входит в маппинг классификации", kConfigMethod);
      named->sampleField = sample ? sample->FindField(right) : nullptr;
    }
    for (const auto& [left, right] : ReadBalancePairs(context->Get(kSplitFields).AsString()))
      lists->splitFields.push_back({left, &target.FieldByName(left), nullptr, {}});
  }
  lists_ = std::move(lists);
  // Set only after lists_ holds the new object, so the handle in the context refers to the lists
  // now in use.
  split->GetContextParams()->Set("ПоляСуммКеш", Variant(lists_->ObjectHandle()));
}

void TInitBalanceInterface::PrepareSplitLayer(ILayer& split, ILockSchema* schema) {
  if (!lists_) return;
  TStaticSet& data = *split.GetData();
  // Taken before any field is created: it tells a first initialisation from a repeated one and
  // decides about the descriptions, the row filter and the starting values below.
  const bool hadGroups = data.FindField(kBalanceGroup) != nullptr;
  if (!hadGroups) AddHiddenDescriptions(split);
  // Every row goes through the copy, also those the group view hides. Header and remainder rows
  // of an earlier filling are left out: they are made again from the balanced records, and kept
  // they would count as split rows of their group.
  data.ResetView(ViewReset::All);
  // A row with no status is kept as well as a split row, so rows that were never given a place in
  // a group are not lost.
  if (hadGroups) {
    data.SetFilter(std::string("(") + kBalanceRowStatus + " is null)or(" + kBalanceRowStatus + "=" +
                   std::to_string(BalanceRow::Split) + ")");
    data.SetFiltered(true);
  }
  std::unique_ptr<TStaticSet> rows = CopyOf(data);
  // The filter served the copy only. It is cleared so that it does not hide rows once the set is
  // open again.
  data.SetFilter("");
  data.SetFiltered(false);
  data.Close();
  std::vector<TBalanceNamedField> caches;
  // One cache per sum, in the same order, since SubtractSplitRows pairs them by index. A sum named
  // S gets the field "SSumCacheField".
  for (const TBalanceNamedField& sum : lists_->sums) {
    const std::string name = sum.name + kBalanceCacheSuffix;
    caches.push_back({name, &FieldOrCreate(data, name, kSumType), nullptr, {}});
  }
  lists_->caches = std::move(caches);
  FieldOrCreate(data, kBalanceNodeField, kIntegerType);
  FieldOrCreate(data, kBalanceNodeState, kFlagType);
  for (const char* name : {kBalanceFictive, kBalanceGroup, kBalanceRowStatus, kBalanceVisible})
    FieldOrCreate(data, name, kIntegerType);
  if (schema) BuildLocks(*schema);
  data.Open();
  // The rows return from the copy into a set that now also has the bookkeeping fields.
  data.PumpData(*rows, UpdateStatus::Unmodified);
  rows.reset();
  // On a first run every row starts as a hidden, ordinary split row. FillGroups later numbers
  // those that match a balanced record; the others keep these values and so stay out of the
  // grouped view.
  if (!hadGroups) data.GroupData(nullptr, "Поле_Статус= 0;Статус_в_группе= 2;Поле_Видимость= 0;Поле_Состояние= -1");
}

// A classification that two balanced records share would put the same split rows in two groups.
void TInitBalanceInterface::CheckOneRecordPerClassification(TStaticSet& copy) {
  std::vector<TField*> fields;
  // The fields are looked up in the copy by name, because the pointers in the list belong to the
  // balanced set itself.
  for (const TBalanceNamedField& named : lists_->balancedClassification) fields.push_back(&copy.FieldByName(named.name));
  std::unordered_set<std::string> seen;
  for (copy.First(); !copy.Eof(); copy.Next()) {
    std::string key;
    // Null and empty text get different marker bytes, so they count as different values, and a
    // closing byte ends each field so that neighbouring values do not run together.
    for (TField* field : fields) key += (field->IsNull() ? std::string("\x01") : "\x02" + field->AsString()) + '\x1f';
    // insert reports false for a key already present, so the first repeated classification stops
    // the filling before any group is written.
    if (!seen.insert(std::move(key)).second)
      throw EBaseException(ClassName(), "Блансируемый слой содержит несколько записей");
  }
}

// The groups in a fixed number of passes over the rows, however many records there are: the
// balanced records numbered in a copy, the split rows given the number of the record whose
// classification they share, then a remainder and a header row per record made from the copy.
void TInitBalanceInterface::FillGroups() {
  ComPtr<ILayer> balanced = Balanced();
  ComPtr<ILayer> splitLayer = Split();
  if (!balanced || !splitLayer || !lists_) return;
  TStaticSet& source = *balanced->GetData();
  TStaticSet& split = *splitLayer->GetData();
  // Clears what an earlier run or the user left, so that numbering and matching start from an
  // unrestricted view.
  for (TStaticSet* data : {&source, &split}) {
    data->SetFilter("");
    data->SetFiltered(true);
  }
  std::unique_ptr<TStaticSet> copy = NumberedCopyOf(source);
  CheckOneRecordPerClassification(*copy);
  // Begun only after the duplicate check, so a rejected layer never enters update mode.
  TBulkUpdate bulk(source);
  // The grid showing the split rows is told once, when they are all written.
  TBulkUpdate splitBulk(split);
  // Classification values match as exactly as a filter on them would: letter case counts.
  struct TExactKeys {
    // Restores the previous key setting on every exit. It is declared after the bulk guards and
    // therefore undone before them.
    TStaticSet& data;
    bool before;
    ~TExactKeys() { data.SetCaseSensitiveKeys(before); }
  } exactKeys{split, split.CaseSensitiveKeys()};
  split.SetCaseSensitiveKeys(true);

  std::string keys, classification;
  // Builds the key list and the field pairs side by side. Pairs A=X and B=Y give keys "A,B" and
  // the text "A=X;B=Y;", split field on the left and balanced field on the right.
  for (size_t i = 0; i < lists_->splitClassification.size(); ++i) {
    keys += (keys.empty() ? "" : ",") + lists_->splitClassification[i].name;
    classification += lists_->splitClassification[i].name + "=" + lists_->balancedClassification[i].name + ";";
  }
  const std::string group = std::string(kBalanceGroup) + "=" + kCopyGroup + ";";
  // Only existing split rows are to be numbered here, hence insert=false. They are also hidden,
  // which matches the collapsed state their header is given below.
  split.GroupData(copy.get(), "keys=" + keys + ";insert=false;default=false;" + classification + group +
                                  RowConstants(BalanceRow::Split, 0, -1));

  const ComPtr<IVariables> context = balanced->GetContextParams();
  // From here on a row is keyed by its group number, and both mappings supply its values, so
  // remainder and header rows begin with the record's full sums and classification.
  const std::string rows = std::string("keys=") + kBalanceGroup + ";" + group + context->Get(kSumMapping).AsString() +
                           ";" + context->Get(kClassMapping).AsString() + ";";
  // This filter must still stand when SubtractSplitRows runs, because that method changes each row
  // the view shows.
  split.SetFilter(StatusFilter(BalanceRow::Remainder));
  split.GroupData(copy.get(), rows + RowConstants(BalanceRow::Remainder, 1, -1));
  SubtractSplitRows(split);
  // Headers are made after the subtraction, so they keep the full sums of their record.
  split.SetFilter(StatusFilter(BalanceRow::Header));
  split.GroupData(copy.get(), rows + RowConstants(BalanceRow::Header, 1, 1));
}

// Each remainder row (the view shows them) keeps its record's sums in the cache fields and is left
// with what its group's split rows do not take.
void TInitBalanceInterface::SubtractSplitRows(TStaticSet& split) {
  // Requires lists_->caches to match lists_->sums entry for entry, which PrepareSplitLayer sets up
  // for the lists in use.
  const size_t count = lists_->sums.size();
  std::unordered_map<int64_t, std::vector<double>> totals;
  const TSector groups = split.FieldByName(kBalanceGroup).Sector();
  const TSector statuses = split.FieldByName(kBalanceRowStatus).Sector();
  std::vector<TSector> sums;
  for (const TBalanceNamedField& sum : lists_->sums) sums.push_back(sum.field->Sector());
  // Totals are taken from the record buffers, as the view shows only remainder rows at this point.
  // Rows without a group or status belong to no record and are passed over.
  for (RecBuf record : split.RecordBuffers()) {
    if (groups.IsNull(record) || statuses.IsNull(record) || statuses.AsInteger(record) != BalanceRow::Split) continue;
    // try_emplace starts a group with zeros on its first row and returns the existing totals
    // afterwards.
    std::vector<double>& total = totals.try_emplace(groups.AsInteger(record), count, 0.0).first->second;
    for (size_t k = 0; k < count; ++k) total[k] += sums[k].AsFloat(record);
  }
  for (split.First(); !split.Eof(); split.Next()) {
    const auto found = totals.find(split.FieldByName(kBalanceGroup).AsInteger());
    split.Edit();
    for (size_t k = 0; k < count; ++k) {
      // The full sum is read before it is overwritten. With a balanced sum of 100 and split rows
      // of 30 and 45, the cache gets 100 and the remainder 25; a group without split rows keeps
      // the whole 100.
      const double sum = lists_->sums[k].field->AsFloat();
      lists_->caches[k].field->SetAsFloat(sum);
      lists_->sums[k].field->SetAsFloat(sum - (found == totals.end() ? 0.0 : found->second[k]));
    }
    split.Post();
  }
}

void TInitBalanceInterface::ApplyGroupView() {
  ComPtr<ILayer> balanced = Balanced();
  ComPtr<ILayer> split = Split();
  if (!balanced || !split) return;
  TStaticSet& data = *split->GetData();
  // Status is the second key, so each group reads header (1), split rows (2), remainder (3).
  data.SetIndexFieldNames(std::string(kBalanceGroup) + ";" + kBalanceRowStatus);
  // After a filling only headers and remainders carry 1 here, so the groups open collapsed. This
  // also replaces the status filter FillGroups used.
  data.SetFilter(std::string(kBalanceVisible) + "='1'");
  data.SetFiltered(true);
}

void TInitBalanceInterface::ConnectRecalculation(ILayer& split) {
  if (!lists_) return;
  for (const char* event : {"ИзменениеЗначенияВПоле", "ПослеПринятияИзменений", "ПослеУдаленияЗаписи"})
    split.ConnectController(event, MakeCom<TBalanceTableReCalcSumFields>(lists_));
}

void TInitBalanceInterface::NewRecordStep(IParamValues* params) {
  // An instance that has not yet been given its layers reads them with the settings and mappings,
  // but does not prepare or fill the split set again.
  if (!splitStub_) {
    TakeLayers(params);
    LoadSettings();
    ReadMappings();
  }
  ComPtr<ILayer> splitLayer = Split();
  if (!splitLayer || !lists_) return;
  TStaticSet& data = *splitLayer->GetData();
  const Variant buffer = splitLayer->GetContextParams()->Get(kBalanceCurrentBuffer);
  // With no remembered record there is nothing to inherit from, and the new row is left as it is.
  if (buffer.IsNullOrEmpty()) return;
  // The context holds the record's buffer as an integer. It is only compared with the live buffers
  // until the check below has found it among them.
  const RecBuf at = static_cast<RecBuf>(buffer.AsInt64());
  const auto& order = data.RecordBuffers();
  // A buffer that is no longer a record of the set (the rows were read again) gives nothing.
  if (std::find(order.begin(), order.end(), at) == order.end()) return;
  TBulkUpdate bulk(data);
  // Points the set at the remembered record for one read and then back, so the same field object
  // can be read there and written on the current row.
  auto valueAt = [&](TField& field) {
    data.InitTempBuffer(at);
    Variant value = field.Value();
    data.DoneTempBuffer();
    return value;
  };
  for (const TBalanceNamedField& named : lists_->splitClassification) {
    TField& field = data.FieldByName(named.FieldName());
    field.SetValue(valueAt(field));
  }
  TField& group = data.FieldByName(kBalanceGroup);
  TField& status = data.FieldByName(kBalanceRowStatus);
  TField& node = data.FieldByName(kBalanceNodeState);
  // All three values are read from the remembered record before the same fields of the new row are
  // written.
  const Variant bufferGroup = valueAt(group);
  const Variant bufferStatus = valueAt(status);
  const Variant bufferNode = valueAt(node);
  group.SetValue(bufferGroup);
  // The new row is an ordinary split row whichever kind of row it was started from, with no node
  // of its own.
  status.SetAsInteger(BalanceRow::Split);
  data.FieldByName(kBalanceFictive).SetAsInteger(0);
  node.SetAsInteger(-1);
  TField& visible = data.FieldByName(kBalanceVisible);
  if (!bufferStatus.IsNullOrEmpty() && bufferStatus.AsInt64() == BalanceRow::Header)
    visible.SetValue(bufferNode);
  else
    visible.SetAsInteger(1);
}

void RegisterBalanceTableControllers() {
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  // Registered as a class because it keeps stubs, settings and lists between calls; the four below
  // have no fields, so one shared instance of each is enough.
  registrator->RegisterClass("Платформа.Балансировка.ИнициализироватьИнтерфейс",
                             [](IParamValues*) -> ComPtr<IUnknown> { return ComPtr<IUnknown>(MakeCom<TInitBalanceInterface>()); });
  registrator->RegisterInstance("Платформа.Балансировка.ПослеПоста", MakeCom<TBalanceTableOnPost>());
  registrator->RegisterInstance("Платформа.Балансировка.ОбработатьСмещениеКурсора", MakeCom<TBalanceTableOnScroll>());
  registrator->RegisterInstance("Платформа.Балансировка.Расщепить", MakeCom<TBalanceTableBalanceSummFields>());
  registrator->RegisterInstance("Платформа.Балансировка.ОбработатьСобытие", MakeCom<TBalanceTableBeforeOperation>());
}

}  // namespace mv
