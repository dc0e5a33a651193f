/*
 * Builds conditions as trees of operands and writes a tree either as a dataset filter with
 * literals or as SQL with bound values. Incoming Variants become operands, MakeCondition checks
 * them against their operation and builds the node, and writing walks the tree recursively through
 * one ConditionWriter. Because the checks run at construction, the writing code casts and indexes
 * operands without testing them again. Values are bound while the text is written, so the order of
 * writing is also the order of the parameters. In SQL a long IN list takes one of several forms,
 * chosen by its length and the types of its values.
 */
#include "platform/orvanta/docconditions/uDocConditions.h"

#include <algorithm>

#include "platform/belmaro/uText.h"
#include "platform/orvanta/docconditions/uConditionErrors.h"
#include "platform/zelmar5/db/uIntegerListSql.h"

namespace mv {

namespace {

// Indexed directly by the operation code, so the order must follow the co... constants. Used for
// messages only; the condition text comes from the Write methods.
constexpr const char* kOperationNames[] = {
    "<>",      "=",        ">",          ">=",      "<",           "<=", "IN",  "LIKE",
    "BETWEEN", "STARTING", "CONTAINING", "IS NULL", "IS NOT NULL", "OR", "AND", "NOT"};
// Also indexed by the operation code: the six comparisons must keep the lowest codes, in this
// order.
constexpr const char* kComparisonSymbols[] = {"<>", "=", ">", ">=", "<", "<="};
// Values one IN list of the database takes.
constexpr size_t kMaxInItems = 1500;
// Bound values of one IN condition: preparing more takes the server seconds, and it takes no
// more than 32767 parameters in a statement.
constexpr size_t kMaxBoundInItems = 10000;
// Integers of one IN condition read from the list table or, in a list that also holds other
// values, written as literals (which keeps the statement well within the size the server takes).
constexpr size_t kMaxLiteralInItems = 100000;

std::string OperationName(int32_t operation) { return std::string("\"") + kOperationNames[operation] + "\""; }

// A range test, which relies on the comparison codes being contiguous from coNotEqual to
// coLessOrEqual.
bool IsComparison(int32_t operation) { return operation >= coNotEqual && operation <= coLessOrEqual; }

// What an operand is, as far as the operations care.
enum class Role { Field, Value, NullValue, Param, Condition };

// An unchecked cast: the caller must already know from Kind() or from the operand checks that the
// part is a value or a parameter.
TValueOperand& AsValue(TConditionPart& part) { return static_cast<TValueOperand&>(part); }

// Goes by the stored type, not by the number: a Double 5.0 or a Boolean does not count, and one
// such item turns a list into a mixed one.
bool IsIntegerValue(TConditionPart& part) {
  if (part.Kind() != okValue || AsValue(part).IsParam()) return false;
  const VarType type = AsValue(part).Value().Type();
  return type == VarType::Int32 || type == VarType::Int64;
}

// A text value the client's list table of texts takes (at most kTextListWidth characters).
bool IsListedTextValue(TConditionPart& part) {
  // One text above the width makes the whole list unfit for the list table, and WriteIn then binds
  // its texts one by one.
  if (part.Kind() != okValue || AsValue(part).IsParam() || !AsValue(part).Value().IsString()) return false;
  return CharacterCount(AsValue(part).Value().AsString()) <= kTextListWidth;
}

// Rounds up: 0 items need 0 lists, 1500 need 1 and 1501 need 2.
size_t ListCount(size_t items) { return (items + kMaxInItems - 1) / kMaxInItems; }

// Opens "(F between <least> and <greatest> and " before a list of integers read from the list
// table. The server probes the list table once for every row it reads: bounded, it reads through
// an index on F only the rows between the list's ends, where the list's values lie close together,
// instead of the whole table. Every value lies within the bounds, so the rows are the same, and
// the bounds compare F with integers, as the list does, whatever type F has.
void WriteListBounds(ConditionWriter& writer, TConditionPart& field, const std::vector<Variant>& values) {
  // The values must not be empty, since both iterators are dereferenced below, and must all be
  // integers. WriteIn calls this only for integer lists longer than kMaxInItems.
  const auto [least, greatest] = std::minmax_element(
      values.begin(), values.end(), [](const Variant& a, const Variant& b) { return a.AsInt64() < b.AsInt64(); });
  // This parenthesis stays open on return; WriteIn closes it after the list itself.
  writer << "(";
  field.Write(writer, true);
  writer << " between ";
  // Untyped although a field stands beside it: the value is then written with a cast to its own
  // integer type, so the server does not read it in the type of the column.
  writer.WriteValue(Variant(least->AsInt64()), false);
  writer << " and ";
  writer.WriteValue(Variant(greatest->AsInt64()), false);
  writer << " and ";
}

Role RoleOf(TConditionPart& part) {
  switch (part.Kind()) {
    case okField: return Role::Field;
    case okCondition: return Role::Condition;
    // Whatever is neither a field nor a condition is taken for a TValueOperand. The parameter test
    // comes first, because the Variant of a parameter holds the query-parameter object and not a
    // value.
    default: return AsValue(part).IsParam() ? Role::Param : AsValue(part).IsNull() ? Role::NullValue : Role::Value;
  }
}

class TConditionOperandFieldList : public ComImplements<TBaseObject, IConditionOperandFieldList> {
 public:
  // Holds references to the operands inside the condition, not copies: an alias or text set
  // through an item shows up the next time the condition is written.
  explicit TConditionOperandFieldList(std::vector<ComPtr<IConditionOperandField>> fields)
      : fields_(std::move(fields)) {}
  int32_t Count() override { return static_cast<int32_t>(fields_.size()); }
  ComPtr<IConditionOperandField> Item(int32_t index) override {
    if (index < 0 || index >= Count())
      throw EIndexOutOfBoundsException(ClassName(), "Индекс поля условия вне границ: " + std::to_string(index), "Item");
    return fields_[static_cast<size_t>(index)];
  }

