#include "platform/zelmar5/uGroupData.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uHashSet.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

EGroupDataError::EGroupDataError(const std::string& message, std::string methodName)
    : EBaseException("TStaticSet", message, std::move(methodName)) {}

namespace {

// =============================================================================================
// The option text

struct OptionItem {
  std::string target;
  std::string source;
};

struct GroupOptions {
  bool allKeys = false;
  std::vector<std::string> keys;
  bool insert = true;
  bool update = true;
  bool copyDefault = true;
  bool hasStatus = false;
  UpdateStatus status = UpdateStatus::Unmodified;
  std::vector<OptionItem> items;
};

[[noreturn]] void FailOptions(std::string_view text, const std::string& detail) {
  throw EGroupDataError("Ошибка в параметрах группировки \"" + std::string(text) + "\": " + detail);
}

bool IsOptionNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c == '.' || c >= 0x80;
}

// Whether `rest` begins with "name=" (blanks allowed around the name; "==" is a comparison).
bool StartsWithAssignment(std::string_view rest) {
  size_t i = 0;
  while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t' || rest[i] == '\r' || rest[i] == '\n')) ++i;
  if (i == rest.size() || (rest[i] >= '0' && rest[i] <= '9')) return false;
  const size_t nameStart = i;
  while (i < rest.size() && IsOptionNameByte(static_cast<unsigned char>(rest[i]))) ++i;
  if (i == nameStart) return false;
  while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
  return i < rest.size() && rest[i] == '=' && (i + 1 == rest.size() || rest[i + 1] != '=');
}

// The "keys=" item keeps its commas: they separate the key names.
bool IsKeysItem(std::string_view item) {
  item = TrimView(item);
  if (item.size() < 4 || !SameText(item.substr(0, 4), "keys")) return false;
  return TrimView(item.substr(4)).starts_with('=');
}

// The items of an option text: split at ";" outside quotes and parentheses, and at a "," there
// that is followed by "name=" (outside the keys item); blanks trimmed, empty items dropped.
std::vector<std::string_view> SplitItems(std::string_view text) {
  std::vector<std::string_view> items;
  char quote = 0;
  int depth = 0;
  size_t start = 0;
  std::optional<bool> keysItem;  // whether the item being read is the keys item, once asked
  auto cut = [&](size_t end) {
    const std::string_view item = TrimView(text.substr(start, end - start));
    if (!item.empty()) items.push_back(item);
    start = end + 1;
    keysItem.reset();
  };
  auto inKeysItem = [&](size_t end) {
    if (!keysItem) keysItem = IsKeysItem(text.substr(start, end - start));
    return *keysItem;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;  // a doubled quote closes and opens again
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      depth = std::max(0, depth - 1);
    } else if (depth == 0 &&
               (c == ';' || (c == ',' && StartsWithAssignment(text.substr(i + 1)) && !inKeysItem(i)))) {
      cut(i);
    }
  }
  cut(text.size());
  return items;
}

bool ParseFlag(std::string_view text, std::string_view name, std::string_view value) {
  if (SameText(value, "true") || value == "1") return true;
  if (SameText(value, "false") || value == "0") return false;
  FailOptions(text, "значение " + std::string(name) + " должно быть true или false, а не \"" + std::string(value) + "\"");
}

GroupOptions ParseOptions(std::string_view text) {
  GroupOptions o;
  for (std::string_view item : SplitItems(text)) {
    const size_t eq = item.find('=');
    if (eq == std::string_view::npos) FailOptions(text, "элемент \"" + std::string(item) + "\" не имеет вида имя=значение");
    const std::string_view name = TrimView(item.substr(0, eq));
    const std::string_view value = TrimView(item.substr(eq + 1));
    if (name.empty()) FailOptions(text, "у элемента \"" + std::string(item) + "\" нет имени");
    if (SameText(name, "keys")) {
      o.allKeys = value == "*";
      o.keys.clear();
      if (!o.allKeys)
        for (const std::string& key : SplitText(value, ','))
          if (!TrimView(key).empty()) o.keys.push_back(Trim(key));
    } else if (SameText(name, "insert")) {
      o.insert = ParseFlag(text, name, value);
    } else if (SameText(name, "update")) {
      o.update = ParseFlag(text, name, value);
    } else if (SameText(name, "default")) {
      o.copyDefault = ParseFlag(text, name, value);
    } else if (SameText(name, "$updatestatus")) {
      if (value.size() != 1 || value[0] < '0' || value[0] > '3')
        FailOptions(text, "$UpdateStatus принимает 0, 1, 2 или 3, а не \"" + std::string(value) + "\"");
      o.hasStatus = true;
      o.status = static_cast<UpdateStatus>(value[0] - '0');
    } else {
      o.items.push_back({std::string(name), std::string(value)});
    }
  }
  return o;
}

// =============================================================================================
// Working memory

// Vectors a grouping works in, kept per thread from one grouping to the next with their room: a
// repeated grouping neither allocates nor faults in fresh pages. A vector of more than kKeepBytes
// is let go, and a thread keeps a few vectors of each kind at most.
template <class T>
class Shelf {
 public:
  static std::vector<T> Take() {
    auto& kept = Kept();
    if (kept.empty()) return {};
    std::vector<T> v = std::move(kept.back());
    kept.pop_back();
    return v;
  }
  static void Give(std::vector<T>&& v) {
    auto& kept = Kept();
    if (v.capacity() * sizeof(T) > kKeepBytes || kept.size() >= kKeepVectors) return;
    v.clear();
    kept.push_back(std::move(v));
  }

 private:
  static constexpr size_t kKeepBytes = size_t{64} << 20;
  static constexpr size_t kKeepVectors = 8;
  static std::vector<std::vector<T>>& Kept() {
    thread_local std::vector<std::vector<T>> kept;
    return kept;
  }
};

// A vector taken from the shelf and given back when it goes.
template <class T>
class WorkVector : public std::vector<T> {
 public:
  WorkVector() : std::vector<T>(Shelf<T>::Take()) {}
  ~WorkVector() { Shelf<T>::Give(std::move(static_cast<std::vector<T>&>(*this))); }
  WorkVector(const WorkVector&) = delete;
  WorkVector& operator=(const WorkVector&) = delete;
};

// =============================================================================================
// Values

void WriteScalar(Column& column, RecBuf b, const ExprScalar& v) {
  switch (v.kind) {
    case ExprKind::Null: column.SetNull(b); break;
    case ExprKind::Number:
      if (column.Kind() == StorageKind::Text) column.SetString(b, ExprNumberText(v.num));
      else column.SetFloat(b, v.num);
      break;
    case ExprKind::String: column.SetString(b, v.str); break;
  }
}

bool IsIntegerColumn(const Column& c) {
  return c.Kind() == StorageKind::Int32 || c.Kind() == StorageKind::Bool ||
         (c.Kind() == StorageKind::Int64 && c.Type() != FieldType::Currency);
}

constexpr int64_t kCurrencyUnits = 10000;

// =============================================================================================
// Aggregates

enum class AggFn { Sum, Min, Max, Avg, Count, List };

// The group's value of sum, min or max folded with the value a target row holds.
template <class T>
T Fold(AggFn fn, T group, T held) {
  if (fn == AggFn::Sum) return group + held;
  return fn == AggFn::Min ? std::min(group, held) : std::max(group, held);
}

AggFn AggFnOf(const std::string& name) {
  if (name == "sum") return AggFn::Sum;
  if (name == "min") return AggFn::Min;
  if (name == "max") return AggFn::Max;
  if (name == "avg") return AggFn::Avg;
  if (name == "count") return AggFn::Count;
  return AggFn::List;
}

constexpr uint32_t kNoGroup = UINT32_MAX;

// A group's running value of an aggregate and how many non-null values went into it.
template <class T>
struct Running {
  T value{};
  int64_t count = 0;
};

