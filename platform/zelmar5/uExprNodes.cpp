/*
 * Evaluates expressions as a tree of nodes, one row at a time or in batches. Eval gives a value
 * and Test its truth for the row in the context; Select copies the accepted rows of a list in
 * their order; Mask writes a 0 or 1 byte for each slot of a run, or returns false when the node
 * has no such form. Text results are views, often into a node's scratch string, good until that
 * node is evaluated again, so one tree cannot serve two evaluations at once. The Make functions
 * choose the node class.
 */
#include "platform/zelmar5/uExprNodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"
#include "platform/zelmar5/uExprText.h"

namespace mv {

namespace expr {

namespace {

// Without case folding the order is by bytes. The result of compare can be any integer, so it is
// reduced to -1, 0 or 1. Two texts can be compared in any case, hence the constant true.
bool CompareText3(std::string_view a, std::string_view b, bool ci, int& cmp) {
  if (ci) {
    cmp = CompareText(a, b);
  } else {
    const int c = a.compare(b);
    cmp = c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return true;
}

// False when either side is null (the comparison does not hold, whatever the operator).
bool CompareScalars(const ExprScalar& a, const ExprScalar& b, bool ci, int& cmp) {
  if (a.kind == ExprKind::Null || b.kind == ExprKind::Null) return false;
  if (a.kind == ExprKind::Number && b.kind == ExprKind::Number) {
    cmp = a.num < b.num ? -1 : (a.num > b.num ? 1 : 0);
    return true;
  }
  if (a.kind == ExprKind::String && b.kind == ExprKind::String) return CompareText3(a.str, b.str, ci, cmp);
  // A number against a text: as numbers when the text holds a number or a date.
  const bool aNum = a.kind == ExprKind::Number;
  const double n = aNum ? a.num : b.num;
  const std::string_view s = aNum ? b.str : a.str;
  double d;
  // A number is tried before a date. If neither reads, the number is written out and the two are
  // compared as texts.
  bool numeric = TryParseNumber(s, d);
  if (!numeric) {
    if (auto date = TryTextToDateTime(s)) {
      d = *date;
      numeric = true;
    }
  }
  if (numeric) {
    cmp = n < d ? -1 : (n > d ? 1 : 0);
  } else {
    CompareText3(ExprNumberText(n), s, ci, cmp);
  }
  // The comparison above has the number on the left. For "12" against 5 it finds 5 < 12, that is
  // -1, and the flip gives 1: the left side is greater.
  if (!aNum) cmp = -cmp;
  return true;
}

inline bool ApplyCmp(CmpOp op, int c) {
  switch (op) {
    case CmpOp::Eq: return c == 0;
    case CmpOp::Ne: return c != 0;
    case CmpOp::Lt: return c < 0;
    case CmpOp::Le: return c <= 0;
    case CmpOp::Gt: return c > 0;
    case CmpOp::Ge: return c >= 0;
  }
  return false;
}

// Truth values travel through expressions as the numbers 1 and 0.
inline ExprScalar Bool(bool v) { return ExprScalar::Number(v ? 1 : 0); }


// Holds one value and ignores the context. Eval and Value return a text as a view into str_, so
// the node must live as long as the result is read. The default constructor makes a null, whose
// static type is Any.
class ConstNode : public ExprNode {
 public:
  ConstNode() : ExprNode(StaticType::Any) {}
  explicit ConstNode(double v) : ExprNode(StaticType::Number), kind_(ExprKind::Number), num_(v) {}
  explicit ConstNode(std::string v) : ExprNode(StaticType::String), kind_(ExprKind::String), str_(std::move(v)) {}
  ExprScalar Eval(EvalContext&) override {
    switch (kind_) {
      case ExprKind::Number: return ExprScalar::Number(num_);
      case ExprKind::String: return ExprScalar::String(str_);
      default: return ExprScalar::Null();
    }
  }
  bool IsConstant() const override { return true; }
  ExprScalar Value() const { return kind_ == ExprKind::Number ? ExprScalar::Number(num_) : kind_ == ExprKind::String ? ExprScalar::String(str_) : ExprScalar::Null(); }

 private:
  ExprKind kind_ = ExprKind::Null;
  double num_ = 0;
  std::string str_;
};

// The virtual test comes first and spares the dynamic_cast for ordinary nodes.
const ConstNode* AsConst(const ExprNode& n) { return n.IsConstant() ? dynamic_cast<const ConstNode*>(&n) : nullptr; }

StaticType TypeOfColumn(const Column& c) {
  switch (c.Kind()) {
    case StorageKind::Text: return StaticType::String;
    case StorageKind::Var: return StaticType::Any;
    default: return StaticType::Number;
  }
}

// Reads one column at the row in the context, or at the context's other row when other_ is set.
// The row number indexes the column's arrays directly, and the null flag is checked before the
// data is touched.
class ColumnNode : public ExprNode {
 public:
  ColumnNode(const Column& column, bool other) : ExprNode(TypeOfColumn(column)), col_(column), other_(other) {}
  ExprScalar Eval(EvalContext& ctx) override {
    const RecBuf b = other_ ? ctx.other : ctx.buffer;
    if (col_.IsNull(b)) return ExprScalar::Null();
    switch (col_.Kind()) {
      case StorageKind::Int32: return ExprScalar::Number(col_.Int32Data()[b]);
      case StorageKind::Int64:
        // Currency is stored as an integer of ten-thousandths: 125000 reads as 12.5.
        return ExprScalar::Number(col_.Type() == FieldType::Currency ? col_.Int64Data()[b] / 10000.0
                                                                      : static_cast<double>(col_.Int64Data()[b]));
      case StorageKind::Float64: return ExprScalar::Number(col_.FloatData()[b]);
      case StorageKind::Bool: return ExprScalar::Number(col_.BoolData()[b] ? 1 : 0);
      case StorageKind::Text: return ExprScalar::String(col_.Text(b));
      case StorageKind::Var: {
        const Variant& v = col_.VarData()[b];
        if (v.IsNullOrEmpty()) return ExprScalar::Null();
        // The text is copied into scratch_, since the returned scalar is only a view and needs
        // something to point at.
        if (v.IsString()) return ExprScalar::String(scratch_ = v.AsString());
        double d;
        if (v.TryAsDouble(d)) return ExprScalar::Number(d);
        return ExprScalar::String(scratch_ = v.AsString());
      }
    }
    return ExprScalar::Null();
  }
  // Null for the other row: the column nodes and batch loops read the current row and would look
  // at the wrong one.
  const Column* AsColumn() const override { return other_ ? nullptr : &col_; }

 private:
  const Column& col_;
  bool other_;
  std::string scratch_;
};

// Room for n flags in a node's scratch.
uint8_t* Scratch(std::vector<uint8_t>& v, size_t n) {
  // Only ever grows, so repeated batches allocate once. Old contents are not cleared; the caller
  // must write the n flags before reading them.
  if (v.size() < n) v.resize(n);
  return v.data();
}

// A numeric column against a numeric constant: the hot path of filters.
template <class T, CmpOp Op>
class ColNumCmp : public ExprNode {
 public:
  ColNumCmp(const Column& col, double c) : ExprNode(StaticType::Number), col_(col), c_(c) {}
  static const T* Data(const Column& col) {
    if constexpr (std::is_same_v<T, int32_t>) return col.Int32Data();
    else if constexpr (std::is_same_v<T, int64_t>) return col.Int64Data();
    else if constexpr (std::is_same_v<T, double>) return col.FloatData();
    else return col.BoolData();
  }
  // The null test must come first: a null slot still has some number in the data array, which
  // could satisfy the operator.
  bool Test(EvalContext& ctx) override {
    const RecBuf b = ctx.buffer;
    return !col_.IsNull(b) && Apply<double>(static_cast<double>(Data(col_)[b]), c_);
  }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }
  size_t Select(EvalContext&, const RecBuf* in, size_t n, RecBuf* out) override {
    const T* data = Data(col_);
    const uint64_t* nulls = col_.NullWords();
    const double c = c_;
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
      const RecBuf r = in[i];
      // Each row is written and the count moves only if it is accepted, so the loop has no branch.
      // With rows 3, 5, 9 and 5 refused, 9 overwrites 5 and the count ends at 2. The single "&" is
      // deliberate for the same reason. Since k never passes i, room for n rows is enough.
      out[k] = r;
      k += static_cast<size_t>(!NullFlags::IsNull(nulls, r) & Apply<double>(static_cast<double>(data[r]), c));
    }
    return k;
  }
  bool Mask(EvalContext&, RecBuf first, size_t n, uint8_t* mask) override {
    // Slot i of the mask stands for row first + i, so the rows must be consecutive.
    const T* d = Data(col_) + first;
    if constexpr (std::is_same_v<T, int32_t>) {
      // A whole constant inside the range: the same test on the integers, which the loop can do
      // many at a time.
      if (c_ == std::trunc(c_) && std::fabs(c_) < 2e9) MaskOf(d, static_cast<int32_t>(c_), n, mask);
      else MaskOf(d, c_, n, mask);
    } else {
      MaskOf(d, c_, n, mask);
    }
    // Null slots were compared by whatever they hold, so they are cleared last. Without this, "<>"
    // would accept nulls.
    NullFlags::KeepValues(col_.NullWords(), first, n, mask);
    return true;
  }

