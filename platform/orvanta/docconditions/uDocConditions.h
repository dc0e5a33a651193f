#pragma once
// Record conditions and their operands.
//
// A condition owns its operand tree: building a condition copies the field operands and nested
// conditions handed to it, so renaming the fields of one condition (SetTableAlias,
// SetFieldText through FieldOperands) never changes another. Values and query-parameter
// objects are shared, not copied.
//
// What each operation takes (anything else raises EConditionError when the condition is built):
//   =, <>, <, <=, >, >=   two operands: fields, values or query parameters (not two parameters).
//                         A Null (or Empty) value makes "=" the test "is null" of the other
//                         operand and "<>" the test "is not null"; the other operand must then be
//                         a field or a parameter. Other comparisons refuse Null.
//   IN                    a field, then values or parameters; a text given as a plain value is a
//                         comma-separated list, an array gives its items. No items: false.
//   LIKE                  a field and a pattern: "%" and "*" any run, "_" and "?" one character.
//   BETWEEN               a field, the low and the high bound (both included).
//   STARTING, CONTAINING  a field and a value.
//   IS NULL, IS NOT NULL  a field or a parameter.
//   AND, OR               conditions, any number: none gives true (AND) or false (OR), one gives
//                         that condition.
//   NOT                   one condition.
// Conditions nest at most kMaxConditionNesting deep.
// Null is refused wherever it has no sound reading (ordering comparisons, IN items, patterns,
// bounds).
//
// Written forms (see uConditionWriter.h for names and literals):
//   comparison   F = 1        F <> 'a'        F is null        F is not null
//   IN           F in (1, 2, 'a')             no items: 1 = 0; over 1500 items (what the database
//                                             takes): (F in (...1500...)) or (F in (...)); then
//                                             in SQL a list of integers only, at most 100000, or
//                                             of texts only, each of at most 255 characters,
//                                             is read from the client's list table
//                                             (F in (select Val from IntegerLists where
//                                             ListID = ?), or TextLists, one parameter: an array
//                                             of the values;
//                                             platform/zelmar5/db/uIntegerListSql.h), a list of
//                                             integers bounded by its ends: (F between
//                                             cast(? as bigint) and cast(? as bigint) and F in
//                                             (select ...));
//                                             in a mixed list the integers are quoted literals
//                                             (F in ('1', '2', ...)), at most 100000, the other
//                                             values bound, at most 10000 (EConditionError past)
//   LIKE         F like 'a%'                  in SQL the pattern's "*" and "?" become "%", "_"
//   BETWEEN      F between 1 and 5
//   STARTING     F starting with 'ab'      (the value's characters are plain, never a pattern)
//   CONTAINING   F containing 'ab'         (without regard to case, in the dataset as in the database)
//   AND, OR      (A) and (B)       none: 1 = 1 (AND), 1 = 0 (OR)
//   NOT          not (A)
// A query-parameter operand has no value to write: the filter form shows it as "?", which only
// SQL can bind.

#include <string>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/docconditions/uConditionWriter.h"
#include "platform/orvanta/uDocConditionsItf.h"

namespace mv {

// The common base of operands and conditions: each writes itself and copies itself.
class TConditionPart : public ComImplements<TBaseObject, IConditionOperand> {
 public:
  Variant Value() override { return Variant::Null(); }
  // `typed`: a column beside this operand gives a value its SQL type.
  virtual void Write(ConditionWriter& writer, bool typed) = 0;
  // A copy that shares nothing changeable with this part.
  virtual ComPtr<TConditionPart> CopyPart() = 0;
};

class TFieldOperand : public ComImplements<TConditionPart, IConditionOperandField> {
 public:
  // Raises EConditionError for a name that is not a column expression.
  explicit TFieldOperand(const std::string& fieldName);

  int32_t Kind() override { return okField; }
  std::string FieldName() override { return name_; }
  void SetTableAlias(const std::string& alias) override;
  void SetFieldText(const std::string& text) override;
  void Write(ConditionWriter& writer, bool typed) override;
  ComPtr<TConditionPart> CopyPart() override;

 private:
  std::string name_;
  FieldExpression written_;  // the name's columns, or those of the field text once set
  std::string alias_;
};

// A value or a query-parameter object. Immutable, so copies share it.
class TValueOperand : public ComImplements<TConditionPart> {
 public:
  // Raises EConditionError for a value no literal can carry (interfaces, arrays, errors, NaN).
  static ComPtr<TValueOperand> MakeValue(const Variant& value);
  // Raises EConditionError for an empty reference.
  static ComPtr<TValueOperand> MakeParam(ComPtr<IUnknown> queryParam);

  int32_t Kind() override { return okValue; }
  Variant Value() override { return value_; }
  bool IsParam() const { return isParam_; }
  bool IsNull() const { return !isParam_ && value_.IsNullOrEmpty(); }
  void Write(ConditionWriter& writer, bool typed) override;
  ComPtr<TConditionPart> CopyPart() override { return ComPtr<TConditionPart>(this); }

  TValueOperand(Variant value, bool isParam) : value_(std::move(value)), isParam_(isParam) {}

 private:
  Variant value_;
  bool isParam_;
};

// How deep conditions may nest in one another (a NOT or a junction over a junction each count):
// a deeper tree would exhaust the stack when it is written, copied or released.
inline constexpr int kMaxConditionNesting = 256;

class TDocCondition : public ComImplements<TConditionPart, IDocCondition> {
 public:
  // Operands already checked by MakeCondition.
  TDocCondition(int32_t operation, std::vector<ComPtr<TConditionPart>> operands);
  // 0 for a condition over no condition, else one more than its deepest operand condition.
  int Nesting() const { return nesting_; }

  int32_t Kind() override { return okCondition; }
  std::string Text() override;
  std::string SqlText(std::vector<Variant>& params) override;
  ComPtr<IConditionOperandFieldList> FieldOperands() override;
  int32_t Operation() override { return operation_; }
  int32_t OperandCount() override { return static_cast<int32_t>(operands_.size()); }
  ComPtr<IConditionOperand> Operand(int32_t index) override;

  void Write(ConditionWriter& writer, bool typed) override;
  ComPtr<TConditionPart> CopyPart() override;

 private:
  void CollectFields(std::vector<ComPtr<IConditionOperandField>>& fields);
  void WriteComparison(ConditionWriter& writer);
  void WriteIn(ConditionWriter& writer);
  // Raises EConditionError for an IN list longer than its SQL form can carry.
  static void CheckLongList(size_t literals, size_t bound);
  void WritePatternMatch(ConditionWriter& writer);
  void WriteJunction(ConditionWriter& writer);

  int32_t operation_;
  std::vector<ComPtr<TConditionPart>> operands_;
  int nesting_ = 0;
};

// A condition of `operation` over `operands` (adopted, not copied), checked as described above.
ComPtr<TDocCondition> MakeCondition(int32_t operation, std::vector<ComPtr<TConditionPart>> operands);

// The operands a caller hands over as Variants: operands and conditions of this library
// (copied), plain values, for IN comma-separated texts and arrays of values.
std::vector<ComPtr<TConditionPart>> OperandsFromVariants(int32_t operation, const std::vector<Variant>& operands);

// The values of a comma-separated list: items may be quoted with ' or " (the quote doubled
// inside) and are then texts; an unquoted item is a number when it is written as one
// (TryParseNumberLiteral), else a text; blanks around items are dropped, empty items skipped.
std::vector<Variant> SplitValueList(std::string_view text);

}  // namespace mv
