#include "amendments/balancing/uBasisFlips.h"

#include <charconv>
#include <memory>
#include <vector>

#include "amendments/balancing/uBalancingRules.h"
#include "amendments/balancing/uBasisKeysFilter.h"
#include "amendments/balancing/uBasisOperationSupport.h"
#include "amendments/balancing/uTruncBalanceMan.h"
#include "amendments/uTruncTableModel.h"
#include "controllers/uControllerParams.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uKnownFields.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kCount = "Count";
constexpr const char* kCountFromNext = "CntRecFromNextBasis";

double SumOf(const Variant& value) { return value.IsNullOrEmpty() ? 0.0 : value.AsDouble(); }

bool IsNumberField(const TField& field) {
  switch (field.DataType()) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Currency: return true;
    default: return false;
  }
}

// Sums are read several times at every flip: a number column's value is taken as it lies, without
// a variant (the same number either way; an empty one reads as 0).
double SumOf(const TField& field) {
  if (IsNumberField(field)) return field.AsFloat();
  return SumOf(field.Value());
}

// The value a field held before the edit in progress: the stored record's. (The old value of
// cached updates goes back to the last commit, so a row edited twice would bring its first change
// again.)
// `read` run on the stored record of the edit in progress; it must not raise.
template <class Read>
auto ReadBeforeEdit(TStaticSet& set, const Read& read) {
  set.InitTempBuffer(set.CurrentRecord());
  auto value = read();
  set.DoneTempBuffer();
  return value;
}

Variant ValueBeforeEdit(TStaticSet& set, const TField& field) {
  if (set.State() != DataSetState::Edit) return field.OldValue();
  return ReadBeforeEdit(set, [&] { return field.Value(); });
}

// As SumOf, of the value before the edit in progress.
double SumBeforeEdit(TStaticSet& set, const TField& field) {
  if (set.State() != DataSetState::Edit || !IsNumberField(field)) return SumOf(ValueBeforeEdit(set, field));
  return ReadBeforeEdit(set, [&] { return SumOf(field); });
}

bool IsTextField(const TField& field) { return field.DataType() == FieldType::String || field.DataType() == FieldType::WideString; }

// A mapping parameter as given: whether it is, and its text, the value's own or that of the
// string-value object it holds (none for an object of another kind). The balancing table binds
// one such object per mapping and hands it to the flip of every posted row; a value object never
// changes its value, so the text of each is read once and the same text is given back for it after.
struct TMappingParam {
  bool given = false;
  std::shared_ptr<const std::string> text;
};

TMappingParam ReadMapping(const Variant& value) {
  if (value.IsNullOrEmpty()) return {};
  if (value.Type() != VarType::Unknown) return {true, std::make_shared<const std::string>(value.AsString())};
  struct Known {
    ComPtr<IUnknown> object;  // held, so that no other object comes to its address
    std::shared_ptr<const std::string> text;
  };
  constexpr size_t kTextsKept = 8;
  thread_local std::vector<Known> texts;
  IUnknown* object = value.IfUnknown();
  for (const Known& known : texts)
    if (known.object.Get() == object) return {true, known.text};
  auto box = QueryAs<IValueBox>(object);
  if (!box) return {true, nullptr};
  auto text = std::make_shared<const std::string>(box->Value().AsString());
  if (dynamic_cast<TVariantValue*>(box.Get())) {  // a box of another kind might change: read anew each time
    if (texts.size() >= kTextsKept) texts.erase(texts.begin());
    texts.push_back({ComPtr<IUnknown>(object), text});
  }
  return {true, text};
}

const std::string& MappingText(const std::string& caller, const TMappingParam& mapping, const char* name) {
  if (!mapping.text) throw EIllegalArgumentException(caller, caller + ".Perform: в " + name + " требуется текст маппинга");
  return *mapping.text;
}

int32_t BasisTypeOf(const std::string& caller, const Variant& value) {
  if (value.Type() == VarType::String) return static_cast<int32_t>(WholeNumberOf(caller, value.AsString()));
  return value.AsInt32();
}