 private:
  template <class C>
  static void MaskOf(const T* __restrict d, C c, size_t n, uint8_t* __restrict mask) {
    // C is the type both sides are compared in: int32_t for a whole constant on an integer column,
    // double otherwise. A constant such as 7.5 has to stay double, because cutting it to 7 would
    // change the answer.
    for (size_t i = 0; i < n; ++i) mask[i] = static_cast<uint8_t>(Apply(static_cast<C>(d[i]), c));
  }
  template <class C>
  static bool Apply(C v, C c) {
    // The operator is a template argument, so the choice is made at compile time and the loops
    // carry no switch.
    if constexpr (Op == CmpOp::Eq) return v == c;
    else if constexpr (Op == CmpOp::Ne) return v != c;
    else if constexpr (Op == CmpOp::Lt) return v < c;
    else if constexpr (Op == CmpOp::Le) return v <= c;
    else if constexpr (Op == CmpOp::Gt) return v > c;
    else return v >= c;
  }
  const Column& col_;
  double c_;
};

// Turns the run-time operator into a template argument, one class per operator, for the storage
// type T.
template <class T>
ExprNodePtr MakeColNumCmp(const Column& col, CmpOp op, double c) {
  switch (op) {
    case CmpOp::Eq: return std::make_unique<ColNumCmp<T, CmpOp::Eq>>(col, c);
    case CmpOp::Ne: return std::make_unique<ColNumCmp<T, CmpOp::Ne>>(col, c);
    case CmpOp::Lt: return std::make_unique<ColNumCmp<T, CmpOp::Lt>>(col, c);
    case CmpOp::Le: return std::make_unique<ColNumCmp<T, CmpOp::Le>>(col, c);
    case CmpOp::Gt: return std::make_unique<ColNumCmp<T, CmpOp::Gt>>(col, c);
    case CmpOp::Ge: return std::make_unique<ColNumCmp<T, CmpOp::Ge>>(col, c);
  }
  return nullptr;
}

// A text column against a text constant.
class ColStrCmp : public ExprNode {
 public:
  ColStrCmp(const Column& col, CmpOp op, std::string c, bool ci)
      : ExprNode(StaticType::Number), col_(col), op_(op), c_(std::move(c)), ci_(ci) {}
  bool Test(EvalContext& ctx) override { return Match(ctx.buffer); }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }
  size_t Select(EvalContext&, const RecBuf* in, size_t n, RecBuf* out) override {
    size_t k = 0;
    // Equality without case folding needs no ordering, so the text store answers it directly. The
    // null flag is combined separately, because a null row must fail both "=" and "<>".
    if (!ci_ && (op_ == CmpOp::Eq || op_ == CmpOp::Ne)) {
      const TextStore& texts = col_.Texts();
      const uint64_t* nulls = col_.NullWords();
      const bool eq = op_ == CmpOp::Eq;
      for (size_t i = 0; i < n; ++i) {
        const RecBuf r = in[i];
        const bool same = texts.Equals(r, c_);
        out[k] = r;
        k += static_cast<size_t>(!NullFlags::IsNull(nulls, r) & (same == eq));
      }
      return k;
    }
    for (size_t i = 0; i < n; ++i)
      if (Match(in[i])) out[k++] = in[i];
    return k;
  }
  bool Mask(EvalContext&, RecBuf first, size_t n, uint8_t* mask) override {
    // Ordered and case-folded comparisons have no mask form. The false return sends the caller to
    // Select or Test.
    if (ci_ || (op_ != CmpOp::Eq && op_ != CmpOp::Ne)) return false;
    const bool eq = op_ == CmpOp::Eq;
    TextStore::Cell image;
    if (TextStore::CellOf(c_, image)) {
      // A short constant: whole cells compare, one word each, without a call.
      static_assert(sizeof(TextStore::Cell) == sizeof(uint64_t));
      uint64_t want;
      std::memcpy(&want, &image, sizeof want);
      SameCells(col_.Texts().Cells() + first, want, eq, n, mask);
    } else {
      // A constant that does not fit a cell is compared through the store, row by row.
      const TextStore& texts = col_.Texts();
      for (size_t i = 0; i < n; ++i) mask[i] = static_cast<uint8_t>(texts.Equals(first + i, c_) == eq);
    }
    NullFlags::KeepValues(col_.NullWords(), first, n, mask);
    return true;
  }