// A sum or mean of a Float column without nulls: the values to add and the groups' running
// values they go into. The grouping adds up all of these in one walk over the rows (AddSums); as
// every row has a value, each group's count of them is kept once for all terms.
struct SumTerm {
  const double* data;
  Running<double>* states;  // .value only
};

// Adds rows[i] into group groups[i] (kNoGroup: none) of K terms at once, counting the rows of each
// group in `rowsAdded` unless it is null.
template <size_t K>
void AddSumsOf(const RecBuf* rows, const uint32_t* groups, size_t count, const SumTerm* terms, int64_t* rowsAdded) {
  SumTerm t[K];
  std::copy_n(terms, K, t);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t g = groups[i];
    if (g == kNoGroup) continue;
    const RecBuf r = rows[i];
    if (rowsAdded) ++rowsAdded[g];
    for (size_t k = 0; k < K; ++k) t[k].states[g].value += t[k].data[r];
  }
}

// One walk per four terms: the group and row of each row are read once for all of them.
void AddSums(const RecBuf* rows, const uint32_t* groups, size_t count, const std::vector<SumTerm>& terms,
             int64_t* rowsAdded) {
  for (size_t k = 0; k < terms.size();) {
    const SumTerm* next = terms.data() + k;
    int64_t* counts = k == 0 ? rowsAdded : nullptr;
    switch (std::min<size_t>(terms.size() - k, 4)) {
      case 1: AddSumsOf<1>(rows, groups, count, next, counts); k += 1; break;
      case 2: AddSumsOf<2>(rows, groups, count, next, counts); k += 2; break;
      case 3: AddSumsOf<3>(rows, groups, count, next, counts); k += 3; break;
      default: AddSumsOf<4>(rows, groups, count, next, counts); k += 4; break;
    }
  }
}

// Which group the aggregates answer for, and whether rows are still being added.
struct GroupCursor {
  uint32_t group = 0;
  bool accumulating = false;
};

// One aggregate of an option item: a running value per group.
class Aggregate {
 public:
  // `source` holds the rows the argument reads.
  Aggregate(AggFn fn, ExprNodePtr arg, const GroupCursor& cursor, std::string text, const TRelation& source)
      : fn_(fn), arg_(std::move(arg)), cursor_(cursor), item_(std::move(text)) {
    argColumn_ = arg_->AsColumn();
    // The source stays as it is while the grouping reads it: a column without a null is added up
    // without looking at its null flags.
    argHoldsNoNull_ = argColumn_ && !source.HoldsNull(*argColumn_);
  }

  // How the value is kept, once the field it is written into is known (none: inside an
  // expression).
  void Configure(const Column* target) {
    if (fn_ == AggFn::List || ((fn_ == AggFn::Sum || fn_ == AggFn::Min || fn_ == AggFn::Max) &&
                               (target ? target->Kind() == StorageKind::Text : arg_->Type() == StaticType::String))) {
      domain_ = Domain::Text;
    } else if (fn_ != AggFn::Avg && argColumn_ && IsIntegerColumn(*argColumn_)) {
      domain_ = Domain::Exact;
      scale_ = 1;
    } else if (fn_ != AggFn::Avg && argColumn_ && argColumn_->Type() == FieldType::Currency) {
      domain_ = Domain::Exact;
      scale_ = kCurrencyUnits;
    } else {
      domain_ = Domain::Real;
    }
  }

  StaticType ResultType() const {
    if (fn_ == AggFn::Count || fn_ == AggFn::Avg) return StaticType::Number;
    return fn_ == AggFn::List ? StaticType::String : arg_->Type();
  }

  // Whether the rows are added up as a SumTerm, by AddSums instead of AddRows.
  bool IsSumTerm() const {
    return (fn_ == AggFn::Sum || fn_ == AggFn::Avg) && domain_ == Domain::Real && argHoldsNoNull_ &&
           argColumn_->Kind() == StorageKind::Float64;
  }
  // Valid until the next Grow.
  SumTerm Term() { return {argColumn_->FloatData(), real_.data()}; }
  // Where a SumTerm's values are counted, per group (the grouping's, shared by all its terms).
  void CountIn(const std::vector<int64_t>& rowsAdded) { rowsAdded_ = &rowsAdded; }

  // Room for `groups` groups, made half again at a time.
  void Grow(size_t groups) {
    switch (domain_) {
      case Domain::Exact: return GrowStates(whole_, groups);
      case Domain::Real: return GrowStates(real_, groups);
      case Domain::Text: return GrowStates(texts_, groups);
    }
  }

  // Adds the rows of a merge: rows[i] to group groups[i] (kNoGroup: the row joins none).
  void AddRows(const RecBuf* rows, const uint32_t* groups, size_t count) {
    if (argColumn_ && domain_ != Domain::Text) {
      const uint64_t* nulls = argColumn_->NullWords();
      switch (argColumn_->Kind()) {
        case StorageKind::Int32: return AddColumn(rows, groups, count, nulls, argColumn_->Int32Data());
        case StorageKind::Bool: return AddColumn(rows, groups, count, nulls, argColumn_->BoolData());
        case StorageKind::Float64: return AddColumn(rows, groups, count, nulls, argColumn_->FloatData());
        case StorageKind::Int64:
          // Currency is kept in ten-thousandths: exact sums take them as they are.
          if (domain_ == Domain::Exact || argColumn_->Type() != FieldType::Currency)
            return AddColumn(rows, groups, count, nulls, argColumn_->Int64Data());
          break;
        default: break;
      }
    }
    EvalContext ctx;
    for (size_t i = 0; i < count; ++i) {
      if (groups[i] == kNoGroup) continue;
      ctx.buffer = rows[i];
      AddValue(groups[i], arg_->Eval(ctx));
    }
  }

  // The group's value folded into (or, for avg and inside expressions, put in place of) the value
  // the field holds at `b`.
  void Write(uint32_t g, Column& column, RecBuf b, bool fold) const {
    const int64_t n = CountOf(g);
    const bool base = fold && !column.IsNull(b);
    if (fn_ == AggFn::Count) {
      if (column.Kind() == StorageKind::Float64) column.SetFloat(b, (base ? column.GetFloat(b) : 0) + static_cast<double>(n));
      else column.SetInt(b, (base ? column.GetInt(b) : 0) + n);
      return;
    }
    if (n == 0) {
      if (!fold) column.SetNull(b);  // nothing to fold in: a held value stays as it is
      return;
    }
    switch (domain_) {
      case Domain::Exact:
        if (column.Type() == FieldType::Currency) {
          int64_t v = whole_[g].value * (kCurrencyUnits / scale_);
          if (base) v = Fold(fn_, v, column.Int64Data()[b]);
          column.MutableInt64Data()[b] = v;
          column.SetNotNull(b);
        } else if (scale_ == 1 && IsIntegerColumn(column)) {
          column.SetInt(b, base ? Fold(fn_, whole_[g].value, column.GetInt(b)) : whole_[g].value);
        } else {
          const double v = static_cast<double>(whole_[g].value) / static_cast<double>(scale_);
          column.SetFloat(b, base ? Fold(fn_, v, column.GetFloat(b)) : v);
        }
        return;
      case Domain::Real: {
        if (fn_ == AggFn::Avg) {
          column.SetFloat(b, real_[g].value / static_cast<double>(n));
          return;
        }
        column.SetFloat(b, base ? Fold(fn_, real_[g].value, column.GetFloat(b)) : real_[g].value);
        return;
      }
      case Domain::Text: {
        const std::string& v = texts_[g].value;
        if (!base) {
          column.SetString(b, v);
          return;
        }
        const std::string held = column.GetString(b);
        if (fn_ == AggFn::Sum) column.SetString(b, held + v);
        else if (fn_ == AggFn::List) column.SetString(b, held.empty() ? v : held + "," + v);
        else if (fn_ == AggFn::Min ? v < held : v > held) column.SetString(b, v);
        return;
      }
    }
  }