// Writes one record of `set` through `body` and posts it; an edit the body leaves by an error is
// cancelled, so a failed flip leaves nothing half-written open.
template <class Begin, class Body>
void EditAndPost(TStaticSet& set, const Begin& begin, const Body& body) {
  TFieldsWritable writable(set);
  begin();
  try {
    body();
    set.Post();
  } catch (...) {
    set.Cancel();
    throw;
  }
}

std::vector<std::string> KeyNames(const std::string& keysMapping) {
  std::vector<std::string> names;
  for (const TNamePair& pair : ReadKeyPairs(keysMapping)) names.push_back(pair.name);
  return names;
}

// What a flip into the upper basis reads of its two mappings: the key columns, and for each sum
// the lower row's end column and the upper row's distributed one. The fields of both rows are
// found by name once per basis: the lower row's keys, ends and "Count"; the upper row's keys,
// distributed sums and both counters.
struct TUpperFlipPlan {
  size_t keys = 0, sums = 0;
  TKnownFields lowerFields, upperFields;

  size_t SumField(size_t sum) const { return keys + sum; }
  size_t CountField() const { return keys + sums; }
  size_t CountFromNextField() const { return CountField() + 1; }
};

std::shared_ptr<TUpperFlipPlan> MakeUpperFlipPlan(const std::string& keysMapping, const std::string& sumsMapping) {
  const std::vector<std::string> keys = KeyNames(keysMapping);
  std::vector<std::string> lowerNames = keys, upperNames = keys;
  const std::vector<std::string> sums = MappingNameList(sumsMapping);
  for (const std::string& sum : sums) {
    lowerNames.push_back(SumColumn(sum, BasisColumn::End));
    upperNames.push_back(SumColumn(sum, BasisColumn::Dist));
  }
  lowerNames.push_back(kCount);
  upperNames.push_back(kCount);
  upperNames.push_back(kCountFromNext);
  return std::make_shared<TUpperFlipPlan>(TUpperFlipPlan{keys.size(), sums.size(),
                                                         TKnownFields(std::move(lowerNames)), TKnownFields(std::move(upperNames))});
}

// Flips run for every posted row with the same mappings, so a plan is made once per pair of texts
// and thread, and found again by comparing the texts (no key is built at every row). Shared: the
// post of an upper row may run the flips of the basis above it, with other mappings, while this
// one is in use.
std::shared_ptr<TUpperFlipPlan> UpperFlipPlan(const std::string& keysMapping, const std::string& sumsMapping) {
  struct Known {
    std::string keysMapping, sumsMapping;
    std::shared_ptr<TUpperFlipPlan> plan;
  };
  constexpr size_t kPlansKept = 32;
  thread_local std::vector<Known> plans;
  for (auto known = plans.rbegin(); known != plans.rend(); ++known)
    if (known->keysMapping == keysMapping && known->sumsMapping == sumsMapping) return known->plan;
  auto plan = MakeUpperFlipPlan(keysMapping, sumsMapping);
  if (plans.size() >= kPlansKept) plans.clear();
  plans.push_back({keysMapping, sumsMapping, plan});
  return plan;
}

// A basis holds one row per key, and flips come for lower rows posted in about the order of the
// upper rows (an operation posts every row in turn): the search starts where the last one ended.
bool LocateUpperRow(TStaticSet& lower, TStaticSet& upper, TUpperFlipPlan& plan) {
  const size_t keys = plan.keys;
  if (keys == 0) return false;
  std::vector<Variant> values;
  values.reserve(keys);
  for (TField* key : plan.lowerFields.GetRange(lower, 0, keys)) values.push_back(key->Value());
  return upper.Locate(plan.upperFields.GetRange(upper, 0, keys), values, LocateOptions{.fromCursor = true});
}

void AddCounters(TStaticSet& upper, TUpperFlipPlan& plan, int delta) {
  for (const size_t counter : {plan.CountField(), plan.CountFromNextField()}) {
    TField& field = plan.upperFields.Get(upper, counter);
    field.SetAsInteger(field.AsInteger() + delta);
  }
}