 private:
  // Each cell against the wanted image, as two 32-bit halves: compares the loop can do many at a
  // time on every x86-64.
  static void SameCells(const TextStore::Cell* cells, uint64_t want, bool eq, size_t n, uint8_t* __restrict mask) {
    const uint32_t* __restrict halves = reinterpret_cast<const uint32_t*>(cells);
    // The first 32 bits in memory are the low half of the word, as on little-endian x86-64; the
    // pairing of halves below depends on it.
    const uint32_t low = static_cast<uint32_t>(want), high = static_cast<uint32_t>(want >> 32);
    const uint8_t differ = eq ? 0 : 1;
    // XOR leaves zero only where the bits agree, so both halves give zero exactly for equal cells.
    // The last XOR turns the answer round for "<>".
    for (size_t i = 0; i < n; ++i)
      mask[i] = static_cast<uint8_t>(((halves[2 * i] ^ low) | (halves[2 * i + 1] ^ high)) == 0) ^ differ;
  }
  bool Match(RecBuf b) const {
    if (col_.IsNull(b)) return false;
    int c;
    CompareText3(col_.Text(b), c_, ci_, c);
    return ApplyCmp(op_, c);
  }
  const Column& col_;
  CmpOp op_;
  std::string c_;
  bool ci_;
};

// The general comparison, for sides that have no fast column form. A null on the left ends it
// before the right side is evaluated, and a null on either side makes it false for every operator,
// "<>" included.
class CompareNode : public ExprNode {
 public:
  CompareNode(CmpOp op, ExprNodePtr l, ExprNodePtr r, bool ci)
      : ExprNode(StaticType::Number), op_(op), l_(std::move(l)), r_(std::move(r)), ci_(ci) {}
  bool Test(EvalContext& ctx) override {
    const ExprScalar a = l_->Eval(ctx);
    if (a.IsNull()) return false;
    const ExprScalar b = r_->Eval(ctx);
    int c;
    return CompareScalars(a, b, ci_, c) && ApplyCmp(op_, c);
  }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }

 private:
  CmpOp op_;
  ExprNodePtr l_, r_;
  bool ci_;
};

class IsNullNode : public ExprNode {
 public:
  enum class Mode { Value, Flag, Column };
  // Picks the way of testing once. A child that gives a null flag is asked first; a plain column
  // needs only its null bits; anything else has to be evaluated at each row.
  IsNullNode(ExprNodePtr child, bool negate) : ExprNode(StaticType::Number), child_(std::move(child)), negate_(negate) {
    if (child_->GivesNullFlag()) mode_ = Mode::Flag;
    else if ((col_ = child_->AsColumn()) != nullptr) mode_ = Mode::Column;
  }
  bool Test(EvalContext& ctx) override {
    bool isNull;
    switch (mode_) {
      case Mode::Column: isNull = col_->IsNull(ctx.buffer); break;
      case Mode::Flag: {
        const ExprScalar v = child_->Eval(ctx);
        // In this mode the child's value is itself the answer: 1 stands for "is null". A null
        // result counts as null as well.
        isNull = v.IsNull() || (v.kind == ExprKind::Number && v.num == 1);
        break;
      }
      default: isNull = child_->Eval(ctx).IsNull();
    }
    return isNull != negate_;
  }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }
  bool Mask(EvalContext&, RecBuf first, size_t n, uint8_t* mask) override {
    if (mode_ != Mode::Column) return false;
    // Starting from all ones, clearing the null slots leaves the mask of "is not null"; the plain
    // form is its inverse.
    std::fill(mask, mask + n, uint8_t{1});
    NullFlags::KeepValues(col_->NullWords(), first, n, mask);
    if (!negate_)
      for (size_t i = 0; i < n; ++i) mask[i] ^= 1;  // "is null": the slots without a value
    return true;
  }
  size_t Select(EvalContext& ctx, const RecBuf* in, size_t n, RecBuf* out) override {
    // Outside column mode the child must be evaluated, so the base class goes row by row and sets
    // the context for it.
    if (mode_ != Mode::Column) return ExprNode::Select(ctx, in, n, out);
    const uint64_t* nulls = col_->NullWords();
    const uint8_t want = negate_ ? 0 : 1;
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
      const RecBuf r = in[i];
      out[k] = r;
      k += static_cast<size_t>(NullFlags::IsNull(nulls, r) == (want != 0));
    }
    return k;
  }

 private:
  ExprNodePtr child_;
  bool negate_;
  Mode mode_ = Mode::Value;
  const Column* col_ = nullptr;
};

// "and" over any number of terms: each batch narrows the rows the next one sees.
class AllNode : public ExprNode {
 public:
  explicit AllNode(std::vector<ExprNodePtr> terms) : ExprNode(StaticType::Number), terms_(std::move(terms)) {}
  // Stops at the first term that fails, so later terms are not evaluated for that row.
  bool Test(EvalContext& ctx) override {
    for (auto& t : terms_)
      if (!t->Test(ctx)) return false;
    return true;
  }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }
  size_t Select(EvalContext& ctx, const RecBuf* in, size_t n, RecBuf* out) override {
    // Both buffers grow together, so the size of one speaks for both.
    if (a_.size() < n) {
      a_.resize(n);
      b_.resize(n);
    }
    const RecBuf* from = in;
    size_t k = n;
    for (size_t i = 0; i < terms_.size() && k > 0; ++i) {
      // The two buffers take turns, so a term never reads and writes the same one, and the last
      // term writes to the caller's. With three terms the rows go in to a_, a_ to b_, b_ to out.
      // If no row is left early, the loop ends, out is not filled and 0 is returned.
      RecBuf* to = i + 1 == terms_.size() ? out : (i % 2 == 0 ? a_.data() : b_.data());
      k = terms_[i]->Select(ctx, from, k, to);
      from = to;
    }
    return k;
  }

  bool Mask(EvalContext& ctx, RecBuf first, size_t n, uint8_t* mask) override {
    // Relies on there being at least one term. When a later term has no mask form, the mask is
    // already partly combined, so after a false return its contents mean nothing.
    if (!terms_[0]->Mask(ctx, first, n, mask)) return false;
    uint8_t* term = Scratch(termMask_, n);
    for (size_t t = 1; t < terms_.size(); ++t) {
      if (!terms_[t]->Mask(ctx, first, n, term)) return false;
      // Works as a logical "and" because each mask byte is exactly 0 or 1.
      for (size_t i = 0; i < n; ++i) mask[i] &= term[i];
    }
    return true;
  }

 private:
  std::vector<ExprNodePtr> terms_;
  std::vector<RecBuf> a_, b_;
  std::vector<uint8_t> termMask_;
};

// "or" over any number of terms: each term sees only the rows the ones before it refused.
class AnyNode : public ExprNode {
 public:
  explicit AnyNode(std::vector<ExprNodePtr> terms) : ExprNode(StaticType::Number), terms_(std::move(terms)) {}
  bool Test(EvalContext& ctx) override {
    for (auto& t : terms_)
      if (t->Test(ctx)) return true;
    return false;
  }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }
  size_t Select(EvalContext& ctx, const RecBuf* in, size_t n, RecBuf* out) override {
    if (rest_.size() < n) {
      rest_.resize(n);
      restAt_.resize(n);
      hits_.resize(n);
    }
    // Must be reset at each call, as the flags of the previous batch are still there. restAt_
    // remembers where each remaining row stood in the input.
    taken_.assign(n, 0);
    std::copy(in, in + n, rest_.begin());
    for (size_t i = 0; i < n; ++i) restAt_[i] = i;
    size_t left = n;
    for (size_t t = 0; t < terms_.size() && left > 0; ++t) {
      const size_t hit = terms_[t]->Select(ctx, rest_.data(), left, hits_.data());
      // The hits are a subsequence of the rest: mark them, keep the others.
      size_t kept = 0;
      // Walks both lists in step, which works only because Select keeps the order of its input.
      // For rows 4, 7, 9 with the first term taking 7, the second sees 4 and 9.
      for (size_t i = 0, j = 0; i < left; ++i) {
        if (j < hit && hits_[j] == rest_[i]) {
          taken_[restAt_[i]] = 1;
          ++j;
        } else {
          rest_[kept] = rest_[i];
          restAt_[kept++] = restAt_[i];
        }
      }
      left = kept;
    }
    size_t k = 0;
    // Collecting by input position restores the original order, which the terms' separate hits
    // would not have: in the example, a second term taking 9 gives 7, 9, and one taking 4 gives 4,
    // 7.
    for (size_t i = 0; i < n; ++i)
      if (taken_[i] != 0) out[k++] = in[i];
    return k;
  }

 private:
  bool Mask(EvalContext& ctx, RecBuf first, size_t n, uint8_t* mask) override {
    if (!terms_[0]->Mask(ctx, first, n, mask)) return false;
    uint8_t* term = Scratch(termMask_, n);
    for (size_t t = 1; t < terms_.size(); ++t) {
      if (!terms_[t]->Mask(ctx, first, n, term)) return false;
      // A row refused by one term, for a null for instance, is still accepted if another term
      // holds.
      for (size_t i = 0; i < n; ++i) mask[i] |= term[i];
    }
    return true;
  }

 private:
  std::vector<ExprNodePtr> terms_;
  std::vector<RecBuf> rest_, hits_;
  std::vector<size_t> restAt_;
  std::vector<uint8_t> taken_, termMask_;
};