  // The group's value inside an expression.
  ExprScalar Result() {
    if (cursor_.accumulating)
      throw EGroupDataError("Агрегатные функции нельзя вкладывать одну в другую: " + item_);
    const uint32_t g = cursor_.group;
    const int64_t n = CountOf(g);
    if (fn_ == AggFn::Count) return ExprScalar::Number(static_cast<double>(n));
    if (n == 0) return ExprScalar::Null();
    switch (domain_) {
      case Domain::Exact: return ExprScalar::Number(static_cast<double>(whole_[g].value) / static_cast<double>(scale_));
      case Domain::Real:
        return ExprScalar::Number(fn_ == AggFn::Avg ? real_[g].value / static_cast<double>(n) : real_[g].value);
      case Domain::Text: return ExprScalar::String(texts_[g].value);
    }
    return ExprScalar::Null();
  }

 private:
  enum class Domain { Exact, Real, Text };

  // The tight loops over a column of plain numbers.
  template <class T>
  void AddColumn(const RecBuf* rows, const uint32_t* groups, size_t count, const uint64_t* nulls, const T* data) {
    if (domain_ == Domain::Exact) AddColumnTo(rows, groups, count, nulls, data, whole_);
    else AddColumnTo(rows, groups, count, nulls, data, real_);
  }

  template <class T, class V>
  void AddColumnTo(const RecBuf* rows, const uint32_t* groups, size_t count, const uint64_t* nulls, const T* data,
                   std::vector<Running<V>>& states) {
    if (argHoldsNoNull_) AddValues<false>(rows, groups, count, nulls, data, states);
    else AddValues<true>(rows, groups, count, nulls, data, states);
  }

  template <bool kMayBeNull, class T, class V>
  void AddValues(const RecBuf* rows, const uint32_t* groups, size_t count, const uint64_t* nulls, const T* data,
                 std::vector<Running<V>>& states) {
    if (fn_ == AggFn::Sum || fn_ == AggFn::Avg) {
      Running<V>* state = states.data();
      for (size_t i = 0; i < count; ++i) {
        const uint32_t g = groups[i];
        const RecBuf r = rows[i];
        if (g == kNoGroup || (kMayBeNull && NullFlags::IsNull(nulls, r))) continue;
        state[g].value += static_cast<V>(data[r]);
        ++state[g].count;
      }
      return;
    }
    for (size_t i = 0; i < count; ++i) {
      const uint32_t g = groups[i];
      const RecBuf r = rows[i];
      if (g != kNoGroup && !(kMayBeNull && NullFlags::IsNull(nulls, r))) Combine(g, states, static_cast<V>(data[r]));
    }
  }

  void AddValue(uint32_t g, const ExprScalar& x) {
    if (x.IsNull()) return;
    if (domain_ == Domain::Text) {
      Running<std::string>& state = texts_[g];
      const int64_t n = ++state.count;
      const std::string v = ExprScalarText(x);
      if (fn_ == AggFn::Sum) state.value += v;
      else if (fn_ == AggFn::List) state.value += (n == 1 ? "" : ",") + v;
      else if (n == 1 || (fn_ == AggFn::Min ? v < state.value : v > state.value)) state.value = v;
      return;
    }
    // A count takes any value that is not null, a number or not.
    const double v = fn_ == AggFn::Count ? 0 : x.kind == ExprKind::Number ? x.num : ParseNumber(x.str);
    if (domain_ == Domain::Exact) Combine(g, whole_, static_cast<int64_t>(std::llround(v * static_cast<double>(scale_))));
    else Combine(g, real_, v);
  }

  template <class T>
  void Combine(uint32_t g, std::vector<Running<T>>& states, T v) {
    Running<T>& state = states[g];
    const int64_t n = ++state.count;
    if (fn_ == AggFn::Count) return;
    T& a = state.value;
    if (fn_ == AggFn::Sum || fn_ == AggFn::Avg) a += v;
    else if (n == 1) a = v;
    else a = fn_ == AggFn::Min ? std::min(a, v) : std::max(a, v);
  }

  double ParseNumber(std::string_view text) const {
    double d;
    if (!TryParseNumber(text, d))
      throw EGroupDataError("Значение \"" + std::string(text) + "\" не является числом: " + item_);
    return d;
  }

  AggFn fn_;
  ExprNodePtr arg_;
  const Column* argColumn_ = nullptr;
  const GroupCursor& cursor_;
  std::string item_;  // the option item, for messages
  Domain domain_ = Domain::Real;
  int64_t scale_ = 1;
  bool argHoldsNoNull_ = false;
  const std::vector<int64_t>* rowsAdded_ = nullptr;  // a SumTerm's counts
  template <class T>
  static void GrowStates(std::vector<Running<T>>& states, size_t groups) {
    if (groups > states.size()) states.resize(std::max({groups, states.size() * 2, states.capacity()}));
  }

  int64_t CountOf(uint32_t g) const {
    if (rowsAdded_) return (*rowsAdded_)[g];
    switch (domain_) {
      case Domain::Exact: return whole_[g].count;
      case Domain::Real: return real_[g].count;
      case Domain::Text: return texts_[g].count;
    }
    return 0;
  }

  WorkVector<Running<int64_t>> whole_;
  WorkVector<Running<double>> real_;
  WorkVector<Running<std::string>> texts_;
};

class AggregateNode : public ExprNode {
 public:
  explicit AggregateNode(Aggregate& aggregate) : ExprNode(aggregate.ResultType()), aggregate_(aggregate) {}
  ExprScalar Eval(EvalContext&) override { return aggregate_.Result(); }
  Aggregate& Target() const { return aggregate_; }

 private:
  Aggregate& aggregate_;
};

// Names of an option item: source fields, "dest." and a target field, aggregates.
class GroupBinder : public IExprBinder {
 public:
  GroupBinder(TRelation& source, TRelation& target, const GroupCursor& cursor,
              std::vector<std::unique_ptr<Aggregate>>& aggregates)
      : source_(source), target_(target), cursor_(cursor), aggregates_(aggregates) {}

  void Begin(const std::string* item, bool allowAggregates) {
    item_ = item;
    allowAggregates_ = allowAggregates;
  }

  ExprNodePtr BindIdentifier(const std::string& name, bool, int position) override {
    if (const int i = source_.FindColumn(name); i >= 0) return MakeColumnNode(source_.ColumnAt(i));
    if (StartsText("dest.", name))
      if (const int i = target_.FindColumn(std::string_view(name).substr(5)); i >= 0)
        return MakeColumnNode(target_.ColumnAt(i), true);
    Fail(position, "поле \"" + name + "\" не найдено");
  }

  ExprNodePtr BindAggregate(const std::string& name, std::vector<ExprNodePtr> args, int position) override {
    if (!allowAggregates_) Fail(position, "ключ группировки не может задаваться агрегатной функцией " + name);
    if (args.size() != 1) Fail(position, "функции " + name + " нужен один аргумент");
    aggregates_.push_back(std::make_unique<Aggregate>(AggFnOf(name), std::move(args[0]), cursor_, *item_, source_));
    return std::make_unique<AggregateNode>(*aggregates_.back());
  }

 private:
  TRelation& source_;
  TRelation& target_;
  const GroupCursor& cursor_;
  std::vector<std::unique_ptr<Aggregate>>& aggregates_;
  const std::string* item_ = nullptr;
  bool allowAggregates_ = true;
};

// =============================================================================================
// The plan: what each target field gets

struct Assignment {
  enum class Kind { Copy, Value, Aggregate };
  Assignment(Column* column, Kind kind) : column(column), kind(kind) {}
  Column* column;
  Kind kind;
  const Column* source = nullptr;           // Copy
  std::unique_ptr<TExpression> expression;  // Value (the compiled item for the others too)
  Aggregate* aggregate = nullptr;           // Aggregate
};

struct KeyPart {
  explicit KeyPart(Column* column) : column(column) {}
  Column* column;
  const Column* source = nullptr;           // the source field of the same name
  std::unique_ptr<TExpression> expression;  // the item that assigns the key
};