// A text as a double-quoted literal of the filter language, a double quote inside doubled, so
// the value stays one literal whatever it holds.
std::string DoubleQuoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// Whether the basis's record filter (when it has one) lets the current record count.
bool RecordCounts(TStaticSet& basis) {
  const auto& filter = basis.OnFilterRecord();
  return !filter || filter(basis, basis.ActiveBuffer());
}

// The end columns of the planning years' sums, in year order, as a basis's fields.
TKnownFields& YearEndFields() {
  thread_local TKnownFields fields([] {
    std::vector<std::string> names;
    for (const char* sum : kYearSumFields) names.push_back(SumColumn(sum, BasisColumn::End));
    return names;
  }());
  return fields;
}

// The change a posted basis row brings into one year: SEnd − old SEnd while editing, the whole
// SEnd while inserting.
double ChangeOf(TStaticSet& basis, const TField& end) {
  return basis.State() == DataSetState::Insert ? SumOf(end) : SumOf(end) - SumBeforeEdit(basis, end);
}

bool LocateYearRow(TStaticSet& balance, const TField& yearField, const std::string& year) {
  // A balance keeps one row per year, and the flips of one posted basis row after another land on
  // the same few rows: the current row is tried before a search.
  const bool onRow = balance.State() == DataSetState::Browse && !balance.IsEmpty() && !yearField.IsNull();
  if (IsTextField(yearField)) return (onRow && yearField.AsString() == year) || balance.Locate("Год", Variant(year));
  int64_t number = 0;
  const auto [end, error] = std::from_chars(year.data(), year.data() + year.size(), number);
  if (error != std::errc() || end != year.data() + year.size()) return false;
  return (onRow && yearField.AsFloat() == static_cast<double>(number)) || balance.Locate("Год", Variant(number));
}

// A balance by year that basis rows flip into: the parameter naming its layer, the column each
// basis type moves, and the columns "Остаток" is made of, each added (+1) or taken away (−1), in
// the order they are summed.
struct TBalanceKind {
  const char* layerParam;
  const char* (*columnOfType)(int32_t type);
  std::vector<std::pair<std::string, int>> remainderTerms;
};

// The fields of a balance a flip reads: "Год", "Остаток", then the remainder's terms. A flip runs
// at every posted basis row, so they are found by name once per balance.
constexpr size_t kYearField = 0, kRemainderField = 1, kFirstTerm = 2;

std::vector<std::string> BalanceFieldNames(const TBalanceKind& kind) {
  std::vector<std::string> names{"Год", "Остаток"};
  for (const auto& term : kind.remainderTerms) names.push_back(term.first);
  return names;
}

size_t ColumnField(const TBalanceKind& kind, const char* column) {
  size_t i = 0;
  while (kind.remainderTerms.at(i).first != column) ++i;
  return kFirstTerm + i;
}

double RemainderOf(const TBalanceKind& kind, TKnownFields& fields, TStaticSet& balance) {
  double remainder = 0;
  for (size_t i = 0; i < kind.remainderTerms.size(); ++i)
    remainder += kind.remainderTerms[i].second * SumOf(fields.Get(balance, kFirstTerm + i));
  return remainder;
}

// The flip of a basis row into a balance by year: the type's column of each planning year's row
// moves by the row's change, and "Остаток" is summed again.
void FlipIntoBalance(const std::string& caller, IParamValues* params, const TBalanceKind& kind, TKnownFields& fields) {
  ComPtr<ILayer> basisLayer = LayerParam(params, "Базис"), balanceLayer = LayerParam(params, kind.layerParam);
  const Variant typeValue = ReadParam(params, "ТипБазиса", [](const Variant& value) { return value; });
  if (!basisLayer || !balanceLayer || typeValue.IsNullOrEmpty()) {
    CheckRequiredParams(caller, params, {"Базис", kind.layerParam, "ТипБазиса"});
    basisLayer = RequiredLayerParam(caller, params, "Базис");
    balanceLayer = RequiredLayerParam(caller, params, kind.layerParam);
  }
  const int32_t type = BasisTypeOf(caller, typeValue);
  const char* column = kind.columnOfType(type);
  if (!column) throw EBaseException(caller, kUnknownBasisTypeMessage + std::to_string(type));
  TStaticSet& basis = *basisLayer->GetData();
  if (!RecordCounts(basis)) return;
  // The years only pick balance rows: a year set to no number picks none.
  const std::array<std::string, 3> years = GetPlanningYears(*basisLayer);
  TStaticSet& balance = *balanceLayer->GetData();
  const size_t columnField = ColumnField(kind, column);
  for (size_t i = 0; i < years.size(); ++i) {
    const TField* end = YearEndFields().Find(basis, i);
    if (!end || !LocateYearRow(balance, fields.Get(balance, kYearField), years[i])) continue;
    const double change = ChangeOf(basis, *end);
    EditAndPost(balance, [&] { balance.Edit(); }, [&] {
      TField& target = fields.Get(balance, columnField);
      target.SetAsFloat(SumOf(target) + change);
      fields.Get(balance, kRemainderField).SetAsFloat(RemainderOf(kind, fields, balance));
    });
  }
}

}  // namespace