class NotNode : public ExprNode {
 public:
  explicit NotNode(ExprNodePtr c) : ExprNode(StaticType::Number), c_(std::move(c)) {}
  // Logic here has two values, not three. With F null, "F = 5" is false and so "not (F = 5)" is
  // true, whereas "F <> 5" is false.
  bool Test(EvalContext& ctx) override { return !c_->Test(ctx); }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }
  size_t Select(EvalContext& ctx, const RecBuf* in, size_t n, RecBuf* out) override {
    if (tmp_.size() < n) tmp_.resize(n);
    const size_t kc = c_->Select(ctx, in, n, tmp_.data());
    size_t k = 0;
    // Outputs the input rows missing from the child's result. One forward pass is enough, since
    // the child returns its rows in input order.
    for (size_t i = 0, j = 0; i < n; ++i) {
      if (j < kc && tmp_[j] == in[i]) ++j;
      else out[k++] = in[i];
    }
    return k;
  }
  bool Mask(EvalContext& ctx, RecBuf first, size_t n, uint8_t* mask) override {
    if (!c_->Mask(ctx, first, n, mask)) return false;
    // Flips 0 and 1; any other byte value would break this, so each Mask has to write exactly
    // those two.
    for (size_t i = 0; i < n; ++i) mask[i] ^= 1;
    return true;
  }

 private:
  ExprNodePtr c_;
  std::vector<RecBuf> tmp_;
};

// Tests a value against a list. When a column meets suitable constants, they are collected into a
// sorted array once, in the constructor; otherwise each item is evaluated and compared at each
// row.
class InListNode : public ExprNode {
 public:
  InListNode(ExprNodePtr x, std::vector<ExprNodePtr> items, bool negate, bool ci)
      : ExprNode(StaticType::Number), x_(std::move(x)), items_(std::move(items)), negate_(negate), ci_(ci) {
    col_ = x_->AsColumn();
    // TryFast may give up halfway through the list, so whatever it had collected is dropped. The
    // original items are untouched and serve the general path.
    if (!TryFast()) {
      fast_ = Fast::None;
      numbers_.clear();
      texts_.clear();
    }
  }
  // For a null value Contains returns negate_ itself, which makes this false for both "in" and
  // "not in".
  bool Test(EvalContext& ctx) override { return Contains(ctx) != negate_; }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }

 private:
  enum class Fast { None, Number, Text };
  // A numeric column against numeric constants, or a text column against text constants.
  bool TryFast() {
    if (!col_) return false;
    // Currency is left out along with Bool and Var; those go through Eval, which for Currency does
    // the scaling. Text qualifies only without case folding, because the array is searched by
    // exact bytes.
    const bool numeric = col_->Kind() == StorageKind::Int32 || col_->Kind() == StorageKind::Float64 ||
                         (col_->Kind() == StorageKind::Int64 && col_->Type() != FieldType::Currency);
    const bool text = col_->Kind() == StorageKind::Text && !ci_;
    if (!numeric && !text) return false;
    for (auto& item : items_) {
      const ConstNode* c = AsConst(*item);
      if (!c) return false;
      const ExprScalar v = c->Value();
      double d;
      // Null equals nothing, so leaving it out changes no result. Unlike in SQL, a null in the
      // list does not spoil the negated form: 2 not in (1, null) is true.
      if (v.kind == ExprKind::Null) continue;
      // A text constant that reads as a number joins the numbers of a numeric column. One that
      // does not, such as a date, sends the whole list to the general path.
      if (numeric && v.kind == ExprKind::Number) numbers_.push_back(v.num);
      else if (numeric && TryParseNumber(v.str, d)) numbers_.push_back(d);
      else if (text && v.kind == ExprKind::String) texts_.emplace_back(v.str);
      else return false;
    }
    fast_ = numeric ? Fast::Number : Fast::Text;
    // Sorted, a value is found by halving: a list may hold thousands of IDs, tested at every row.
    // No NaN matches anything, so none is kept.
    std::erase_if(numbers_, [](double d) { return std::isnan(d); });
    std::sort(numbers_.begin(), numbers_.end());
    std::sort(texts_.begin(), texts_.end());
    return true;
  }
  bool Contains(EvalContext& ctx) {
    if (fast_ == Fast::Number) {
      if (col_->IsNull(ctx.buffer)) return negate_;  // null is in no list and not "not in" any
      const double v = col_->GetFloat(ctx.buffer);
      return !std::isnan(v) && std::binary_search(numbers_.begin(), numbers_.end(), v);
    }
    if (fast_ == Fast::Text) {
      if (col_->IsNull(ctx.buffer)) return negate_;
      // The transparent std::less<> compares the view with the stored strings directly, without
      // building a string for each row.
      return std::binary_search(texts_.begin(), texts_.end(), col_->Text(ctx.buffer), std::less<>());
    }
    const ExprScalar x = x_->Eval(ctx);
    if (x.IsNull()) return negate_;
    for (auto& item : items_) {
      int c;
      // CompareScalars converts between numbers and texts, so items of mixed kinds work here. It
      // returns false for a null item, which then simply does not match.
      if (CompareScalars(x, item->Eval(ctx), ci_, c) && c == 0) return true;
    }
    return false;
  }
  ExprNodePtr x_;
  std::vector<ExprNodePtr> items_;
  bool negate_, ci_;
  const Column* col_ = nullptr;
  Fast fast_ = Fast::None;
  std::vector<double> numbers_;
  std::vector<std::string> texts_;
};