class GroupPlan {
 public:
  // `source` is null for a grouping of the set onto itself.
  GroupPlan(TStaticSet& target, TStaticSet* source, const GroupOptions& options, std::string_view text)
      : target_(target), text_(text) {
    TRelation& src = source ? source->Relation() : target.Relation();
    GroupBinder binder(src, target.Relation(), cursor, aggregates);
    CompileItems(options, binder);
    if (!source) return;
    if (!options.allKeys) ResolveKeys(options, src);
    if (options.copyDefault) AddDefaultCopies(src);
  }

  GroupCursor cursor;
  std::vector<std::unique_ptr<Aggregate>> aggregates;
  std::vector<Assignment> assignments;
  std::vector<KeyPart> keys;

 private:
  void CompileItems(const GroupOptions& options, GroupBinder& binder) {
    TRelation& rel = target_.Relation();
    for (const OptionItem& item : options.items) {
      const int column = rel.FindColumn(item.target);
      if (column < 0) FailOptions(text_, "поле \"" + item.target + "\" не найдено");
      // A field assigned twice keeps the last assignment.
      std::erase_if(assignments, [&](const Assignment& a) { return a.column == &rel.ColumnAt(column); });
      const std::string itemText = item.target + "=" + item.source;
      const size_t firstAggregate = aggregates.size();
      binder.Begin(&itemText, true);
      Assignment a(&rel.ColumnAt(column), Assignment::Kind::Value);
      a.expression = TExpression::Compile(item.source, binder);
      auto* top = dynamic_cast<AggregateNode*>(&a.expression->Root());
      for (size_t i = firstAggregate; i < aggregates.size(); ++i)
        aggregates[i]->Configure(top && &top->Target() == aggregates[i].get() ? a.column : nullptr);
      if (top) {
        a.kind = Assignment::Kind::Aggregate;
        a.aggregate = &top->Target();
      } else if ((a.source = a.expression->Root().AsColumn()) != nullptr) {
        a.kind = Assignment::Kind::Copy;
      }
      assignments.push_back(std::move(a));
    }
  }

  const Assignment* AssignmentOf(const Column& column) const {
    for (const Assignment& a : assignments)
      if (a.column == &column) return &a;
    return nullptr;
  }

  void ResolveKeys(const GroupOptions& options, TRelation& src) {
    TRelation& rel = target_.Relation();
    std::vector<int> columns;
    for (const std::string& name : options.keys) {
      const int i = rel.FindColumn(name);
      if (i < 0) FailOptions(text_, "ключевое поле \"" + name + "\" не найдено");
      if (std::find(columns.begin(), columns.end(), i) == columns.end()) columns.push_back(i);
    }
    for (int i : columns) {
      Column& column = rel.ColumnAt(i);
      KeyPart key(&column);
      auto a = std::find_if(assignments.begin(), assignments.end(), [&](const Assignment& x) { return x.column == &column; });
      if (a != assignments.end()) {
        if (a->kind == Assignment::Kind::Aggregate)
          FailOptions(text_, "ключевое поле \"" + column.Name() + "\" не может задаваться агрегатной функцией");
        key.source = a->source;
        key.expression = std::move(a->expression);
        assignments.erase(a);  // a key is written only into new rows, from its group
      } else {
        const int s = src.FindColumn(column.Name());
        if (s < 0) FailOptions(text_, "ключевого поля \"" + column.Name() + "\" нет в источнике");
        key.source = &src.ColumnAt(s);
      }
      keys.push_back(std::move(key));
    }
  }

  void AddDefaultCopies(TRelation& src) {
    TRelation& rel = target_.Relation();
    for (int i = 0; i < rel.ColumnCount(); ++i) {
      Column& column = rel.ColumnAt(i);
      if (target_.Fields(i).IsCalculated() || AssignmentOf(column) ||
          std::any_of(keys.begin(), keys.end(), [&](const KeyPart& k) { return k.column == &column; }))
        continue;
      const int s = src.FindColumn(column.Name());
      if (s < 0) continue;
      Assignment a(&column, Assignment::Kind::Copy);
      a.source = &src.ColumnAt(s);
      assignments.push_back(std::move(a));
    }
  }

  TStaticSet& target_;
  std::string_view text_;
};

// =============================================================================================
// Keys

uint64_t Mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

constexpr uint64_t kKeysSeed = 0x243f6a8885a308d3ULL;
constexpr uint64_t kNullHash = 0x9e3779b97f4a7c15ULL;

// Every grouping hashes with a seed of its own, drawn at random: keys chosen so that their hashes
// collide (and the grouping slows to a crawl) cannot be known in advance.
uint64_t NewGroupingSeed() {
  static const uint64_t base = [] {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
  }();
  static std::atomic<uint64_t> groupings{0};
  return Mix(base + groupings.fetch_add(1, std::memory_order_relaxed) * kNullHash);
}

// One-to-one for a given seed: equal hashes of two integers mean equal integers.
uint64_t HashInteger(int64_t v, uint64_t seed) { return Mix(static_cast<uint64_t>(v) ^ seed); }

uint64_t HashValue(const Column& c, RecBuf b, bool noCase, uint64_t seed) {
  if (c.IsNull(b)) return kNullHash;
  switch (c.Kind()) {
    case StorageKind::Int32: return HashInteger(c.Int32Data()[b], seed);
    case StorageKind::Int64: return HashInteger(c.Int64Data()[b], seed);
    case StorageKind::Bool: return Mix(c.BoolData()[b] ^ seed);
    case StorageKind::Float64: {
      const double d = c.FloatData()[b];
      return Mix(std::bit_cast<uint64_t>(d == 0 ? 0.0 : d) ^ seed);  // -0 equals 0
    }
    case StorageKind::Text:
      return Mix(seed ^ (noCase ? TextHashNoCase{}(c.Text(b)) : std::hash<std::string_view>{}(c.Text(b))));
    case StorageKind::Var: {
      const std::string text = c.VarData()[b].AsString();
      return Mix(seed ^ (noCase ? TextHashNoCase{}(text) : std::hash<std::string>{}(text)));
    }
  }
  return 0;
}

// Two values of columns that keep their values alike (the same storage).
bool SameKeyValue(const Column& a, RecBuf ra, const Column& b, RecBuf rb, bool noCase) {
  const bool na = a.IsNull(ra), nb = b.IsNull(rb);
  if (na || nb) return na == nb;
  switch (a.Kind()) {
    case StorageKind::Int32: return a.Int32Data()[ra] == b.Int32Data()[rb];
    case StorageKind::Int64: return a.Int64Data()[ra] == b.Int64Data()[rb];
    case StorageKind::Bool: return a.BoolData()[ra] == b.BoolData()[rb];
    case StorageKind::Float64: return a.FloatData()[ra] == b.FloatData()[rb];
    case StorageKind::Text:
      return noCase ? SameText(a.Text(ra), b.Text(rb)) : a.Text(ra) == b.Text(rb);
    case StorageKind::Var: {
      const Variant &x = a.VarData()[ra], &y = b.VarData()[rb];
      return noCase && x.IsString() && y.IsString() ? SameText(x.AsString(), y.AsString()) : x.Compare(y) == 0;
    }
  }
  return false;
}

// Whether a key can be matched on the source's own column: it holds its values as the target's
// does, so copying them would change nothing.
bool MatchesInPlace(const Column& source, const Column& target) {
  if (source.Kind() != target.Kind() || source.Kind() == StorageKind::Var ||
      (source.Type() == FieldType::Currency) != (target.Type() == FieldType::Currency))
    return false;
  const bool cuts = (target.Type() == FieldType::String || target.Type() == FieldType::WideString) && target.Size() > 0;
  return !cuts || ((source.Type() == FieldType::String || source.Type() == FieldType::WideString) && source.Size() > 0 &&
                   source.Size() <= target.Size());
}

// Work slots of the target's store, freed when the grouping ends however it ends.
class ScratchSlots {
 public:
  explicit ScratchSlots(TRelation& rel) : rel_(rel) {}
  ScratchSlots(const ScratchSlots&) = delete;
  ScratchSlots& operator=(const ScratchSlots&) = delete;
  ~ScratchSlots() {
    for (RecBuf b : slots_) rel_.FreeSlot(b);
  }
  RecBuf New() {
    slots_.push_back(rel_.NewScratch());
    return slots_.back();
  }