 private:
  std::vector<ComPtr<IConditionOperandField>> fields_;
};

// Checks the operands of one operation (see the table in the header).
class OperandCheck {
 public:
  OperandCheck(int32_t operation, const std::vector<ComPtr<TConditionPart>>& operands)
      : operation_(operation), operands_(operands) {}

  // Must run before the checks that take an index, as those read operands_ without a bounds test.
  // The same goes for AtLeast.
  void Count(size_t expected) const {
    if (operands_.size() != expected)
      Fail("Операции " + OperationName(operation_) + " нужно операндов: " + std::to_string(expected) +
           ", передано: " + std::to_string(operands_.size()));
  }
  void AtLeast(size_t expected) const {
    if (operands_.size() < expected)
      Fail("Операции " + OperationName(operation_) + " нужно не меньше операндов: " + std::to_string(expected));
  }
  void FirstIsField() const {
    if (RoleOf(*operands_[0]) != Role::Field)
      Fail("Первый операнд операции " + OperationName(operation_) + " должен быть полем");
  }
  // A value or a query parameter, not Null.
  void Value(size_t index) const {
    const Role role = RoleOf(*operands_[index]);
    // Tested ahead of the general role check so that NULL gets its own message instead of the one
    // about values and parameters.
    if (role == Role::NullValue) RefuseNull(operation_);
    if (role != Role::Value && role != Role::Param)
      Fail("Операнд " + std::to_string(index + 1) + " операции " + OperationName(operation_) +
           " должен быть значением или параметром");
  }
  void Conditions() const {
    // Passes for an empty list, which is how "and" and "or" without operands are accepted;
    // WriteJunction gives them a constant.
    for (const auto& part : operands_)
      if (RoleOf(*part) != Role::Condition)
        Fail("Операнды операции " + OperationName(operation_) + " должны быть условиями");
  }
  void NullTestable(size_t index) const {
    const Role role = RoleOf(*operands_[index]);
    if (role != Role::Field && role != Role::Param)
      Fail("Проверка на NULL применима только к полю или параметру запроса");
  }