// One text inside another: anywhere ("T" in F, containing) or at its start (starting with).
class SubstringNode : public ExprNode {
 public:
  SubstringNode(ExprNodePtr needle, ExprNodePtr hay, SubstringAt at, bool negate, bool ci)
      : ExprNode(StaticType::Number), needle_(std::move(needle)), hay_(std::move(hay)), at_(at), negate_(negate), ci_(ci) {}
  bool Test(EvalContext& ctx) override {
    const ExprScalar n = needle_->Eval(ctx);
    // Copied into a string of its own before the other side is evaluated, so it does not depend on
    // anyone's scratch. Numbers are searched by their text form.
    const std::string needle = ExprScalarText(n);
    const ExprScalar h = hay_->Eval(ctx);
    // A null on either side fails the negated form too, so negate_ is not applied here.
    if (n.IsNull() || h.IsNull()) return false;
    const std::string hay = ExprScalarText(h);
    bool found;
    if (at_ == SubstringAt::Start) found = ci_ ? StartsText(needle, hay) : hay.starts_with(needle);
    else found = ci_ ? FindText(hay, needle) != std::string::npos : hay.find(needle) != std::string::npos;
    return found != negate_;
  }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }

 private:
  ExprNodePtr needle_, hay_;
  SubstringAt at_;
  bool negate_, ci_;
};

// A like pattern: -1 any run, -2 one character, else a byte.
std::vector<int> CompileLike(std::string_view pattern) {
  // "a%%b_" becomes 97, -1, 98, -2: neighbouring runs merge into one. Bytes are taken as unsigned,
  // so those of non-Latin letters stay positive and cannot be mistaken for the two markers. There
  // is no escape, so the four wildcard characters cannot be matched literally.
  std::vector<int> p;
  for (unsigned char c : pattern) {
    if (c == '%' || c == '*') {
      if (p.empty() || p.back() != -1) p.push_back(-1);
    } else if (c == '_' || c == '?') {
      p.push_back(-2);
    } else {
      p.push_back(c);
    }
  }
  return p;
}

// Matches the whole text without recursion. Only the latest "any run" is remembered: when a later
// part fails, that run swallows one more character and matching resumes behind it. For "%ab" on
// "aab", the first try fails at the second a, the run takes one character, and "ab" then fits.
bool MatchLike(const std::vector<int>& p, std::string_view s) {
  size_t pi = 0, si = 0, starP = std::string::npos, starS = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == -2) {
      // One wildcard takes a whole character, however many bytes it has.
      si = NextCodePoint(s, si);
      ++pi;
    } else if (pi < p.size() && p[pi] >= 0 && p[pi] == static_cast<unsigned char>(s[si])) {
      ++pi;
      ++si;
    } else if (pi < p.size() && p[pi] == -1) {
      starP = pi++;
      starS = si;
    } else if (starP != std::string::npos) {
      pi = starP + 1;
      // Moves on by a whole character too, so a retry never begins inside one.
      starS = NextCodePoint(s, starS);
      si = starS;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == -1) ++pi;
  // The text is used up here; the match holds only if the pattern is as well, apart from trailing
  // runs, which may be empty.
  return pi == p.size();
}

class LikeNode : public ExprNode {
 public:
  LikeNode(ExprNodePtr x, ExprNodePtr pattern, bool negate, bool ci)
      : ExprNode(StaticType::Number), x_(std::move(x)), pattern_(std::move(pattern)), negate_(negate), ci_(ci) {
    // A constant pattern is compiled once instead of at each row. A constant null leaves constant_
    // false, so Test evaluates it again and answers false.
    if (const ConstNode* c = AsConst(*pattern_)) {
      const ExprScalar v = c->Value();
      if (!v.IsNull()) {
        compiled_ = CompileLike(ci_ ? FoldCase(ExprScalarText(v)) : ExprScalarText(v));
        constant_ = true;
      }
    }
  }
  bool Test(EvalContext& ctx) override {
    const ExprScalar x = x_->Eval(ctx);
    if (x.IsNull()) return false;
    if (!constant_) {
      const ExprScalar p = pattern_->Eval(ctx);
      if (p.IsNull()) return false;
      // Pattern and value are folded the same way; folding only one would make capitals fail to
      // match.
      compiledNow_ = CompileLike(ci_ ? FoldCase(ExprScalarText(p)) : ExprScalarText(p));
    }
    const std::vector<int>& pattern = constant_ ? compiled_ : compiledNow_;
    bool match;
    // A text that needs no folding is matched in place, without a copy.
    if (x.kind == ExprKind::String && !ci_) match = MatchLike(pattern, x.str);
    else match = MatchLike(pattern, ci_ ? FoldCase(ExprScalarText(x)) : ExprScalarText(x));
    return match != negate_;
  }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }

 private:
  ExprNodePtr x_, pattern_;
  bool negate_, ci_;
  bool constant_ = false;
  std::vector<int> compiled_, compiledNow_;
};

// An inclusive range test under the comparison rules of CompareScalars. If the value or either
// bound is null, both "between" and "not between" are false.
class BetweenNode : public ExprNode {
 public:
  BetweenNode(ExprNodePtr x, ExprNodePtr lo, ExprNodePtr hi, bool negate, bool ci)
      : ExprNode(StaticType::Number), x_(std::move(x)), lo_(std::move(lo)), hi_(std::move(hi)), negate_(negate), ci_(ci) {}
  bool Test(EvalContext& ctx) override {
    const ExprScalar x = x_->Eval(ctx);
    if (x.IsNull()) return false;
    // The value may be a view into a node's scratch that evaluating the bounds reuses: keep a copy.
    std::string keep;
    ExprScalar xv = x;
    if (x.kind == ExprKind::String) {
      keep.assign(x.str);
      xv.str = keep;
    }
    int c1, c2;
    if (!CompareScalars(xv, lo_->Eval(ctx), ci_, c1)) return false;
    if (!CompareScalars(xv, hi_->Eval(ctx), ci_, c2)) return false;
    // For 5 between 1 and 5, c1 is 1 and c2 is 0, so the upper bound counts as inside. With the
    // bounds the wrong way round nothing lies between them.
    return (c1 >= 0 && c2 <= 0) != negate_;
  }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }

 private:
  ExprNodePtr x_, lo_, hi_;
  bool negate_, ci_;
};

// Parses a text as a number and nothing else: unlike CompareScalars it does not try a date.
// Failure is reported at the operator's place in the expression.
double ToNumber(const ExprScalar& v, const Where& where) {
  if (v.kind == ExprKind::Number) return v.num;
  double d;
  if (TryParseNumber(v.str, d)) return d;
  where.Fail("значение '" + std::string(v.str) + "' не является числом");
}

int64_t ToInteger(double d, const Where& where) {
  // Converting a double that int64_t cannot hold is undefined in C++, so the limit lies just below
  // 2^63, about 9.22e18. It also keeps the lowest int64_t value out, the one whose division by -1
  // would overflow.
  if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) where.Fail("число вне диапазона целых");
  // The fraction is cut towards zero: -3.7 becomes -3.
  return static_cast<int64_t>(std::trunc(d));
}

class NegNode : public ExprNode {
 public:
  NegNode(ExprNodePtr c, Where where) : ExprNode(StaticType::Number), c_(std::move(c)), where_(where) {}
  ExprScalar Eval(EvalContext& ctx) override {
    const ExprScalar v = c_->Eval(ctx);
    if (v.IsNull()) return v;
    return ExprScalar::Number(-ToNumber(v, where_));
  }

 private:
  ExprNodePtr c_;
  Where where_;
};