 private:
  TRelation& rel_;
  std::vector<RecBuf> slots_;
};

// =============================================================================================
// The grouping

// A target row the grouping changes: its new values wait in `values`, or are the fields of the
// source row `from` that the items copy (both kNoBuffer: only its status changes).
struct RowUpdate {
  RecBuf row;
  RecBuf values;
  RecBuf from = kNoBuffer;
};

// Whether a field that takes the value of a source field holding its values alike (MatchesInPlace)
// keeps the value it has, as Column::SameValue tells it (NaN keeps NaN).
bool CopyKeeps(const Column& target, RecBuf row, const Column& source, RecBuf from) {
  if (target.Kind() == StorageKind::Float64 && !target.IsNull(row) && !source.IsNull(from) &&
      std::isnan(target.FloatData()[row]) && std::isnan(source.FloatData()[from]))
    return true;
  return SameKeyValue(target, row, source, from, false);
}

class Grouper {
 public:
  Grouper(TStaticSet& target, GroupPlan& plan, const GroupOptions& options)
      : target_(target), rel_(target.Relation()), plan_(plan), options_(options), noCase_(!target.CaseSensitiveKeys()),
        copiesInPlace_(std::all_of(plan.assignments.begin(), plan.assignments.end(),
                                   [](const Assignment& a) {
                                     return a.kind == Assignment::Kind::Copy && MatchesInPlace(*a.source, *a.column);
                                   })),
        noAggregates_(plan.aggregates.empty()),
        slots_(rel_) {
    values_ = slots_.New();
    for (auto& a : plan_.aggregates)
      if (a->IsSumTerm()) a->CountIn(sumRows_);
  }
  Grouper(const Grouper&) = delete;
  Grouper& operator=(const Grouper&) = delete;
  // The new rows of a grouping that failed never join the set.
  ~Grouper() {
    if (committed_) return;
    for (const Group& group : groups_)
      if (group.isNew) rel_.FreeSlot(group.rep);
  }

  void GroupFrom(TStaticSet& source) {
    const std::vector<RecBuf>& sources = source.ViewRecords();
    if (options_.allKeys && noAggregates_) return CopyEveryRow(sources);
    source_ = &source.Relation();
    if (options_.allKeys) {
      EveryRowNew keys;
      MergeBy(sources, 0, keys);
    } else {
      IndexTargets(sources);
      MergeSources(sources);
    }
    // Without update the rows a group matches take nothing from it.
    if (!options_.update)
      for (uint32_t g = 0; g < groups_.size(); ++g)
        if (!groups_[g].isNew) lastSource_[g] = kNoBuffer;
    for (uint32_t g = 0; g < groups_.size(); ++g) {
      const Group& group = groups_[g];
      const RecBuf last = lastSource_[g];
      if (last == kNoBuffer) continue;
      if (group.isNew) {
        Evaluate(g, last, group.rep);
        CopyAssigned(values_, group.rep);
        inserted_.push_back(group.rep);
        continue;
      }
      if (copiesInPlace_) {
        StageCopy(group.rep, last);
        for (uint32_t i = group.more; i != kNone; i = extra_[i].next) StageCopy(extra_[i].row, last);
        continue;
      }
      Evaluate(g, last, group.rep);
      Stage(group.rep);
      for (uint32_t i = group.more; i != kNone; i = extra_[i].next) {
        Evaluate(g, last, extra_[i].row);
        Stage(extra_[i].row);
      }
    }
    Commit();
  }

  // keys=* without aggregates (the usual pump of a fetched set into a layer): every source row
  // becomes a new row, its items written straight into it. Items read the target row as the
  // general path shows it to them, empty: values_ is never written here.
  void CopyEveryRow(const std::vector<RecBuf>& sources) {
    if (options_.insert) {
      rel_.Reserve(rel_.SlotCapacity() + sources.size());
      inserted_.reserve(sources.size());
      EvalContext ctx;
      ctx.other = values_;
      try {
        for (RecBuf s : sources) {
          const RecBuf row = rel_.NewScratch();
          inserted_.push_back(row);
          ctx.buffer = s;
          for (Assignment& a : plan_.assignments) {
            if (a.kind == Assignment::Kind::Copy) a.column->CopyValueFrom(*a.source, s, row);
            else WriteScalar(*a.column, row, a.expression->Eval(ctx));
          }
        }
      } catch (...) {
        for (RecBuf rep : inserted_) rel_.FreeSlot(rep);
        throw;
      }
    }
    Commit();
  }

