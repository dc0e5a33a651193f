#include "amendments/balancing/uBasisFlips.h"

#include <charconv>
#include <functional>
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
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kCount = "Count";
constexpr const char* kCountFromNext = "CntRecFromNextBasis";

double SumOf(const Variant& value) { return value.IsNullOrEmpty() ? 0.0 : value.AsDouble(); }
double SumOf(const TField& field) { return SumOf(field.Value()); }

// The value a field held before the edit in progress: the stored record's. (The old value of
// cached updates goes back to the last commit, so a row edited twice would bring its first change
// again.)
Variant ValueBeforeEdit(TStaticSet& set, const TField& field) {
  if (set.State() != DataSetState::Edit) return field.OldValue();
  set.InitTempBuffer(set.CurrentRecord());
  Variant value = field.Value();
  set.DoneTempBuffer();
  return value;
}

bool IsTextField(const TField& field) { return field.DataType() == FieldType::String || field.DataType() == FieldType::WideString; }

// A mapping parameter: a text, or a string-value object holding it.
std::string MappingParam(const std::string& caller, IParamValues* params, const char* name) {
  const Variant value = params->Get_Value(name);
  if (value.Type() != VarType::Unknown) return value.AsString();
  if (auto box = QueryAs<IValueBox>(value.IfUnknown())) return box->Value().AsString();
  throw EIllegalArgumentException(caller, caller + ".Perform: в " + name + " требуется текст маппинга");
}