class ArithNode : public ExprNode {
 public:
  // The result type is worked out from the operands while they are still in place, since the base
  // class is initialised before the members take them over.
  ArithNode(ArOp op, ExprNodePtr l, ExprNodePtr r, Where where)
      : ExprNode(ResultType(op, *l, *r)), op_(op), l_(std::move(l)), r_(std::move(r)), where_(where) {}

  static StaticType ResultType(ArOp op, const ExprNode& l, const ExprNode& r) {
    if (op == ArOp::Add) {
      if (l.Type() == StaticType::String || r.Type() == StaticType::String) return StaticType::String;
      if (l.Type() == StaticType::Any || r.Type() == StaticType::Any) return StaticType::Any;
      return StaticType::Number;
    }
    // Both operators also cut texts, so the left operand decides the type.
    if (op == ArOp::IntDiv || op == ArOp::Mod) return l.Type();
    return StaticType::Number;
  }

  ExprScalar Eval(EvalContext& ctx) override {
    const ExprScalar a = l_->Eval(ctx);
    const ExprScalar b = r_->Eval(ctx);
    // One text operand is enough to make "+" a concatenation, decided by the values at hand and
    // not by the static types. Only null on both sides gives null.
    if (op_ == ArOp::Add && (a.kind == ExprKind::String || b.kind == ExprKind::String)) {
      if (a.IsNull() && b.IsNull()) return ExprScalar::Null();
      std::string joined = ExprScalarText(a);
      joined += ExprScalarText(b);
      scratch_ = std::move(joined);
      return ExprScalar::String(scratch_);
    }
    // Has to stand before the null check, because here a null counts as 0 and does not make the
    // result null.
    if (op_ == ArOp::BitAnd || op_ == ArOp::BitOr) return Bitwise(a, b);
    if (a.IsNull() || b.IsNull()) return ExprScalar::Null();
    if ((op_ == ArOp::IntDiv || op_ == ArOp::Mod) && a.kind == ExprKind::String) {
      // Texts: div drops the last n characters, mod keeps them.
      const int64_t n = std::max<int64_t>(0, ToInteger(ToNumber(b, where_), where_));
      // Counted in characters, not bytes. For "abcde" and 2, div keeps 3 characters and gives
      // "abc", while mod keeps 2 and gives "de". A negative count was raised to 0 above, so div
      // then returns the whole text and mod an empty one.
      const size_t count = CodePointCount(a.str);
      const size_t keep = op_ == ArOp::IntDiv ? (static_cast<size_t>(n) >= count ? 0 : count - static_cast<size_t>(n))
                                              : std::min<size_t>(count, static_cast<size_t>(n));
      if (op_ == ArOp::IntDiv) scratch_.assign(a.str.substr(0, OffsetOfCodePoint(a.str, keep)));
      else scratch_.assign(a.str.substr(OffsetOfCodePoint(a.str, count - keep)));
      return ExprScalar::String(scratch_);
    }
    const double x = ToNumber(a, where_), y = ToNumber(b, where_);
    switch (op_) {
      case ArOp::Add: return ExprScalar::Number(x + y);
      case ArOp::Sub: return ExprScalar::Number(x - y);
      case ArOp::Mul: return ExprScalar::Number(x * y);
      case ArOp::Div:
        // Checked by hand because floating-point division would return infinity or NaN instead of
        // failing.
        if (y == 0) where_.Fail("деление на ноль");
        return ExprScalar::Number(x / y);
      case ArOp::IntDiv: {
        const int64_t d = ToInteger(y, where_);
        // The divisor is truncated before the test, so 7 div 0.5 fails as a division by zero as
        // well.
        if (d == 0) where_.Fail("деление на ноль");
        // Both sides lose their fraction first and the quotient is cut towards zero: 7.9 div 2 is
        // 3 and -7 div 2 is -3.
        return ExprScalar::Number(static_cast<double>(ToInteger(x, where_) / d));
      }
      case ArOp::Mod: {
        const int64_t d = ToInteger(y, where_);
        if (d == 0) where_.Fail("деление на ноль");
        // The remainder takes the sign of the left side: -7 mod 2 is -1.
        return ExprScalar::Number(static_cast<double>(ToInteger(x, where_) % d));
      }
      case ArOp::BitAnd:
      case ArOp::BitOr: break;
    }
    return ExprScalar::Null();
  }

 private:
  // Flag words: a null one holds no flags.
  ExprScalar Bitwise(const ExprScalar& a, const ExprScalar& b) const {
    // Null and 4 under "|" give 4, and under "&" give 0.
    const int64_t x = a.IsNull() ? 0 : ToInteger(ToNumber(a, where_), where_);
    const int64_t y = b.IsNull() ? 0 : ToInteger(ToNumber(b, where_), where_);
    return ExprScalar::Number(static_cast<double>(op_ == ArOp::BitAnd ? x & y : x | y));
  }

  ArOp op_;
  ExprNodePtr l_, r_;
  Where where_;
  std::string scratch_;
};

// Looks at every step-th node from the given index and returns their type if they agree. Differing
// types, or no node at all, give Any.
StaticType Common(const std::vector<ExprNodePtr>& nodes, size_t from, size_t step) {
  std::optional<StaticType> t;
  for (size_t i = from; i < nodes.size(); i += step) {
    if (!t) t = nodes[i]->Type();
    else if (*t != nodes[i]->Type()) return StaticType::Any;
  }
  return t.value_or(StaticType::Any);
}

// Switch(c1, v1, c2, v2, ... [, default]); Iif and the ternary are Switch(c, a, true, b).
class SwitchNode : public ExprNode {
 public:
  explicit SwitchNode(std::vector<ExprNodePtr> args) : ExprNode(Common(args, 1, 2)), args_(std::move(args)) {}
  ExprScalar Eval(EvalContext& ctx) override {
    // Conditions are tested in order and only the chosen value is evaluated, so Iif(B = 0, 0, A /
    // B) does not divide on rows where B is 0.
    size_t i = 0;
    for (; i + 1 < args_.size(); i += 2)
      if (args_[i]->Test(ctx)) return args_[i + 1]->Eval(ctx);
    // An odd number of arguments leaves one over. With three the loop ends at index 2, which is
    // the default; with four it ends at 4 and the result is null.
    if (i < args_.size()) return args_[i]->Eval(ctx);  // the default
    return ExprScalar::Null();
  }

 private:
  std::vector<ExprNodePtr> args_;
};

enum class Fn { Upper, Lower, Trim, Length, Substr, Abs, Round, Trunc, DateEx, IsNull };

// One row of the function table. Several names may share one Fn, and type becomes the static type
// of the node. The argument limits are enforced by MakeFunction, which is why FuncNode reads its
// required arguments without checking the count.
struct FnInfo {
  const char* name;
  Fn fn;
  size_t minArgs, maxArgs;
  StaticType type;
};
const FnInfo kFunctions[] = {
    {"upper", Fn::Upper, 1, 1, StaticType::String},   {"lower", Fn::Lower, 1, 1, StaticType::String},
    {"trim", Fn::Trim, 1, 1, StaticType::String},     {"length", Fn::Length, 1, 1, StaticType::Number},
    {"len", Fn::Length, 1, 1, StaticType::Number},    {"substr", Fn::Substr, 2, 3, StaticType::String},
    {"copy", Fn::Substr, 2, 3, StaticType::String},   {"abs", Fn::Abs, 1, 1, StaticType::Number},
    {"round", Fn::Round, 1, 2, StaticType::Number},   {"trunc", Fn::Trunc, 1, 1, StaticType::Number},
    {"dateex", Fn::DateEx, 1, 1, StaticType::Number}, {"isnull", Fn::IsNull, 2, 2, StaticType::Any},
    {"coalesce", Fn::IsNull, 2, 2, StaticType::Any},
};