  // Every visible row is its own source and group.
  void GroupSelf() {
    const std::vector<RecBuf> rows = target_.VisibleRecords();
    std::vector<uint32_t> groups(rows.size());
    for (uint32_t i = 0; i < rows.size(); ++i) groups[i] = i;
    for (auto& a : plan_.aggregates) a->Grow(rows.size());
    sumRows_.assign(rows.size(), 0);
    Accumulate(rows.data(), groups.data(), rows.size());
    for (uint32_t i = 0; i < rows.size(); ++i) {
      Evaluate(i, rows[i], rows[i], false);
      Stage(rows[i]);
    }
    Commit();
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  struct Group {
    RecBuf rep;             // a matched target row, or the new row of the group
    uint32_t more = kNone;  // further matched target rows (a list in extra_)
    bool isNew = false;
  };
  struct Extra {
    RecBuf row;
    uint32_t next;
  };
  // Open addressing over the groups: a slot holds a group's key hash and its number + 1 (0: free).
  struct Slot {
    uint64_t hash = 0;
    uint32_t group = 0;
  };

  // Keys are read from `columns` (the key columns of the target, or of the source when they
  // match in place) at a buffer.
  using KeyColumns = std::vector<const Column*>;

  // The hash of a row's keys: a single key's own hash, or each key's hash mixed into the ones
  // before it.
  uint64_t HashKeys(const KeyColumns& columns, RecBuf b) const {
    if (columns.size() == 1) return HashValue(*columns[0], b, noCase_, seed_);
    uint64_t h = kKeysSeed;
    for (const Column* c : columns) h = Mix(h ^ HashValue(*c, b, noCase_, seed_));
    return h;
  }

  bool SameKeys(RecBuf rep, const KeyColumns& columns, RecBuf b) const {
    for (size_t k = 0; k < columns.size(); ++k)
      if (!SameKeyValue(*plan_.keys[k].column, rep, *columns[k], b, noCase_)) return false;
    return true;
  }

  uint32_t Find(uint64_t hash, const KeyColumns& columns, RecBuf b) const {
    return FindWith(hash, [&](RecBuf rep) { return SameKeys(rep, columns, b); });
  }

  // The group of that hash whose row `same` accepts.
  template <class Same>
  uint32_t FindWith(uint64_t hash, Same same) const {
    if (table_.empty()) return kNone;
    const size_t mask = table_.size() - 1;
    for (size_t i = hash & mask; table_[i].group != 0; i = (i + 1) & mask)
      if (table_[i].hash == hash && same(groups_[table_[i].group - 1].rep)) return table_[i].group - 1;
    return kNone;
  }

  KeyColumns TargetKeyColumns() const {
    KeyColumns columns;
    for (const KeyPart& k : plan_.keys) columns.push_back(k.column);
    return columns;
  }

  uint32_t AddGroup(RecBuf rep, bool isNew) {
    const uint32_t g = static_cast<uint32_t>(groups_.size());
    groups_.push_back({rep, kNone, isNew});
    lastSource_.push_back(kNoBuffer);
    sumRows_.push_back(0);
    for (auto& a : plan_.aggregates) a->Grow(groups_.size());
    return g;
  }

  // Makes a group findable by the hash of its keys.
  void IndexGroup(uint32_t g, uint64_t hash) {
    if ((indexed_ + 1) * 2 > table_.size()) Rehash(std::max<size_t>(64, table_.size() * 2));
    Place({hash, g + 1});
    ++indexed_;
  }

  void Place(const Slot& slot) {
    const size_t mask = table_.size() - 1;
    size_t i = slot.hash & mask;
    while (table_[i].group != 0) i = (i + 1) & mask;
    table_[i] = slot;
  }

  void Rehash(size_t size) {
    WorkVector<Slot> old;
    old.swap(table_);
    table_.assign(size, Slot{});
    for (const Slot& slot : old)
      if (slot.group != 0) Place(slot);
  }

  // The hashes of the values one key of the source rows holds (a hash set, some false matches
  // allowed): a target row whose value of that key hashes to none of them matches no source row.
  struct CandidateFilter {
    const Column* column = nullptr;  // the target's key column; none: every row is a candidate
    THashSet hashes;
    bool Admits(RecBuf t, bool noCase, uint64_t seed) const {
      return hashes.Holds(HashValue(*column, t, noCase, seed));
    }
  };

  // Of the keys the source holds as the target does (MatchesInPlace), the one whose values are
  // the most varied among the source rows, when the target has far more rows than the source.
  CandidateFilter ChooseFilter(const std::vector<RecBuf>& sources, size_t targets) const {
    CandidateFilter best;
    constexpr size_t kFewerBy = 8;
    if (sources.empty() || sources.size() * kFewerBy > targets) return best;
    for (const KeyPart& k : plan_.keys) {
      if (!k.source || !MatchesInPlace(*k.source, *k.column)) continue;
      CandidateFilter filter{k.column, THashSet(sources.size())};
      for (RecBuf s : sources) filter.hashes.Add(HashValue(*k.source, s, noCase_, seed_));
      if (filter.hashes.Distinct() > best.hashes.Distinct()) best = std::move(filter);
    }
    return best;
  }

  // Enters the target rows into the table by their keys. Against a source of far fewer rows only
  // the target rows that may match one of them are entered (CandidateFilter): a target row no
  // source row matches takes nothing from the grouping either way.
  void IndexTargets(const std::vector<RecBuf>& sources) {
    const KeyColumns columns = TargetKeyColumns();
    const std::vector<RecBuf>& targets = target_.ViewRecords();
    const CandidateFilter filter = ChooseFilter(sources, targets.size());
    for (RecBuf t : targets) {
      if (filter.column && !filter.Admits(t, noCase_, seed_)) continue;
      const uint64_t h = HashKeys(columns, t);
      const uint32_t g = Find(h, columns, t);
      if (g == kNone) {
        IndexGroup(AddGroup(t, false), h);
      } else {
        extra_.push_back({t, groups_[g].more});
        groups_[g].more = static_cast<uint32_t>(extra_.size() - 1);
      }
    }
  }

  // How source rows find their groups. A strategy gives the buffer a row's keys are read at
  // (Probe), the columns they are read from (columns) and the group of those keys (Find), and
  // learns of a group made for them (Added).
  //
  // In general a key that matches in place is read from the source row itself, and the others are
  // first written into a work buffer of the target, as a new row would hold them.
  struct GeneralKeys {
    Grouper& grouper;
    KeyColumns columns;
    RecBuf buffer;  // the work buffer; none when every key matches in place
    EvalContext ctx;

    RecBuf Probe(RecBuf s) {
      if (buffer == kNoBuffer) return s;
      ctx.buffer = s;
      for (const KeyPart& k : grouper.plan_.keys) {
        if (k.source) k.column->CopyValueFrom(*k.source, s, buffer);
        else WriteScalar(*k.column, buffer, k.expression->Eval(ctx));
      }
      return buffer;
    }
    uint64_t Hash(RecBuf b) const { return grouper.HashKeys(columns, b); }
    uint32_t Find(RecBuf b) const { return grouper.Find(Hash(b), columns, b); }
    void Added(RecBuf b, uint32_t g) { grouper.IndexGroup(g, Hash(b)); }
  };

  // One integer key that matches in place: the common grouping by an ID or a code, over raw arrays.
  template <class T>
  struct IntegerKey {
    Grouper& grouper;
    KeyColumns columns;  // the source's key column
    const Column& target;

    static const T* Data(const Column& c) {
      if constexpr (std::is_same_v<T, int32_t>) return c.Int32Data();
      else return c.Int64Data();
    }
    RecBuf Probe(RecBuf s) const { return s; }
    uint64_t Hash(RecBuf b) const {
      const Column& c = *columns[0];
      return c.IsNull(b) ? kNullHash : HashInteger(Data(c)[b], grouper.seed_);
    }
    uint32_t Find(RecBuf b) const {
      const Column& c = *columns[0];
      const bool isNull = c.IsNull(b);
      const T value = Data(c)[b];
      // The hash of a single integer is a one-to-one function of it: equal hashes mean equal
      // values, unless a value happens to hash like null; only then are the rows compared.
      const uint64_t hash = HashInteger(value, grouper.seed_);
      if (!isNull && hash != kNullHash) return grouper.FindWith(hash, [](RecBuf) { return true; });
      const uint64_t* nulls = target.NullWords();
      const T* data = Data(target);
      return grouper.FindWith(Hash(b), [&](RecBuf rep) {
        return isNull ? NullFlags::IsNull(nulls, rep) : !NullFlags::IsNull(nulls, rep) && data[rep] == value;
      });
    }
    void Added(RecBuf b, uint32_t g) { grouper.IndexGroup(g, Hash(b)); }
  };

  // One integer key whose values lie close together: the groups are found in an array by value.
  // The array covers the keys seen so far and widens as new ones come, as long as the keys span
  // no more than `limit` values; a key beyond that is refused (Admit), and the grouping goes on
  // by hash.
  template <class T>
  struct DenseIntegerKey {
    DenseIntegerKey(KeyColumns c, uint64_t l, bool n) : columns(std::move(c)), limit(l), keyHoldsNoNull(n) {}
    KeyColumns columns;
    uint64_t limit;
    bool keyHoldsNoNull;  // the source's key column: its null flags need not be read
    int64_t base = 0;                             // the key of byValue[0]
    int64_t low = INT64_MAX, high = INT64_MIN;    // the least and greatest key held
    WorkVector<uint32_t> byValue;
    uint32_t nullGroup = kNone;

    RecBuf Probe(RecBuf s) const { return s; }
    // Whether a new group of these keys fits the array, widened to take it.
    bool Admit(RecBuf b) {
      const Column& c = *columns[0];
      if (c.IsNull(b)) return true;
      const int64_t v = IntegerKey<T>::Data(c)[b];
      if (Index(v) >= byValue.size()) return Widen(v, v);
      low = std::min(low, v);
      high = std::max(high, v);
      return true;
    }
    void Added(RecBuf b, uint32_t g) {
      const Column& c = *columns[0];
      (c.IsNull(b) ? nullGroup : byValue[Index(IntegerKey<T>::Data(c)[b])]) = g;
    }
    // Index arithmetic wraps: the array may reach past the ends of the key type harmlessly.
    size_t Index(int64_t v) const { return static_cast<size_t>(static_cast<uint64_t>(v) - static_cast<uint64_t>(base)); }

    // Covers [lo, hi] besides the keys held, at least doubling the array; false when the keys
    // would span more than the limit.
    bool Widen(int64_t lo, int64_t hi) {
      lo = std::min(lo, low);
      hi = std::max(hi, high);
      const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
      if (span > limit) return false;
      const uint64_t size = std::min(limit + 1, std::max({span + 1, uint64_t{2} * byValue.size(), uint64_t{1024}}));
      // The first keys get room on both sides; later ones coming down get it below, going up above.
      const uint64_t room = size - 1 - span;
      const uint64_t below = byValue.empty() ? room / 2 : lo < low ? room : 0;
      const int64_t newBase = static_cast<int64_t>(static_cast<uint64_t>(lo) - below);
      WorkVector<uint32_t> moved;
      moved.assign(size, kNone);
      for (size_t i = 0; i < byValue.size(); ++i)
        if (byValue[i] != kNone)
          moved[static_cast<uint64_t>(base) + i - static_cast<uint64_t>(newBase)] = byValue[i];
      byValue.swap(moved);
      base = newBase;
      low = lo;
      high = hi;
      return true;
    }

    // Find over rows[i..n) up to the first row without a group, its arrays held in locals.
    size_t FindRun(const RecBuf* rows, size_t i, size_t n, uint32_t* groupOf, RecBuf* last) const {
      return keyHoldsNoNull ? FindRunOf<false>(rows, i, n, groupOf, last) : FindRunOf<true>(rows, i, n, groupOf, last);
    }
    template <bool kMayBeNull>
    size_t FindRunOf(const RecBuf* rows, size_t i, size_t n, uint32_t* groupOf, RecBuf* last) const {
      const Column& c = *columns[0];
      const uint64_t* nulls = c.NullWords();
      const T* data = IntegerKey<T>::Data(c);
      const uint32_t* index = byValue.data();
      const size_t size = byValue.size();
      const uint32_t onNull = nullGroup;
      for (; i < n; ++i) {
        const RecBuf s = rows[i];
        uint32_t g = onNull;
        if (!(kMayBeNull && NullFlags::IsNull(nulls, s))) {
          const size_t at = Index(data[s]);
          if (at >= size) break;
          g = index[at];
        }
        if (g == kNone) break;
        groupOf[i] = g;
        last[g] = s;
      }
      return i;
    }
  };

  // keys=*: every source row makes a group of its own, which no target row matches.
  struct EveryRowNew {
    KeyColumns columns;
    RecBuf Probe(RecBuf s) const { return s; }
    uint32_t Find(RecBuf) const { return kNone; }
    void Added(RecBuf, uint32_t) const {}
  };

  void MergeSources(const std::vector<RecBuf>& sources) {
    const bool inPlace = std::all_of(plan_.keys.begin(), plan_.keys.end(), [](const KeyPart& k) {
      return k.source && MatchesInPlace(*k.source, *k.column);
    });
    KeyColumns columns;
    for (const KeyPart& k : plan_.keys) columns.push_back(inPlace ? k.source : k.column);
    if (inPlace && columns.size() == 1) {
      if (columns[0]->Kind() == StorageKind::Int32) return MergeByInteger<int32_t>(sources, columns);
      if (columns[0]->Kind() == StorageKind::Int64) return MergeByInteger<int64_t>(sources, columns);
    }
    GeneralKeys keys{*this, columns, inPlace ? kNoBuffer : slots_.New(), {}};
    MergeBy(sources, 0, keys);
  }

  // A single integer key is looked up by value in an array while the keys lie close enough
  // together for it to pay, else by hash; a grouping that finds its keys spread too wide goes on
  // by hash from the row where it found so, its groups so far entered into the hash table.
  template <class T>
  void MergeByInteger(const std::vector<RecBuf>& sources, const KeyColumns& columns) {
    const uint64_t rows = sources.size() + groups_.size();
    DenseIntegerKey<T> dense(columns, std::min<uint64_t>((uint64_t{1} << 22) - 1, 4 * rows + 1024),
                             !source_->HoldsNull(*columns[0]));
    const Column& target = *plan_.keys[0].column;
    size_t done = 0;
    if (CoverTargets(dense, target)) {
      done = MergeBy(sources, 0, dense);
      if (done == sources.size()) return;
      const KeyColumns targetColumns = TargetKeyColumns();
      for (uint32_t g = 0; g < groups_.size(); ++g)
        if (groups_[g].isNew) IndexGroup(g, HashKeys(targetColumns, groups_[g].rep));
    }
    IntegerKey<T> hashed{*this, columns, target};
    MergeBy(sources, done, hashed);
  }

  // Enters the target's groups into the array; false when their keys spread too wide for it.
  template <class T>
  bool CoverTargets(DenseIntegerKey<T>& dense, const Column& target) const {
    const uint64_t* nulls = target.NullWords();
    const T* data = IntegerKey<T>::Data(target);
    int64_t low = INT64_MAX, high = INT64_MIN;
    for (const Group& group : groups_) {
      if (NullFlags::IsNull(nulls, group.rep)) continue;
      low = std::min<int64_t>(low, data[group.rep]);
      high = std::max<int64_t>(high, data[group.rep]);
    }
    if (low <= high && !dense.Widen(low, high)) return false;
    for (uint32_t g = 0; g < groups_.size(); ++g) {
      const RecBuf rep = groups_[g].rep;
      (NullFlags::IsNull(nulls, rep) ? dense.nullGroup : dense.byValue[dense.Index(data[rep])]) = g;
    }
    return true;
  }

  // Merges sources[from..] into their groups. Returns where it stopped: at the end, or at the
  // first row whose new group the strategy cannot hold (Admit), for another to go on from there.
  template <class Keys>
  size_t MergeBy(const std::vector<RecBuf>& sources, size_t from, Keys& keys) {
    // Rows go to their groups a batch at a time, then each aggregate takes the batch in one loop.
    constexpr size_t kBatch = 4096;
    uint32_t groupOf[kBatch];
    for (size_t start = from; start < sources.size(); start += kBatch) {
      const size_t n = std::min(kBatch, sources.size() - start);
      const RecBuf* rows = sources.data() + start;
      RecBuf probe = kNoBuffer;
      size_t i = 0;
      for (; (i = FindGroups(keys, rows, i, n, groupOf, probe)) < n; ++i) {
        groupOf[i] = kNoGroup;
        if (!options_.insert) continue;
        if constexpr (requires { keys.Admit(probe); })
          if (!keys.Admit(probe)) break;
        const uint32_t g = NewGroup(keys.columns, probe);
        keys.Added(probe, g);
        lastSource_[g] = rows[i];
        groupOf[i] = g;
      }
      if (!options_.update) SkipMatched(groupOf, i);
      Accumulate(rows, groupOf, i);
      if (i < n) return start + i;
    }
    return sources.size();
  }

  // The groups of rows[i..n) into groupOf, each row becoming its group's last source row, up to
  // the first row whose keys no group holds yet: its index is returned (n when there is none) and
  // its probe left in `probe`. A strategy with a loop of its own (FindRun) runs that.
  template <class Keys>
  size_t FindGroups(Keys& keys, const RecBuf* rows, size_t i, size_t n, uint32_t* groupOf, RecBuf& probe) {
    RecBuf* last = lastSource_.data();
    if constexpr (requires { keys.FindRun(rows, i, n, groupOf, last); }) {
      i = keys.FindRun(rows, i, n, groupOf, last);
      if (i < n) probe = rows[i];
      return i;
    } else {
      for (; i < n; ++i) {
        probe = keys.Probe(rows[i]);
        const uint32_t g = keys.Find(probe);
        if (g == kNone) break;
        groupOf[i] = g;
        last[g] = rows[i];
      }
      return i;
    }
  }

  // Without update the groups of target rows take no source rows.
  void SkipMatched(uint32_t* groupOf, size_t n) const {
    for (size_t i = 0; i < n; ++i)
      if (groupOf[i] != kNoGroup && !groups_[groupOf[i]].isNew) groupOf[i] = kNoGroup;
  }

  // A group for keys no target row holds: a new row with those keys.
  uint32_t NewGroup(const KeyColumns& columns, RecBuf probe) {
    const RecBuf rep = rel_.NewScratch();
    const uint32_t g = AddGroup(rep, true);
    for (size_t k = 0; k < columns.size(); ++k) plan_.keys[k].column->CopyValueFrom(*columns[k], probe, rep);
    return g;
  }

  void Accumulate(const RecBuf* rows, const uint32_t* groups, size_t count) {
    plan_.cursor.accumulating = true;
    terms_.clear();
    for (auto& a : plan_.aggregates) {
      if (a->IsSumTerm()) terms_.push_back(a->Term());
      else a->AddRows(rows, groups, count);
    }
    AddSums(rows, groups, count, terms_, sumRows_.data());
    plan_.cursor.accumulating = false;
  }

  // The values of every assignment for `dest` into values_, read from the rows as they are.
  void Evaluate(uint32_t g, RecBuf source, RecBuf dest, bool fold = true) {
    EvalContext ctx;
    ctx.buffer = source;
    ctx.other = dest;
    plan_.cursor.group = g;
    for (Assignment& a : plan_.assignments) {
      Column& c = *a.column;
      c.CopyValue(dest, values_);
      switch (a.kind) {
        case Assignment::Kind::Copy: c.CopyValueFrom(*a.source, source, values_); break;
        case Assignment::Kind::Value: WriteScalar(c, values_, a.expression->Eval(ctx)); break;
        case Assignment::Kind::Aggregate: a.aggregate->Write(g, c, values_, fold); break;
      }
    }
  }

  void CopyAssigned(RecBuf from, RecBuf to) {
    for (Assignment& a : plan_.assignments) a.column->CopyValue(from, to);
  }

  // Keeps the values of a matched row for the commit when they change it.
  void Stage(RecBuf row) {
    const bool changed = std::any_of(plan_.assignments.begin(), plan_.assignments.end(),
                                     [&](const Assignment& a) { return !a.column->SameValue(values_, row); });
    if (!changed) {
      if (options_.hasStatus) updates_.push_back({row, kNoBuffer});
      return;
    }
    const RecBuf kept = slots_.New();
    CopyAssigned(values_, kept);
    updates_.push_back({row, kept});
  }

  // A matched row whose items all copy source fields that hold their values as its fields do (a
  // handbook's names into the lines that refer to it): the copies cannot fail, so the row waits
  // for the commit with the source row to copy from instead of a copy of the values of its own.
  void StageCopy(RecBuf row, RecBuf from) {
    const bool changed = std::any_of(plan_.assignments.begin(), plan_.assignments.end(), [&](const Assignment& a) {
      return !CopyKeeps(*a.column, row, *a.source, from);
    });
    if (changed) updates_.push_back({row, kNoBuffer, from});
    else if (options_.hasStatus) updates_.push_back({row, kNoBuffer});
  }

  // From the reservation on nothing can fail: the rows take their values, statuses and places.
  void Commit() {
    const bool cached = target_.HasOption(SetOptions::CachedUpdates);
    ReserveOldValues(cached);  // the one step that may still fail (out of memory)
    committed_ = true;         // the new rows now belong to the set
    for (const RowUpdate& u : updates_) {
      if (options_.hasStatus) rel_.SetStatus(u.row, options_.status);  // before the values: keeps the old ones
      else if (cached) rel_.MarkModified(u.row);
      if (u.from != kNoBuffer)
        for (Assignment& a : plan_.assignments) a.column->CopyValueFrom(*a.source, u.from, u.row);
      if (u.values == kNoBuffer) continue;
      CopyAssigned(u.values, u.row);
    }
    const UpdateStatus status =
        options_.hasStatus ? options_.status : cached ? UpdateStatus::Inserted : UpdateStatus::Unmodified;
    for (RecBuf rep : inserted_) rel_.AdoptRecord(rep, rel_.RecordCount(), status);
    target_.Synchronize();
    const int count = static_cast<int>(updates_.size() + inserted_.size());
    int index = 0;
    for (const RowUpdate& u : updates_) target_.FireRecordPumped(u.row, index++, count);
    for (RecBuf rep : inserted_) target_.FireRecordPumped(rep, index++, count);
  }

  // Each unchanged row that becomes modified keeps a copy of its old values in a slot of its
  // own: the room for all of them is made at once rather than grown step by step.
  void ReserveOldValues(bool cached) {
    const bool modifies = options_.hasStatus ? options_.status == UpdateStatus::Modified || options_.status == UpdateStatus::Deleted
                                             : cached;
    if (!modifies) return;
    size_t copies = 0;
    for (const RowUpdate& u : updates_) copies += rel_.StatusOf(u.row) == UpdateStatus::Unmodified ? 1 : 0;
    if (copies > 0) rel_.Reserve(rel_.SlotCapacity() + copies);
  }

  TStaticSet& target_;
  TRelation& rel_;
  GroupPlan& plan_;
  const GroupOptions& options_;
  bool noCase_;
  bool copiesInPlace_;  // every item copies a source field the target field holds alike
  bool noAggregates_;
  const uint64_t seed_ = NewGroupingSeed();
  const TRelation* source_ = nullptr;  // GroupFrom
  std::vector<SumTerm> terms_;         // Accumulate's
  WorkVector<int64_t> sumRows_;        // per group: the rows its SumTerms took
  ScratchSlots slots_;
  RecBuf values_;
  WorkVector<Group> groups_;
  WorkVector<RecBuf> lastSource_;  // per group: its last source row; none: nothing to write
  WorkVector<Slot> table_;
  size_t indexed_ = 0;  // groups in table_
  WorkVector<Extra> extra_;
  WorkVector<RowUpdate> updates_;
  WorkVector<RecBuf> inserted_;
  bool committed_ = false;
};

}  // namespace