int32_t BasisTypeParam(const std::string& caller, IParamValues* params) {
  const Variant value = params->Get_Value("ТипБазиса");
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

// The key values of the current record of `data` for a multi-field locate.
Variant KeyValues(TStaticSet& data, const std::vector<std::string>& keys) {
  std::vector<Variant> values;
  for (const std::string& key : keys) values.push_back(data.FieldByName(key).Value());
  return values.size() == 1 ? values.front() : Variant::MakeArray(values);
}

std::vector<std::string> KeyNames(const std::string& keysMapping) {
  std::vector<std::string> names;
  for (const TNamePair& pair : ReadKeyPairs(keysMapping)) names.push_back(pair.name);
  return names;
}

// What a flip into the upper basis reads of its two mappings: the key columns, and for each sum
// the lower row's end column and the upper row's distributed one.
struct TUpperFlipPlan {
  struct Sum {
    std::string end, dist;
  };
  std::vector<std::string> keys;
  std::string keyList;  // the keys as a locate names them
  std::vector<Sum> sums;
};

// Flips run for every posted row with the same mappings, so a plan is made once per pair of texts
// and thread, and found again by comparing the texts (no key is built at every row). Shared: the
// post of an upper row may run the flips of the basis above it, with other mappings, while this
// one is in use.
std::shared_ptr<const TUpperFlipPlan> UpperFlipPlan(const std::string& keysMapping, const std::string& sumsMapping) {
  struct Known {
    std::string keysMapping, sumsMapping;
    std::shared_ptr<const TUpperFlipPlan> plan;
  };
  constexpr size_t kPlansKept = 32;
  thread_local std::vector<Known> plans;
  for (auto known = plans.rbegin(); known != plans.rend(); ++known)
    if (known->keysMapping == keysMapping && known->sumsMapping == sumsMapping) return known->plan;
  auto plan = std::make_shared<TUpperFlipPlan>();
  plan->keys = KeyNames(keysMapping);
  plan->keyList = JoinNames(plan->keys, ";");
  for (const std::string& sum : MappingNameList(sumsMapping))
    plan->sums.push_back({SumColumn(sum, BasisColumn::End), SumColumn(sum, BasisColumn::Dist)});
  if (plans.size() >= kPlansKept) plans.clear();
  plans.push_back({keysMapping, sumsMapping, plan});
  return plan;
}

// A basis holds one row per key, and flips come for lower rows posted in about the order of the
// upper rows (an operation posts every row in turn): the search starts where the last one ended.
bool LocateUpperRow(TStaticSet& lower, TStaticSet& upper, const TUpperFlipPlan& plan) {
  return !plan.keys.empty() && upper.Locate(plan.keyList, KeyValues(lower, plan.keys), LocateOptions{.fromCursor = true});
}

void AddCounters(TStaticSet& upper, int delta) {
  for (const char* counter : {kCount, kCountFromNext}) {
    TField& field = upper.FieldByName(counter);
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

// The end column of the `year`th planning year's sum.
const std::string& YearEndColumn(size_t year) {
  static const std::vector<std::string> columns = [] {
    std::vector<std::string> names;
    for (const char* sum : kYearSumFields) names.push_back(SumColumn(sum, BasisColumn::End));
    return names;
  }();
  return columns.at(year);
}

// The change a posted basis row brings into one year: SEnd − old SEnd while editing, the whole
// SEnd while inserting.
double ChangeOf(TStaticSet& basis, const TField& end) {
  return basis.State() == DataSetState::Insert ? SumOf(end) : SumOf(end) - SumOf(ValueBeforeEdit(basis, end));
}

// The flip of a basis row into a balance by year: `column` of each planning year's row moves by
// the row's change, and `remainder` recomputes "Остаток".
void FlipIntoBalance(const std::string& caller, IParamValues* params, const char* balanceName,
                     const std::function<const char*(int32_t)>& columnOfType,
                     const std::function<double(TStaticSet&)>& remainder) {
  CheckRequiredParams(caller, params, {"Базис", balanceName, "ТипБазиса"});
  ComPtr<ILayer> basisLayer = RequiredLayerParam(caller, params, "Базис");
  ComPtr<ILayer> balanceLayer = RequiredLayerParam(caller, params, balanceName);
  const int32_t type = BasisTypeParam(caller, params);
  const char* column = columnOfType(type);
  if (!column) throw EBaseException(caller, kUnknownBasisTypeMessage + std::to_string(type));
  TStaticSet& basis = *basisLayer->GetData();
  if (!RecordCounts(basis)) return;
  // The years only pick balance rows: a year set to no number picks none.
  const std::vector<std::string> years = GetPlanningYears(*basisLayer);
  TStaticSet& balance = *balanceLayer->GetData();
  for (size_t i = 0; i < years.size(); ++i) {
    const TField* end = basis.FindField(YearEndColumn(i));
    if (!end || !LocateBalanceYear(balance, years[i])) continue;
    const double change = ChangeOf(basis, *end);
    EditAndPost(balance, [&] { balance.Edit(); }, [&] {
      TField& target = balance.FieldByName(column);
      target.SetAsFloat(SumOf(target) + change);
      balance.FieldByName("Остаток").SetAsFloat(remainder(balance));
    });
  }
}

}  // namespace

bool LocateBalanceYear(TStaticSet& balance, const std::string& year) {
  const TField& yearField = balance.FieldByName("Год");
  // A balance keeps one row per year, and the flips of one posted basis row after another land on
  // the same few rows: the current row is tried before a search.
  const bool onRow = balance.State() == DataSetState::Browse && !balance.IsEmpty() && !yearField.IsNull();
  if (IsTextField(yearField)) return (onRow && yearField.AsString() == year) || balance.Locate("Год", Variant(year));
  int64_t number = 0;
  const auto [end, error] = std::from_chars(year.data(), year.data() + year.size(), number);
  if (error != std::errc() || end != year.data() + year.size()) return false;
  return (onRow && yearField.AsFloat() == static_cast<double>(number)) || balance.Locate("Год", Variant(number));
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
  const std::shared_ptr<const TUpperFlipPlan> plan = UpperFlipPlan(keysMapping, sumsMapping);
  const bool found = LocateUpperRow(lower, upper, *plan);
  EditAndPost(upper, [&] { found ? upper.Edit() : upper.Append(); }, [&] {
    if (!found)
      for (const std::string& key : plan->keys) upper.FieldByName(key).SetValue(lower.FieldByName(key).Value());
    for (const TUpperFlipPlan::Sum& sum : plan->sums) {
      const TField* end = lower.FindField(sum.end);
      if (!end) continue;
      TField& dist = upper.FieldByName(sum.dist);
      dist.SetAsFloat(found ? SumOf(dist) + SumOf(*end) : SumOf(*end));
    }
    if (found) {
      AddCounters(upper, 1);
    } else {
      upper.FieldByName(kCount).SetAsInteger(1);
      upper.FieldByName(kCountFromNext).SetAsInteger(1);
    }
  });
}

void EditIntoUpperBasis(TStaticSet& lower, TStaticSet& upper, const std::string& keysMapping,
                        const std::string& sumsMapping) {
  const std::shared_ptr<const TUpperFlipPlan> plan = UpperFlipPlan(keysMapping, sumsMapping);
  if (!LocateUpperRow(lower, upper, *plan)) return;
  const TField& lowerCount = lower.FieldByName(kCount);
  const double count = SumOf(lowerCount), oldCount = SumOf(ValueBeforeEdit(lower, lowerCount));
  const int counterChange = count < oldCount ? -1 : count > oldCount ? 1 : 0;
  EditAndPost(upper, [&] { upper.Edit(); }, [&] {
    for (const TUpperFlipPlan::Sum& sum : plan->sums) {
      const TField* end = lower.FindField(sum.end);
      if (!end) continue;
      TField& dist = upper.FieldByName(sum.dist);
      dist.SetAsFloat(SumOf(dist) + SumOf(*end) - SumOf(ValueBeforeEdit(lower, *end)));
    }
    if (counterChange != 0) AddCounters(upper, counterChange);
  });
  if (counterChange < 0 && upper.FieldByName(kCount).AsInteger() == 0) upper.Delete();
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
  CheckRequiredParams(caller, params, {"Базис", "ВерхнийБазис", "МаппингКлючи", "МаппингПараметры"});
  TStaticSet& lower = *RequiredLayerParam(caller, params, "Базис")->GetData();
  TStaticSet& upper = *RequiredLayerParam(caller, params, "ВерхнийБазис")->GetData();
  const std::string keys = MappingParam(caller, params, "МаппингКлючи");
  const std::string sums = MappingParam(caller, params, "МаппингПараметры");
  if (lower.State() == DataSetState::Edit)
    FlipEditToUpperBasis(lower, upper, keys, sums);
  else if (lower.State() == DataSetState::Insert)
    FlipInsertToUpperBasis(lower, upper, keys, sums);
}

void FlipChangeBasisToGeneralBalance::Execute(IParamValues* params) {
  static const std::string caller = kFlipToGeneralBalanceName;
  FlipIntoBalance(
      caller, params, "ОбщиеОстатки",
      [](int32_t type) -> const char* {
        switch (type) {
          case kExpensesBasis: return "Расходы";
          case kIncomesBasis: return "Доходы";
          case kSourcesBasis: return "Источники";
          default: return nullptr;
        }
      },
      [](TStaticSet& row) {
        return SumOf(row.FieldByName("Доходы")) + SumOf(row.FieldByName("Источники")) - SumOf(row.FieldByName("Расходы"));
      });
}

void FlipChangeBasisToBalanceForLimits::Execute(IParamValues* params) {
  static const std::string caller = kFlipToBalanceForLimitsName;
  FlipIntoBalance(
      caller, params, "ОстаткиПоЛимитам",
      [](int32_t type) -> const char* {
        if (type == kExpensesBasis) return "Сумма";
        return type == kIncomesBasis || type == kSourcesBasis ? "Лимит" : nullptr;
      },
      [](TStaticSet& row) { return SumOf(row.FieldByName("Лимит")) - SumOf(row.FieldByName("Сумма")); });
}

}  // namespace mv