class FuncNode : public ExprNode {
 public:
  FuncNode(const FnInfo& info, std::vector<ExprNodePtr> args, Where where)
      : ExprNode(info.type), fn_(info.fn), args_(std::move(args)), where_(where) {}
  ExprScalar Eval(EvalContext& ctx) override {
    const ExprScalar a = args_[0]->Eval(ctx);
    // Decided before the general null rule, since replacing a null is the point of this function.
    // The second argument is evaluated only when needed.
    if (fn_ == Fn::IsNull) return a.IsNull() ? args_[1]->Eval(ctx) : a;
    // For the remaining functions a null first argument gives null, and the other arguments are
    // not evaluated.
    if (a.IsNull()) return a;
    switch (fn_) {
      case Fn::Upper: return Text(UpperCase(ExprScalarText(a)));
      case Fn::Lower: return Text(LowerCase(ExprScalarText(a)));
      case Fn::Trim: return Text(Trim(ExprScalarText(a)));
      case Fn::Length: return ExprScalar::Number(static_cast<double>(CodePointCount(ExprScalarText(a))));
      case Fn::Substr: {
        std::string s = ExprScalarText(a);
        // Positions count characters from 1, and anything lower is raised to 1. For 'abcdef', 2, 3
        // the start is offset 1 and the end 1 + 3 = 4, which gives "bcd".
        const int64_t from = std::max<int64_t>(1, ToInteger(ToNumber(args_[1]->Eval(ctx), where_), where_));
        const size_t begin = OffsetOfCodePoint(s, static_cast<size_t>(from - 1));
        size_t end = s.size();
        if (args_.size() > 2) {
          const int64_t count = std::max<int64_t>(0, ToInteger(ToNumber(args_[2]->Eval(ctx), where_), where_));
          // The count is measured from the start already found, so begin must be added back to get
          // an offset in the whole text.
          end = begin + OffsetOfCodePoint(std::string_view(s).substr(begin), static_cast<size_t>(count));
        }
        return Text(s.substr(begin, end - begin));
      }
      case Fn::Abs: return ExprScalar::Number(std::fabs(ToNumber(a, where_)));
      case Fn::Round: {
        const double v = ToNumber(a, where_);
        double digits = 0;
        if (args_.size() > 1) digits = ToNumber(args_[1]->Eval(ctx), where_);
        // A negative digit count rounds to the left of the point: 1234 with -2 has scale 0.01,
        // goes to 12.34, then 12, then 1200. A fractional count is truncated first.
        const double scale = std::pow(10.0, std::trunc(digits));
        return ExprScalar::Number(std::round(v * scale) / scale);  // half away from zero
      }
      case Fn::Trunc: return ExprScalar::Number(std::trunc(ToNumber(a, where_)));
      case Fn::DateEx:
        if (a.kind == ExprKind::String) return ExprScalar::Number(StringToDateEx(a.str));
        return ExprScalar::Number(DateEx(a.num));
      case Fn::IsNull: break;
    }
    return ExprScalar::Null();
  }

 private:
  ExprScalar Text(std::string s) {
    // The string has to live in the node, because the returned scalar only views it. The next Eval
    // of this node overwrites it.
    scratch_ = std::move(s);
    return ExprScalar::String(scratch_);
  }
  Fn fn_;
  std::vector<ExprNodePtr> args_;
  Where where_;
  std::string scratch_;
};

}  // namespace

// Tells whether the rows are consecutive and ascending, the shape Mask works on. 5, 6, 7 passes;
// for 5, 7 the second differs from the expected 6. A single row is a run, an empty list is not.
bool IsRun(const RecBuf* in, size_t n) {
  if (n == 0) return false;
  // Any bit set in the difference from the expected buffer breaks the run.
  const RecBuf base = in[0];
  RecBuf differ = 0;
  // The differences are gathered without leaving early, which keeps the loop free of branches.
  for (size_t i = 1; i < n; ++i) differ |= in[i] ^ (base + static_cast<RecBuf>(i));
  return differ == 0;
}

// Turns the mask of a run into the list of accepted rows. With first = 10 and mask 0, 1, 1 it
// writes 11 and 12 and returns 2.
size_t Compress(RecBuf first, size_t n, const uint8_t* mask, RecBuf* out) {
  size_t k = 0, i = 0;
  // Filters keep few rows: eight refused slots in a row are passed over with one test.
  for (; i + 8 <= n; i += 8) {
    uint64_t eight;
    // Copied through memcpy because the mask may start at any address and its bytes may not be
    // read as a uint64_t directly.
    std::memcpy(&eight, mask + i, sizeof eight);
    if (eight == 0) continue;
    for (size_t j = i; j < i + 8; ++j) {
      // The row is written first and kept only if the mask byte moves the count on. The bytes are
      // added as they are, so they must be 0 or 1, and out needs room for n rows.
      out[k] = first + static_cast<RecBuf>(j);
      k += mask[j];
    }
  }
  for (; i < n; ++i) {
    out[k] = first + static_cast<RecBuf>(i);
    k += mask[i];
  }
  return k;
}

ExprNodePtr MakeConst(const ExprScalar& v) {
  switch (v.kind) {
    case ExprKind::Number: return std::make_unique<ConstNode>(v.num);
    // Takes a copy of the text, so the constant does not depend on the node or buffer the value
    // came from.
    case ExprKind::String: return std::make_unique<ConstNode>(std::string(v.str));
    default: return std::make_unique<ConstNode>();
  }
}

// A text value is a view into the node and is good only while the node exists.
std::optional<ExprScalar> ConstantValue(const ExprNode& node) {
  if (const ConstNode* c = AsConst(node)) return c->Value();
  return std::nullopt;
}

ExprNodePtr MakeNeg(ExprNodePtr operand, Where where) { return std::make_unique<NegNode>(std::move(operand), where); }

ExprNodePtr MakeArith(ArOp op, ExprNodePtr l, ExprNodePtr r, Where where) {
  return std::make_unique<ArithNode>(op, std::move(l), std::move(r), where);
}

ExprNodePtr MakeCompare(CmpOp op, ExprNodePtr l, ExprNodePtr r, bool ci) {
  return std::make_unique<CompareNode>(op, std::move(l), std::move(r), ci);
}