void ApplyGroupData(TStaticSet& target, TStaticSet* source, std::string_view options) {
  const GroupOptions parsed = ParseOptions(options);
  if (source == &target) {
    // The rows are read while the set changes: take them from a copy.
    TStaticSet copy;
    copy.AssignFields(target);
    copy.Open();
    ApplyPumpData(copy, target, UpdateStatus::Unmodified);
    ApplyGroupData(target, &copy, options);
    return;
  }
  if (source ? !parsed.insert && !parsed.update : !parsed.update) return;
  GroupPlan plan(target, source, parsed, options);
  Grouper grouper(target, plan, parsed);
  if (source) grouper.GroupFrom(*source);
  else grouper.GroupSelf();
}

void ApplyPumpData(TStaticSet& target, TStaticSet& source, std::optional<UpdateStatus> status) {
  TRelation& rel = target.Relation();
  TRelation& src = source.Relation();
  std::vector<std::pair<Column*, const Column*>> columns;
  for (int s = 0; s < src.ColumnCount(); ++s)
    if (const int t = rel.IntakeColumn(src.ColumnAt(s).Name()); t >= 0) columns.emplace_back(&rel.ColumnAt(t), &src.ColumnAt(s));
  const std::vector<RecBuf> rows = source.VisibleRecords();
  std::vector<RecBuf> added;
  added.reserve(rows.size());
  rel.Reserve(rel.SlotCapacity() + rows.size());
  try {
    for (size_t i = 0; i < rows.size(); ++i) added.push_back(rel.AppendRecord());
    // Column by column: each column's kinds are compared once, not once a row.
    for (auto& [to, from] : columns) to->CopyValuesFrom(*from, rows, added);
  } catch (...) {
    std::sort(added.begin(), added.end());
    rel.RemoveRecordsIf([&](RecBuf r) { return std::binary_search(added.begin(), added.end(), r); });
    throw;
  }
  for (size_t i = 0; i < added.size(); ++i) {
    const UpdateStatus rowStatus = status ? *status : src.StatusOf(rows[i]);
    if (rowStatus == UpdateStatus::Unmodified) continue;
    rel.SetStatus(added[i], rowStatus);
    // A modified or deleted row's old values are a copy of its current ones until set here.
    const RecBuf old = rel.OldOf(added[i]);
    if (!status && old != added[i] && old != kNoBuffer)
      for (auto& [to, from] : columns) to->CopyValueFrom(*from, src.OldOf(rows[i]), old);
  }
  target.Synchronize();
  const int count = static_cast<int>(added.size());
  for (int i = 0; i < count; ++i) target.FireRecordPumped(added[static_cast<size_t>(i)], i, count);
}

void PumpChanges(TStaticSet& target, TStaticSet& source) {
  target.CheckBrowseMode();
  if (&source != &target) source.CheckBrowseMode();
  ApplyPumpData(target, source, std::nullopt);
}

}  // namespace mv