  [[noreturn]] static void Fail(const std::string& message) { throw EConditionError(message, "CreateCondition"); }
  [[noreturn]] static void RefuseNull(int32_t operation) {
    Fail("Операция " + OperationName(operation) + " не допускает пустое значение (NULL)");
  }

 private:
  int32_t operation_;
  // A reference to the caller's vector, so all checks have to be done before that vector is moved
  // into the condition.
  const std::vector<ComPtr<TConditionPart>>& operands_;
};

// A comparison with a Null value is the null test of the other operand.
ComPtr<TDocCondition> MakeComparison(int32_t operation, std::vector<ComPtr<TConditionPart>> operands) {
  OperandCheck check(operation, operands);
  check.Count(2);
  const Role left = RoleOf(*operands[0]);
  const Role right = RoleOf(*operands[1]);
  if (left == Role::Condition || right == Role::Condition)
    OperandCheck::Fail("Операнд операции " + OperationName(operation) + " не может быть условием");
  if (left == Role::NullValue || right == Role::NullValue) {
    // Only equality has a meaning for NULL here: "F = NULL" becomes "F is null" and "F <> NULL"
    // becomes "F is not null", while "F > NULL" is refused.
    if (operation != coEqual && operation != coNotEqual) OperandCheck::RefuseNull(operation);
    // With NULL on both sides the right one is kept, and NullTestable then refuses it, as it
    // refuses a plain value such as 5 = NULL.
    std::vector<ComPtr<TConditionPart>> tested{left == Role::NullValue ? operands[1] : operands[0]};
    // Goes back through MakeCondition to have the single operand checked. It cannot loop, because
    // a null test is not a comparison.
    return MakeCondition(operation == coEqual ? coIsNull : coIsNotNull, std::move(tested));
  }
  if (left == Role::Param && right == Role::Param)
    OperandCheck::Fail("Нельзя сравнить два параметра запроса: тип их значений неизвестен");
  // Needs no nesting check, since conditions were refused as operands above. Field with field,
  // value with value and value with parameter all reach this point.
  return MakeCom<TDocCondition>(operation, std::move(operands));
}

void CheckOperands(int32_t operation, const std::vector<ComPtr<TConditionPart>>& operands) {
  OperandCheck check(operation, operands);
  switch (operation) {
    case coIn:
      // The field alone is enough: an empty list is valid and is written as a condition that is
      // never true.
      check.AtLeast(1);
      check.FirstIsField();
      // Starts at 1 to skip the field. A single NULL among the values refuses the whole list.
      for (size_t i = 1; i < operands.size(); ++i) check.Value(i);
      break;
    case coLike:
    case coStarting:
    case coContaining:
      check.Count(2);
      check.FirstIsField();
      check.Value(1);
      break;
    case coBetween:
      check.Count(3);
      check.FirstIsField();
      check.Value(1);
      check.Value(2);
      break;
    case coIsNull:
    case coIsNotNull:
      check.Count(1);
      check.NullTestable(0);
      break;
    case coOr:
    // Any number of operands is allowed, zero and one included.
    case coAnd: check.Conditions(); break;
    case coNot:
      check.Count(1);
      check.Conditions();
      break;
    default: OperandCheck::Fail("Неизвестная операция условия: " + std::to_string(operation));
  }
}

// The part behind a reference a caller hands over; only parts of this library can be written.
TConditionPart& PartOf(const ComPtr<IUnknown>& object) {
  // The cast across interfaces doubles as the check that the object is one of this library's
  // parts; a foreign implementation yields a null pointer and is refused.
  auto* part = dynamic_cast<TConditionPart*>(object.Get());
  if (!part) throw EConditionError("Операнд условия создан не конструктором условий", "CreateCondition");
  return *part;
}

// The pattern of LIKE for the database: "*" and "?" mean there what they mean to the dataset.
Variant SqlLikePattern(const Variant& pattern) {
  // A pattern that is not a text has no wildcards to translate and is bound as it is. For a text,
  // "AB*1?" becomes "AB%1_".
  if (!pattern.IsString()) return pattern;
  std::string text = pattern.AsString();
  std::replace(text.begin(), text.end(), '*', '%');
  std::replace(text.begin(), text.end(), '?', '_');
  return Variant(std::move(text));
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TFieldOperand::TFieldOperand(const std::string& fieldName)
    : name_(Trim(fieldName)), written_(ParseFieldExpression(fieldName, "Имя поля")) {}

void TFieldOperand::SetTableAlias(const std::string& alias) {
  // An empty alias is accepted and removes the qualifier. A bad one throws before the assignment,
  // so the previous alias stays in force.
  if (!alias.empty() && !IsConditionIdentifier(alias))
    throw EConditionError("Псевдоним таблицы \"" + alias + "\" недопустим: ожидается имя из букв, цифр, \"_\" и \"$\"",
                          "SetTableAlias");
  alias_ = alias;
}

// Replaces only what is written; name_ keeps the name given at construction. The text is parsed
// first, so a malformed one leaves the old expression in place.
void TFieldOperand::SetFieldText(const std::string& text) { written_ = ParseFieldExpression(text, "Текст поля"); }

// The typed flag is ignored, because a column brings its own type.
void TFieldOperand::Write(ConditionWriter& writer, bool) { writer.WriteField(written_, alias_); }

// The copy takes over the alias and the replaced text along with the name.
ComPtr<TConditionPart> TFieldOperand::CopyPart() { return MakeCom<TFieldOperand>(*this); }

// ---------------------------------------------------------------------------------------------

ComPtr<TValueOperand> TValueOperand::MakeValue(const Variant& value) {
  // NULL is let through here because a comparison turns it into a null test; operations that
  // cannot take it refuse it later, in their operand checks.
  if (!value.IsNullOrEmpty() && !IsLiteralValue(value))
    throw EConditionError(
        std::string("Значение типа ") + VarTypeName(value.Type()) + " не может быть операндом условия",
        "CreateValueOperand");
  return MakeCom<TValueOperand>(value, false);
}

ComPtr<TValueOperand> TValueOperand::MakeParam(ComPtr<IUnknown> queryParam) {
  if (!queryParam) throw EConditionError("Параметр запроса не задан", "CreateParamOperand");
  // The flag set here is what tells a parameter from a value from now on.
  return MakeCom<TValueOperand>(Variant(std::move(queryParam)), true);
}

void TValueOperand::Write(ConditionWriter& writer, bool typed) {
  if (isParam_)
    writer.WriteParam(value_);
  else
    writer.WriteValue(value_, typed);
}

// ---------------------------------------------------------------------------------------------

std::string TDocCondition::Text() {
  ConditionWriter writer;
  // The root has no column beside it, hence false; each condition decides anew which flag to pass
  // to its operands.
  Write(writer, false);
  return writer.Text();
}

std::string TDocCondition::SqlText(std::vector<Variant>& params) {
  ConditionWriter writer(params);
  Write(writer, false);
  return writer.Text();
}

ComPtr<IConditionOperandFieldList> TDocCondition::FieldOperands() {
  std::vector<ComPtr<IConditionOperandField>> fields;
  CollectFields(fields);
  return MakeCom<TConditionOperandFieldList>(std::move(fields));
}

// Collects depth first in the order of the operands. A field used twice is listed twice, as each
// use is an operand with an alias of its own.
void TDocCondition::CollectFields(std::vector<ComPtr<IConditionOperandField>>& fields) {
  for (const auto& part : operands_) {
    if (part->Kind() == okField)
      fields.push_back(ComPtr<IConditionOperandField>(static_cast<TFieldOperand*>(part.Get())));
    if (part->Kind() == okCondition) static_cast<TDocCondition&>(*part).CollectFields(fields);
  }
}

ComPtr<IConditionOperand> TDocCondition::Operand(int32_t index) {
  if (index < 0 || index >= OperandCount())
    throw EIndexOutOfBoundsException(ClassName(), "Индекс операнда условия вне границ: " + std::to_string(index),
                                     "Operand");
  // Hands out the operand itself, so a change made through it changes this condition.
  return ComPtr<IConditionOperand>(operands_[static_cast<size_t>(index)].Get());
}

ComPtr<TConditionPart> TDocCondition::CopyPart() {
  std::vector<ComPtr<TConditionPart>> copies;
  copies.reserve(operands_.size());
  for (const auto& part : operands_) copies.push_back(part->CopyPart());
  // Builds the node directly rather than through MakeCondition: the operands passed the checks
  // when the original was made.
  return MakeCom<TDocCondition>(operation_, std::move(copies));
}

void TDocCondition::Write(ConditionWriter& writer, bool) {
  switch (operation_) {
    case coIn: WriteIn(writer); break;
    case coLike:
    case coStarting:
    case coContaining: WritePatternMatch(writer); break;
    case coBetween:
      // The operand checks guarantee a field here, so both bounds can be written as typed values
      // without a cast.
      operands_[0]->Write(writer, true);
      writer << " between ";
      operands_[1]->Write(writer, true);
      writer << " and ";
      operands_[2]->Write(writer, true);
      break;
    case coIsNull:
    case coIsNotNull:
      operands_[0]->Write(writer, true);
      writer << (operation_ == coIsNull ? " is null" : " is not null");
      break;
    case coOr:
    case coAnd: WriteJunction(writer); break;
    case coNot:
      // The parentheses make "not" cover the whole operand, which may itself be a bare "and" or
      // "or".
      writer << "not (";
      operands_[0]->Write(writer, false);
      writer << ")";
      break;
    // Only the comparisons get here, as CheckOperands rejects unknown codes and the other
    // operations have their own cases.
    default: WriteComparison(writer);
  }
}

void TDocCondition::WriteComparison(ConditionWriter& writer) {
  TConditionPart& left = *operands_[0];
  TConditionPart& right = *operands_[1];
  // Each side is typed only if the other one is a field: in "F = 5" the value is a plain "?",
  // while in "5 = 7" both sides are written with a cast.
  left.Write(writer, right.Kind() == okField);
  writer << " " << kComparisonSymbols[operation_] << " ";
  right.Write(writer, left.Kind() == okField);
}

void TDocCondition::WriteIn(ConditionWriter& writer) {
  std::vector<TConditionPart*> bound, literal;
  // Operand 0 is the field; the list starts at 1.
  for (size_t i = 1; i < operands_.size(); ++i) bound.push_back(operands_[i].Get());
  if (bound.empty()) {
    writer << "1 = 0";  // nothing is in an empty list
    return;
  }
  // In SQL a list of integers, or of texts, longer than the database takes in one list is read
  // from a table the client fills with it, which costs the server time in proportion to its
  // length.
  const auto all = [&bound](bool (*is)(TConditionPart&)) {
    return std::all_of(bound.begin(), bound.end(), [is](TConditionPart* item) { return is(*item); });
  };
  // The filter form skips this branch and the next one, so a long list there stays literal and is
  // merely cut into several lists.
  if (writer.IsSql() && bound.size() > kMaxInItems) {
    const bool integers = all(IsIntegerValue);
    if (integers || all(IsListedTextValue)) {
      // Here the integer limit applies to the values sent to the list table, and it is tested
      // before anything is written.
      if (integers) CheckLongList(bound.size(), 0);
      std::vector<Variant> values;
      values.reserve(bound.size());
      for (TConditionPart* item : bound) values.push_back(AsValue(*item).Value());
      // Gives "(F between least and greatest and F in (select ...))". The bounds are written ahead
      // of the list, so their two parameters precede the array.
      if (integers) WriteListBounds(writer, *operands_[0], values);
      operands_[0]->Write(writer, true);
      writer << " in ";
      writer.WriteValueList(std::move(values));
      if (integers) writer << ")";
      return;
    }
  }
  // In SQL past one list, the integers of a mixed list are written as literals: binding tens of
  // thousands of values is slow to prepare and beyond what the server takes.
  if (writer.IsSql() && bound.size() > kMaxInItems) {
    // Moves the integers to the front and keeps the order within both groups, so the same list
    // gives the same text each time.
    const auto firstBound = std::stable_partition(bound.begin(), bound.end(), [](TConditionPart* item) {
      return IsIntegerValue(*item);
    });
    // The integers must be copied out before the erase, which invalidates firstBound.
    literal.assign(bound.begin(), firstBound);
    bound.erase(bound.begin(), firstBound);
    // Each group is held to its own limit: integers to kMaxLiteralInItems, everything else to
    // kMaxBoundInItems.
    CheckLongList(literal.size(), bound.size());
  }
  // The database takes at most kMaxInItems values in one list: a longer one is written as
  // several lists joined by "or".
  const bool split = ListCount(literal.size()) + ListCount(bound.size()) > 1;
  // Shared by both calls of writeLists, so the first bound list continues the "or" chain after the
  // literal ones instead of opening a new one.
  size_t lists = 0;
  auto writeLists = [&](const std::vector<TConditionPart*>& items, bool asLiterals) {
    for (size_t first = 0; first < items.size(); first += kMaxInItems) {
      if (split) writer << (lists++ == 0 ? "(" : ") or (");
      // The field is repeated for every list, since each one is a complete "F in (...)" condition.
      operands_[0]->Write(writer, true);
      writer << " in (";
      for (size_t i = first; i < std::min(items.size(), first + kMaxInItems); ++i) {
        if (i > first) writer << ", ";
        if (asLiterals)
          writer.WriteIntegerLiteral(AsValue(*items[i]).Value().AsInt64());
        else
          items[i]->Write(writer, true);
      }
      writer << ")";
    }
  };
  writeLists(literal, true);
  writeLists(bound, false);
  // Closes the last list's parenthesis. The chain as a whole stays without an outer pair;
  // WriteJunction and "not" add one where it is needed.
  if (split) writer << ")";
}

void TDocCondition::CheckLongList(size_t literals, size_t bound) {
  auto refuse = [&](const char* what, size_t count, size_t limit) {
    throw EConditionError("Список IN слишком длинный для запроса: " + std::string(what) + " " + std::to_string(count) +
                              ", допускается не больше " + std::to_string(limit),
                          "SqlText");
  };
  if (literals > kMaxLiteralInItems) refuse("целых значений", literals, kMaxLiteralInItems);
  if (bound > kMaxBoundInItems) refuse("значений других типов и параметров", bound, kMaxBoundInItems);
}

void TDocCondition::WritePatternMatch(ConditionWriter& writer) {
  operands_[0]->Write(writer, true);
  writer << (operation_ == coStarting ? " starting with " : operation_ == coContaining ? " containing " : " like ");
  TValueOperand& value = AsValue(*operands_[1]);
  // Only the SQL form translates wildcards, because the dataset reads "*" and "?" itself. A
  // parameter is bound as the object it is, its value being unknown here.
  if (operation_ == coLike && writer.IsSql() && !value.IsParam())
    writer.WriteValue(SqlLikePattern(value.Value()), true);
  else
    value.Write(writer, true);
}

void TDocCondition::WriteJunction(ConditionWriter& writer) {
  if (operands_.empty()) {
    writer << (operation_ == coAnd ? "1 = 1" : "1 = 0");  // the neutral element of each
    return;
  }
  // A single operand stands for the junction itself. No parentheses are needed, as whatever
  // encloses this condition adds its own.
  if (operands_.size() == 1) {
    operands_[0]->Write(writer, false);
    return;
  }
  for (size_t i = 0; i < operands_.size(); ++i) {
    if (i > 0) writer << (operation_ == coAnd ? " and " : " or ");
    // Wrapping every operand keeps the grouping of the tree whatever the precedence of "and" and
    // "or": "(A = 1) and ((B = 2) or (C = 3))".
    writer << "(";
    operands_[i]->Write(writer, false);
    writer << ")";
  }
}

// ---------------------------------------------------------------------------------------------

TDocCondition::TDocCondition(int32_t operation, std::vector<ComPtr<TConditionPart>> operands)
    : operation_(operation), operands_(std::move(operands)) {
  // Each child already knows its own depth, so one pass over the direct operands is enough and the
  // tree is not walked again.
  for (const auto& part : operands_)
    if (part->Kind() == okCondition) nesting_ = std::max(nesting_, static_cast<TDocCondition&>(*part).nesting_ + 1);
}

ComPtr<TDocCondition> MakeCondition(int32_t operation, std::vector<ComPtr<TConditionPart>> operands) {
  // Comparisons take their own path because they may end up as a different operation, a null test.
  if (IsComparison(operation)) return MakeComparison(operation, std::move(operands));
  CheckOperands(operation, operands);
  auto condition = MakeCom<TDocCondition>(operation, std::move(operands));
  // The limit also bounds the recursion of Write, CollectFields and CopyPart, which go one call
  // deeper for each level.
  if (condition->Nesting() > kMaxConditionNesting)
    OperandCheck::Fail("Условие вложено глубже " + std::to_string(kMaxConditionNesting) + " уровней");
  return condition;
}

std::vector<ComPtr<TConditionPart>> OperandsFromVariants(int32_t operation, const std::vector<Variant>& operands) {
  std::vector<ComPtr<TConditionPart>> parts;
  auto addValues = [&](const std::vector<Variant>& values) {
    for (const Variant& value : values) parts.push_back(TValueOperand::MakeValue(value));
  };
  for (const Variant& operand : operands) {
    // Parts are copied, so a later change to the caller's object, such as a new alias, does not
    // reach this condition, and one part can serve in several conditions.
    if (operand.IsUnknown())
      parts.push_back(PartOf(operand.AsUnknown()).CopyPart());
    else if (operation == coIn && operand.IsArray())
      addValues(operand.Array().Items());
    else if (operation == coIn && operand.IsString())
      addValues(SplitValueList(operand.AsString()));
    else
      parts.push_back(TValueOperand::MakeValue(operand));
  }
  return parts;
}

std::vector<Variant> SplitValueList(std::string_view text) {
  std::vector<Variant> values;
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  while (true) {
    skipBlanks();
    if (i >= text.size()) break;
    // Either quote may open an item, and the other kind is then an ordinary character inside it.
    if (text[i] == '\'' || text[i] == '"') {
      const char quote = text[i++];
      std::string item;
      while (true) {
        if (i >= text.size()) throw EConditionError("Незакрытая кавычка в списке значений: " + std::string(text), "IN");
        // A quote ends the item only if the same quote does not follow it. In 'It''s' the pair in
        // the middle is passed over and the last quote closes, giving It's.
        if (text[i] == quote && !(i + 1 < text.size() && text[i + 1] == quote)) break;
        if (text[i] == quote) ++i;  // a doubled quote stands for one
        item += text[i++];
      }
      ++i;
      // A quoted item stays a text even when it looks like a number: '12' is a text, 12 an
      // integer. An empty pair of quotes is kept as an empty text.
      values.emplace_back(std::move(item));
      skipBlanks();
      if (i < text.size() && text[i] != ',')
        throw EConditionError("После значения в кавычках ожидается запятая: " + std::string(text), "IN");
    } else {
      // Without a further comma find returns npos, and the minimum makes the item run to the end
      // of the text.
      const size_t end = std::min(text.find(',', i), text.size());
      const std::string item = Trim(text.substr(i, end - i));
      i = end;
      Variant number;
      if (TryParseNumberLiteral(item, number))
        values.push_back(number);
      else if (!item.empty())
        values.emplace_back(item);
    }
    // At this point i is at a comma or at the end, so every round moves forward and the loop ends.
    if (i < text.size()) ++i;  // the comma
  }
  return values;
}

}  // namespace mv