// Builds a comparison that reads the column's arrays directly, with the constant converted once
// instead of at each row. A null pointer means that no such form exists and the general node has
// to be used.
ExprNodePtr MakeColumnCompare(const Column& col, CmpOp op, const ExprScalar& v, bool ci) {
  if (v.IsNull()) return MakeConst(ExprScalar::Number(0));  // nothing equals null
  if (col.Kind() == StorageKind::Text && v.kind == ExprKind::String)
    return std::make_unique<ColStrCmp>(col, op, std::string(v.str), ci);
  double c;
  bool numeric = v.kind == ExprKind::Number;
  if (numeric) c = v.num;
  else if (col.Kind() != StorageKind::Text && col.Kind() != StorageKind::Var) {
    if (TryParseNumber(v.str, c)) numeric = true;
    else if (auto d = TryTextToDateTime(v.str)) c = *d, numeric = true;
  }
  if (!numeric) return nullptr;
  switch (col.Kind()) {
    case StorageKind::Int32: return MakeColNumCmp<int32_t>(col, op, c);
    case StorageKind::Float64: return MakeColNumCmp<double>(col, op, c);
    case StorageKind::Bool: return MakeColNumCmp<uint8_t>(col, op, c);
    case StorageKind::Int64:
      // Currency holds ten-thousandths, so comparing the raw integers with the constant would be
      // wrong: 12.5 is stored as 125000.
      if (col.Type() != FieldType::Currency) return MakeColNumCmp<int64_t>(col, op, c);
      return nullptr;
    default: return nullptr;
  }
}

ExprNodePtr MakeIsNull(ExprNodePtr operand, bool negate) { return std::make_unique<IsNullNode>(std::move(operand), negate); }

ExprNodePtr MakeInList(ExprNodePtr x, std::vector<ExprNodePtr> items, bool negate, bool ci) {
  return std::make_unique<InListNode>(std::move(x), std::move(items), negate, ci);
}

ExprNodePtr MakeSubstring(ExprNodePtr needle, ExprNodePtr hay, SubstringAt at, bool negate, bool ci) {
  return std::make_unique<SubstringNode>(std::move(needle), std::move(hay), at, negate, ci);
}

ExprNodePtr MakeLike(ExprNodePtr x, ExprNodePtr pattern, bool negate, bool ci) {
  return std::make_unique<LikeNode>(std::move(x), std::move(pattern), negate, ci);
}

ExprNodePtr MakeBetween(ExprNodePtr x, ExprNodePtr low, ExprNodePtr high, bool negate, bool ci) {
  return std::make_unique<BetweenNode>(std::move(x), std::move(low), std::move(high), negate, ci);
}

ExprNodePtr MakeAll(std::vector<ExprNodePtr> terms) { return std::make_unique<AllNode>(std::move(terms)); }
ExprNodePtr MakeAny(std::vector<ExprNodePtr> terms) { return std::make_unique<AnyNode>(std::move(terms)); }
ExprNodePtr MakeNot(ExprNodePtr operand) { return std::make_unique<NotNode>(std::move(operand)); }

// Wraps a node so that Eval gives 1 or 0 instead of the node's own value. Test, Select and Mask
// are passed straight on, so the wrapped node keeps its batch forms.
ExprNodePtr MakeTruth(ExprNodePtr node) {
  class Truth : public ExprNode {
   public:
    explicit Truth(ExprNodePtr c) : ExprNode(StaticType::Number), c_(std::move(c)) {}
    bool Test(EvalContext& ctx) override { return c_->Test(ctx); }
    ExprScalar Eval(EvalContext& ctx) override { return Bool(c_->Test(ctx)); }
    size_t Select(EvalContext& ctx, const RecBuf* in, size_t n, RecBuf* out) override {
      return c_->Select(ctx, in, n, out);
    }
    bool Mask(EvalContext& ctx, RecBuf first, size_t n, uint8_t* mask) override { return c_->Mask(ctx, first, n, mask); }

   private:
    ExprNodePtr c_;
  };
  return std::make_unique<Truth>(std::move(node));
}

ExprNodePtr MakeSwitchNode(std::vector<ExprNodePtr> args) { return std::make_unique<SwitchNode>(std::move(args)); }

// Looks the name up without regard to case. For an unknown name it returns null and leaves the
// arguments with the caller; for a known name with a wrong count it fails at the given place.
ExprNodePtr MakeFunction(std::string_view name, std::vector<ExprNodePtr>& args, Where where) {
  for (const FnInfo& f : kFunctions) {
    if (!SameText(name, f.name)) continue;
    if (args.size() < f.minArgs || args.size() > f.maxArgs)
      where.Fail("неверное число аргументов функции " + std::string(name));
    return std::make_unique<FuncNode>(f, std::move(args), where);
  }
  return nullptr;
}

bool IsAggregateName(std::string_view name) {
  static const char* names[] = {"sum", "min", "max", "avg", "count", "list"};
  for (const char* n : names)
    if (SameText(name, n)) return true;
  return false;
}

}  // namespace expr

// The rule by which any value serves as a condition. Texts are true if they say "true" in any case
// or hold a number other than 0: "2" is true, while "0" and "yes" are false.
bool ExprTruth(const ExprScalar& v) {
  switch (v.kind) {
    case ExprKind::Null: return false;
    case ExprKind::Number: return v.num != 0 && !std::isnan(v.num);
    case ExprKind::String: {
      const std::string_view t = TrimView(v.str);
      if (SameText(t, "true")) return true;
      double d;
      return TryParseNumber(t, d) && d != 0;
    }
  }
  return false;
}

Variant ExprToVariant(const ExprScalar& v) {
  switch (v.kind) {
    case ExprKind::Null: return Variant::Null();
    case ExprKind::Number: return Variant(v.num);
    case ExprKind::String: return Variant(std::string(v.str));
  }
  return Variant::Null();
}

std::string ExprNumberText(double v) {
  // Whole numbers are written without a fraction, so 5.0 gives "5". The limit 9e15 lies below
  // 2^53, up to which a double holds each integer exactly.
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9e15) return std::to_string(static_cast<int64_t>(v));
  return FormatDouble(v, ProcessNumberFormat().decimalSeparator);
}

std::string ExprScalarText(const ExprScalar& v) {
  return v.kind == ExprKind::Number ? ExprNumberText(v.num) : std::string(v.str);
}

// The row-by-row form, for nodes without a batch loop of their own. It moves ctx.buffer along, so
// after the call the context stands on the last row tested. Accepted rows keep their order, on
// which AnyNode and NotNode depend.
size_t ExprNode::Select(EvalContext& ctx, const RecBuf* in, size_t n, RecBuf* out) {
  size_t k = 0;
  for (size_t i = 0; i < n; ++i) {
    ctx.buffer = in[i];
    if (Test(ctx)) out[k++] = in[i];
  }
  return k;
}

// By default there is no mask form; the caller has to fall back to Select.
bool ExprNode::Mask(EvalContext&, RecBuf, size_t, uint8_t*) { return false; }

// The node refers to the column and does not copy it, so the column must outlive the tree.
ExprNodePtr MakeColumnNode(const Column& column, bool other) { return std::make_unique<expr::ColumnNode>(column, other); }

ExprNodePtr MakeConstantNode(const Variant& value) {
  switch (value.Type()) {
    case VarType::Empty:
    case VarType::Null: return std::make_unique<expr::ConstNode>();
    // A string stays a text even when it looks like a number; any conversion is left to the
    // operator that uses it. Other types become numbers where they can and texts otherwise.
    case VarType::String: return std::make_unique<expr::ConstNode>(value.AsString());
    default: {
      double d;
      if (value.TryAsDouble(d)) return std::make_unique<expr::ConstNode>(d);
      return std::make_unique<expr::ConstNode>(value.AsString());
    }
  }
}

}  // namespace mv