bool LocateBalanceYear(TStaticSet& balance, const std::string& year) {
  return LocateYearRow(balance, balance.FieldByName("Год"), year);
}

std::string BuildKeyFilter(TStaticSet& data, const std::string& keysMapping) {
  std::string text;
  for (const std::string& name : KeyNames(keysMapping)) {
    const TField& field = data.FieldByName(name);
    if (IsTextField(field))
      text += " (" + name + "=" + DoubleQuoted(field.AsString()) + ") and";
    else if (field.IsNull() || field.AsString().empty())
      text += " (" + name + " is null) and";
    else
      text += " (" + name + "=" + ExprLiteral(field.Value()) + ") and";
  }
  if (text.size() > 1) text.resize(text.size() - 3);
  return text;
}

namespace {

void InsertIntoUpperBasis(TStaticSet& lower, TStaticSet& upper, const std::string& keysMapping,
                          const std::string& sumsMapping) {
  const std::shared_ptr<TUpperFlipPlan> plan = UpperFlipPlan(keysMapping, sumsMapping);
  const bool found = LocateUpperRow(lower, upper, *plan);
  EditAndPost(upper, [&] { found ? upper.Edit() : upper.Append(); }, [&] {
    if (!found)
      for (size_t i = 0; i < plan->keys; ++i)
        plan->upperFields.Get(upper, i).SetValue(plan->lowerFields.Get(lower, i).Value());
    for (size_t i = 0; i < plan->sums; ++i) {
      const TField* end = plan->lowerFields.Find(lower, plan->SumField(i));
      if (!end) continue;
      TField& dist = plan->upperFields.Get(upper, plan->SumField(i));
      dist.SetAsFloat(found ? SumOf(dist) + SumOf(*end) : SumOf(*end));
    }
    if (found) {
      AddCounters(upper, *plan, 1);
    } else {
      plan->upperFields.Get(upper, plan->CountField()).SetAsInteger(1);
      plan->upperFields.Get(upper, plan->CountFromNextField()).SetAsInteger(1);
    }
  });
}

void EditIntoUpperBasis(TStaticSet& lower, TStaticSet& upper, const std::string& keysMapping,
                        const std::string& sumsMapping) {
  const std::shared_ptr<TUpperFlipPlan> plan = UpperFlipPlan(keysMapping, sumsMapping);
  if (!LocateUpperRow(lower, upper, *plan)) return;
  const TField& lowerCount = plan->lowerFields.Get(lower, plan->CountField());
  const double count = SumOf(lowerCount), oldCount = SumBeforeEdit(lower, lowerCount);
  const int counterChange = count < oldCount ? -1 : count > oldCount ? 1 : 0;
  EditAndPost(upper, [&] { upper.Edit(); }, [&] {
    for (size_t i = 0; i < plan->sums; ++i) {
      const TField* end = plan->lowerFields.Find(lower, plan->SumField(i));
      if (!end) continue;
      TField& dist = plan->upperFields.Get(upper, plan->SumField(i));
      dist.SetAsFloat(SumOf(dist) + SumOf(*end) - SumBeforeEdit(lower, *end));
    }
    if (counterChange != 0) AddCounters(upper, *plan, counterChange);
  });
  if (counterChange < 0 && plan->upperFields.Get(upper, plan->CountField()).AsInteger() == 0) upper.Delete();
}

// Runs `body` with the upper basis's rows filter (uBasisKeysFilter.h) off, when it holds one: the
// upper row of a lower row takes its change even where the screen's filter hides it (a lower row
// typed with other keys than those the filter admits), and is found rather than doubled.
template <class Body>
void WithRowsFilterOff(TStaticSet& upper, const Body& body) {
  if (!RowsFilterOf(upper)) return body();
  TViewGuard view(upper);
  upper.SetOnFilterRecord(HandlerBeneathRowsFilter(upper));
  body();
}

}  // namespace

void FlipInsertToUpperBasis(TStaticSet& lower, TStaticSet& upper, const std::string& keysMapping,
                            const std::string& sumsMapping) {
  WithRowsFilterOff(upper, [&] { InsertIntoUpperBasis(lower, upper, keysMapping, sumsMapping); });
}

void FlipEditToUpperBasis(TStaticSet& lower, TStaticSet& upper, const std::string& keysMapping,
                          const std::string& sumsMapping) {
  WithRowsFilterOff(upper, [&] { EditIntoUpperBasis(lower, upper, keysMapping, sumsMapping); });
}

void FlipChangeToPrevBasisController::Execute(IParamValues* params) {
  static const std::string caller = kFlipToPrevBasisName;
  ComPtr<ILayer> lowerLayer = LayerParam(params, "Базис"), upperLayer = LayerParam(params, "ВерхнийБазис");
  const auto mapping = [&](const char* name) { return ReadParam(params, name, ReadMapping); };
  const TMappingParam keys = mapping("МаппингКлючи"), sums = mapping("МаппингПараметры");
  if (!lowerLayer || !upperLayer || !keys.given || !sums.given) {
    CheckRequiredParams(caller, params, {"Базис", "ВерхнийБазис", "МаппингКлючи", "МаппингПараметры"});
    lowerLayer = RequiredLayerParam(caller, params, "Базис");
    upperLayer = RequiredLayerParam(caller, params, "ВерхнийБазис");
  }
  TStaticSet& lower = *lowerLayer->GetData();
  TStaticSet& upper = *upperLayer->GetData();
  const std::string& keysText = MappingText(caller, keys, "МаппингКлючи");
  const std::string& sumsText = MappingText(caller, sums, "МаппингПараметры");
  if (lower.State() == DataSetState::Edit)
    FlipEditToUpperBasis(lower, upper, keysText, sumsText);
  else if (lower.State() == DataSetState::Insert)
    FlipInsertToUpperBasis(lower, upper, keysText, sumsText);
}

void FlipChangeBasisToGeneralBalance::Execute(IParamValues* params) {
  static const std::string caller = kFlipToGeneralBalanceName;
  static const TBalanceKind kind{"ОбщиеОстатки",
                                 [](int32_t type) -> const char* {
                                   switch (type) {
                                     case kExpensesBasis: return "Расходы";
                                     case kIncomesBasis: return "Доходы";
                                     case kSourcesBasis: return "Источники";
                                     default: return nullptr;
                                   }
                                 },
                                 {{"Доходы", 1}, {"Источники", 1}, {"Расходы", -1}}};
  thread_local TKnownFields fields(BalanceFieldNames(kind));
  FlipIntoBalance(caller, params, kind, fields);
}

void FlipChangeBasisToBalanceForLimits::Execute(IParamValues* params) {
  static const std::string caller = kFlipToBalanceForLimitsName;
  static const TBalanceKind kind{"ОстаткиПоЛимитам",
                                 [](int32_t type) -> const char* {
                                   if (type == kExpensesBasis) return "Сумма";
                                   return type == kIncomesBasis || type == kSourcesBasis ? "Лимит" : nullptr;
                                 },
                                 {{"Лимит", 1}, {"Сумма", -1}}};
  thread_local TKnownFields fields(BalanceFieldNames(kind));
  FlipIntoBalance(caller, params, kind, fields);
}

}  // namespace mv
