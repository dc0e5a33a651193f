/*
 * Compiles the text of a call condition into a flat list of operations and evaluates that list.
 * The lexer turns the text into a tree of lexemes, a second step adds operators where a list has
 * none, and the emitter flattens the tree so that a group's operations stand before the one that
 * uses them. Evaluation then needs one pass: each operation leaves its result in the condition,
 * later ones fetch it by index, and the last one decides. Because results live in the condition,
 * two evaluations of the same condition must not overlap.
 */
#include "controllers/uCompileControllerCondition.h"

#include <charconv>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllerCaller.h"

namespace mv {

namespace {

enum TLexemeKind : uint8_t { lkOperand = 0, lkOperator = 1, lkGroup = 2 };

// Parentheses nest at most this deep; deeper texts are refused before they are built.
constexpr int kMaxGroupDepth = 200;

// One piece of a text being compiled; a group holds the lexemes of its inner text.
struct TControllerCallerLexeme {
  // Kind decides which other members count: Operation for an operator, Value and ValueKind for an
  // operand, Children for a group.
  TLexemeKind Kind = lkOperand;
  uint8_t Operation = ccoIdentity;
  Variant Value;
  uint8_t ValueKind = cokNull;
  std::vector<TControllerCallerLexeme> Children;
};
using LexemeList = std::vector<TControllerCallerLexeme>;

[[noreturn]] void Fail(const std::string& message) { throw EBaseException({}, message); }

constexpr const char* kLogSender = "Условия вызова";

// Every operation outside these three takes a left argument, so a new one-operand operation must
// be added here or the emitter will demand a left side.
bool IsTwoOperand(uint8_t operation) {
  return operation != ccoIdentity && operation != ccoTruth && operation != ccoNot;
}

// The whole text must be one number within 32 bits: "-5" gives -5, while "5-3" stops at the second
// sign and raises, as does a number that is too large.
int32_t TextToInteger(std::string_view text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    Fail("\"" + std::string(text) + "\" не является целым числом");
  return value;
}

// 1-based position of the character that starts at byte `at` of `text`.
size_t CharacterNumber(std::string_view text, size_t at) {
  size_t characters = 0;
  for (size_t i = 0; i < at && i < text.size(); ++i) characters += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  return characters + 1;
}

// Where each "(" of a text closes. A quoted text runs to the next same quote and hides the
// parentheses inside it, wherever it stands. One pass over the text, so a group is never
// scanned again for each group around it.
class TParenthesesMap {
 public:
  explicit TParenthesesMap(std::string_view text) {
    std::vector<size_t> open;
    // In "(a(b))" the "(" at 2 is paired with 4 and the one at 0 with 5. A ")" with nothing open
    // is passed over here.
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"' || c == '\'') {
        const size_t close = text.find(c, i + 1);
        if (close == std::string_view::npos) {
          // The scan ends at an unclosed quote, since no parenthesis after it can be trusted to
          // stand outside a text. Pairs found before it stay usable.
          unclosedQuote_ = i;
          return;
        }
        i = close;
      } else if (c == '(') {
        open.push_back(i);
      } else if (c == ')' && !open.empty()) {
        closing_.emplace(open.back(), i);
        open.pop_back();
      }
    }
  }

  // Where the "(" at `open` closes; raises what a scan from there meets first.
  size_t ClosingOf(size_t open, std::string_view whole) const {
    if (const auto found = closing_.find(open); found != closing_.end()) return found->second;
    // A quote left open after this parenthesis is the reason its end was not found, so that error
    // is reported first; an open quote before it is not.
    if (unclosedQuote_ != std::string_view::npos && unclosedQuote_ > open) Fail("Незаконченная строка в выражении");
    Fail("Не найдена закрывающая скобка: " + std::string(whole));
  }

 private:
  std::unordered_map<size_t, size_t> closing_;
  size_t unclosedQuote_ = std::string_view::npos;
};

// Splits a condition text into lexemes, groups holding the lexemes of their inner text. The
// groups being read are kept on an explicit stack, so the nesting costs no native stack.
class TLexer {
 public:
  // Holds only a view of the text, so the caller's string must outlive the lexer.
  explicit TLexer(std::string_view text) : text_(text), parentheses_(text) {}

  LexemeList Split() {
    LexemeList top;
    // The bottom entry stands for the whole text and is never popped; reaching its end finishes
    // the split.
    std::vector<TOpenGroup> open{{&top, 0, text_.size()}};
    size_t i = 0;
    while (true) {
      const TOpenGroup& group = open.back();
      while (i < group.end && static_cast<unsigned char>(text_[i]) <= 32) ++i;
      if (i >= group.end) {
        if (open.size() == 1) return top;
        // Continues behind the ")" in the group around this one.
        i = group.end + 1;
        open.pop_back();
        continue;
      }
      TControllerCallerLexeme& lexeme = group.lexemes->emplace_back();
      if (text_[i] != '(') {
        i = Read(i, group, lexeme);
        continue;
      }
      // The stack also holds the whole text, so its size is one more than the number of open
      // groups: the 200th "(" meets a size of 200 and passes, the 201st meets 201 and is refused.
      // The limit also bounds the recursion of the later steps, which go one call deeper for each
      // group.
      if (open.size() > kMaxGroupDepth)
        Fail("Слишком глубокая вложенность скобок (больше " + std::to_string(kMaxGroupDepth) + ") в позиции " +
             std::to_string(CharacterNumber(text_, i)));
      lexeme.Kind = lkGroup;
      const size_t close = parentheses_.ClosingOf(i, text_);
      // The pointer into the lexeme stays valid because the list that holds it does not grow until
      // this group is popped; only the innermost list receives lexemes. The reference to the
      // current group must not be used after this push, which may move the stack.
      open.push_back({&lexeme.Children, i + 1, close});
      i = i + 1;
    }
  }

 private:
  // A group being read: its lexemes and the span of its inner text.
  struct TOpenGroup {
    LexemeList* lexemes;
    size_t begin;
    size_t end;
  };

  // Reads the operand or operator that starts at `i`; answers where the next lexeme may start.
  size_t Read(size_t i, const TOpenGroup& group, TControllerCallerLexeme& lexeme) const {
    // The first character alone decides what is read. A "-" therefore starts a number and is no
    // operator: there is no arithmetic in conditions.
    const char c = text_[i];
    if (c == '"' || c == '\'') {
      const size_t close = ClosingQuote(i);
      SetOperand(lexeme, Variant(text_.substr(i + 1, close - i - 1)), cokText);
      return close + 1;
    }
    if (c == '%') return ReadReference(i, group.end, lexeme);
    if (c == '-' || c == '.' || (c >= '0' && c <= '9')) return ReadNumber(i, group, lexeme);
    return ReadOperator(i, group, lexeme);
  }

  static void SetOperand(TControllerCallerLexeme& lexeme, Variant value, uint8_t kind) {
    lexeme.Kind = lkOperand;
    lexeme.Value = std::move(value);
    lexeme.ValueKind = kind;
  }

  // Only the same kind of quote ends a text, so "it's" in double quotes is one text. There is no
  // way to escape a quote.
  size_t ClosingQuote(size_t open) const {
    const size_t close = text_.find(text_[open], open + 1);
    if (close == std::string_view::npos) Fail("Незаконченная строка в выражении");
    return close;
  }

  // Up to a control character, a comparison sign or the end of the group; quoted texts inside are kept whole.
  size_t ReadReference(size_t i, size_t end, TControllerCallerLexeme& lexeme) const {
    // Spaces and word operators do not end a reference: "%A и %B" is one reference named "A и %B",
    // so it must be written "(%A) и (%B)". Spaces before a comparison sign stay in the name too:
    // "%A = 1" refers to "A " with its space.
    size_t j = i + 1;
    while (j < end) {
      const char c = text_[j];
      if (static_cast<unsigned char>(c) < 32 || c == '<' || c == '=' || c == '>') break;
      j = (c == '"' || c == '\'') ? ClosingQuote(j) + 1 : j + 1;
    }
    SetOperand(lexeme, Variant(text_.substr(i + 1, j - i - 1)), cokReference);
    return j;
  }

  size_t ReadNumber(size_t i, const TOpenGroup& group, TControllerCallerLexeme& lexeme) const {
    size_t j = i;
    int dots = 0;
    // Signs and dots are taken wherever they stand and judged afterwards. "1.2.3" has two dots and
    // raises; a text with one dot that does not parse becomes 0, while one without a dot raises.
    for (; j < group.end && (text_[j] == '-' || text_[j] == '.' || (text_[j] >= '0' && text_[j] <= '9')); ++j)
      dots += text_[j] == '.';
    const std::string_view number = text_.substr(i, j - i);
    if (dots > 1) Fail("Ошибка при загрузке числа в строке: " + std::string(GroupText(group)));
    if (dots == 0) {
      SetOperand(lexeme, Variant(TextToInteger(number)), cokInteger);
    } else {
      double value = 0;
      if (!TryParseNumber(number, value)) value = 0;
      SetOperand(lexeme, Variant(value), cokFloat);
    }
    return j;
  }

  size_t ReadOperator(size_t i, const TOpenGroup& group, TControllerCallerLexeme& lexeme) const {
    struct Candidate {
      std::string_view word;
      int operation;  // -1: the null operand
    };
    // The first match wins, so a longer word must stand before any shorter one it starts with:
    // "иили" and "или" before "и", and "<<", "<>" and "<=" before "<". No word boundary is
    // checked, so "не(%A)" needs no space.
    static constexpr Candidate kCandidates[] = {
        {"иили", ccoXor}, {"null", -1},           {"или", ccoOr},           {"не", ccoNot}, {"<<", ccoContains},
        {"<>", ccoNotEqual}, {">=", ccoGreaterOrEqual}, {"<=", ccoLessOrEqual}, {"<", ccoLess}, {"=", ccoEqual},
        {">", ccoGreater}, {"и", ccoAnd}};
    // Cut at the group's end, so that a match cannot reach past the closing parenthesis.
    const std::string_view rest = text_.substr(i, group.end - i);
    for (const auto& candidate : kCandidates) {
      if (!StartsText(candidate.word, rest)) continue;
      if (candidate.operation < 0) {
        SetOperand(lexeme, Variant::Null(), cokNull);
      } else {
        lexeme.Kind = lkOperator;
        lexeme.Operation = static_cast<uint8_t>(candidate.operation);
      }
      return i + candidate.word.size();
    }
    Fail("Неизвестный оператор в строке: " + std::string(rest));
  }

  // The text of the group being read: a group's inner text, or the whole text at the top.
  std::string_view GroupText(const TOpenGroup& group) const {
    return text_.substr(group.begin, group.end - group.begin);
  }

  std::string_view text_;
  TParenthesesMap parentheses_;
};

// A list without operators gets one in front: the identity inside groups and in value mode,
// the truth test at the top of a condition. Answers the operators of the list and its groups.
int InsertImplicitOperators(LexemeList& list, uint8_t implicitOperation) {
  int count = 0;
  bool hasOperator = false;
  for (auto& lexeme : list) {
    if (lexeme.Kind == lkGroup) count += InsertImplicitOperators(lexeme.Children, ccoIdentity);
    hasOperator = hasOperator || lexeme.Kind == lkOperator;
  }
  // "%A" becomes a truth test of A, one operation; "(%A)" becomes a truth test of a group that
  // holds the identity of A, two operations. An empty list is left as it is, so that an empty text
  // yields 0 and "()" is refused by the emitter.
  if (!hasOperator && !list.empty()) {
    TControllerCallerLexeme implicit;
    implicit.Kind = lkOperator;
    implicit.Operation = implicitOperation;
    list.insert(list.begin(), std::move(implicit));
  }
  for (const auto& lexeme : list) count += lexeme.Kind == lkOperator;
  return count;
}

class TEmitter {
 public:
  explicit TEmitter(std::vector<TControllerCallerOperation>& operations) : operations_(operations) {}

  // Emits the operations of a list; answers the index of its last one.
  int32_t Emit(LexemeList& list) {
    int32_t last = -1;
    for (size_t k = 0; k < list.size(); ++k) {
      if (list[k].Kind != lkOperator) continue;
      TControllerCallerOperation operation;
      operation.Operation = list[k].Operation;
      if (IsTwoOperand(operation.Operation)) {
        if (k == 0 || list[k - 1].Kind == lkOperator) Fail("Отсутствует левый аргумент операции");
        // After the first operation of a list the left argument is the result so far, not the
        // operand just before the operator, which that operation has already used.
        if (last >= 0)
          SetResultOperand(operation.LeftKind, operation.LeftValue, last);
        else
          SetOperand(list[k - 1], operation.LeftKind, operation.LeftValue);
      }
      // An operator directly after another is refused, so a negation on the right side needs
      // parentheses: "(%A) и (не (%B))".
      if (k + 1 >= list.size() || list[k + 1].Kind == lkOperator) Fail("Отсутствует правый аргумент операции");
      SetOperand(list[k + 1], operation.RightKind, operation.RightValue);
      // Appended only after both arguments are set, because setting a group appends the group's
      // own operations. An operation thus refers only to indexes below its own, which the single
      // pass of the evaluation relies on.
      operations_.push_back(std::move(operation));
      last = static_cast<int32_t>(operations_.size()) - 1;
    }
    return last;
  }

 private:
  static void SetResultOperand(uint8_t& kind, Variant& value, int32_t index) {
    kind = cokResult;
    value = index;
  }

  void SetOperand(TControllerCallerLexeme& lexeme, uint8_t& kind, Variant& value) {
    if (lexeme.Kind != lkGroup) {
      kind = lexeme.ValueKind;
      value = lexeme.Value;
      return;
    }
    // Without operations there would be no result to refer to, and the index would be -1.
    if (lexeme.Children.empty()) Fail("Отсутствует операция");
    SetResultOperand(kind, value, Emit(lexeme.Children));
  }

  std::vector<TControllerCallerOperation>& operations_;
};

// ---- evaluation ----

Variant Unpacked(const Variant& value) {
  if (value.IsEmpty()) return Variant::Null();
  return value.IsUnknown() ? UnpackValue(value.AsUnknown().Get()) : value;
}

// Null, empty values and bare interfaces are false, and numbers are true unless 0. A plain text is
// true when it is not empty, so "0" and "false" are true; a text unpacked from an interface is
// true only for "true" or a number above 0. An error while reading the value counts as false.
bool TruthOf(const Variant& value) {
  try {
    const Variant v = Unpacked(value);
    if (v.IsNullOrEmpty() || v.IsUnknown()) return false;
    if (v.Type() == VarType::Boolean) return v.AsBool();
    if (v.IsNumeric()) return v.AsDouble() != 0;
    if (value.IsUnknown() && v.IsString()) {
      const std::string text = Trim(v.AsString());
      double number = 0;
      return SameText(text, "true") || (TryParseNumber(text, number) && number > 0);
    }
    return !v.AsString().empty();
  } catch (const std::exception&) {
    return false;
  }
}

// Interfaces compare by identity, as integers: nulls first.
int CompareAsIntegers(const Variant& left, const Variant& right) {
  const auto integer = [](const Variant& v) -> int64_t {
    if (v.IsUnknown()) return static_cast<int64_t>(reinterpret_cast<intptr_t>(v.AsUnknown().As<IUnknown>().Get()));
    return v.Type() == VarType::Boolean ? (v.AsBool() ? 1 : 0) : v.AsInt64();
  };
  // A null against a set value gives 0 - 1 = -1, and two nulls give 0, so nulls are equal to each
  // other.
  if (left.IsNullOrEmpty() || right.IsNullOrEmpty()) return int(!left.IsNullOrEmpty()) - int(!right.IsNullOrEmpty());
  const int64_t a = integer(left), b = integer(right);
  return a < b ? -1 : (a > b ? 1 : 0);
}

bool Compares(uint8_t operation, const Variant& left, const Variant& right) {
  int order = 0;
  // One text side is enough to compare both as text, so the number 1 and the text "01" are not
  // equal.
  if (left.IsString() || right.IsString()) {
    const std::string a = left.AsString(), b = right.AsString();
    // Equality bypasses the collation used for ordering and goes by the comparison that ignores
    // letter case.
    if (operation == ccoEqual || operation == ccoNotEqual) return SameText(a, b) == (operation == ccoEqual);
    order = CollateText(a, b);
  } else if (left.IsUnknown() || right.IsUnknown()) {
    order = CompareAsIntegers(left, right);
  } else {
    order = left.Compare(right);
  }
  switch (operation) {
    case ccoEqual: return order == 0;
    case ccoNotEqual: return order != 0;
    case ccoGreater: return order > 0;
    case ccoLess: return order < 0;
    case ccoGreaterOrEqual: return order >= 0;
    default: return order <= 0;
  }
}

// 1-based character position of `needle` in `text`, 0 when absent (or empty).
int32_t CharacterPosition(const std::string& needle, const std::string& text) {
  if (needle.empty()) return 0;
  const size_t at = text.find(needle);
  if (at == std::string::npos) return 0;
  int32_t characters = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "б" in "абв" starts
  // at byte 2 with one character before it, which gives 2.
  for (size_t i = 0; i < at; ++i) characters += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  return characters + 1;
}

Variant ContainsText(const Variant& left, const Variant& right) {
  if (!left.IsString() && !right.IsString()) return Variant::Null();
  const std::string a = left.AsString(), b = right.AsString();
  // Looks both ways, so the order of the arguments does not matter: "аб" and "а" give 0 | 1 = 1.
  // The number is good only as a test against 0, since two positions may be mixed in it.
  return Variant(CharacterPosition(a, b) | CharacterPosition(b, a));
}

class TEvaluator {
 public:
  TEvaluator(TAbstractControllerCaller* caller, IParamValues* params, TControllerCallerCondition& condition)
      : caller_(caller), params_(params), operations_(condition.Operations) {}

  bool Run(TControllerCallerOperation& op) {
    // The full value is stored, not just its truth, as later operations and value mode need it.
    op.Result = Calculate(op);
    return TruthOf(op.Result);
  }

 private:
  Variant Calculate(const TControllerCallerOperation& op) {
    // Operands are fetched on demand, so "и" and "или" do not ask for a reference on the right
    // when the left side settles the answer. A group on the right has already been calculated by
    // then, as its operations come earlier in the list.
    const auto left = [&] { return Operand(op.LeftKind, op.LeftValue); };
    const auto right = [&] { return Operand(op.RightKind, op.RightValue); };
    switch (op.Operation) {
      case ccoIdentity: return right();
      case ccoTruth: return TruthOf(right());
      case ccoAnd: return TruthOf(left()) && TruthOf(right());
      case ccoOr: return TruthOf(left()) || TruthOf(right());
      case ccoXor: return TruthOf(left()) != TruthOf(right());
      case ccoNot: {
        const Variant value = right();
        return value.IsString() ? value.AsString().empty() : !TruthOf(value);
      }
      case ccoContains: return ContainsText(left(), right());
      default: {
        // Held in a variable to fetch the left side first; the order of function arguments is not
        // fixed by the language.
        const Variant l = left();
        return Compares(op.Operation, l, right());
      }
    }
  }

  Variant Operand(uint8_t kind, const Variant& value) {
    switch (kind) {
      case cokNull: return Variant::Null();
      // An index outside the list throws, which the evaluation turns into false.
      case cokResult: return operations_.at(static_cast<size_t>(value.AsInt32())).Result;
      case cokReference: return Reference(value.AsString());
      default: return value;
    }
  }

  // "источник:имя", or a bare name of the empty source.
  Variant Reference(const std::string& text) {
    // Only the first colon separates: "Параметры:Слой:Имя" asks the source "Параметры" for
    // "Слой:Имя".
    const size_t colon = text.find(':');
    const std::string source = colon == std::string::npos ? std::string() : text.substr(0, colon);
    const std::string name = colon == std::string::npos ? text : text.substr(colon + 1);
    Variant value;
    if (!caller_ || !caller_->GetValueFromSource(params_, source, name, value)) return Variant::Null();
    return Unpacked(value);
  }

  TAbstractControllerCaller* caller_;
  IParamValues* params_;
  std::vector<TControllerCallerOperation>& operations_;
};
}  // namespace

bool TCompileControllerCondition::Compile(const std::string& text, TControllerCallerCondition& condition) {
  std::string expression = Trim(text);
  // A leading "=" asks for a value instead of a yes or no: "=%A" becomes one identity operation
  // whose result is the value of A, where "%A" would leave only a boolean.
  const bool valueMode = !expression.empty() && expression.front() == '=';
  if (valueMode) expression.erase(0, 1);
  std::vector<TControllerCallerOperation> operations;
  try {
    LexemeList lexemes = TLexer(expression).Split();
    const int count = InsertImplicitOperators(lexemes, valueMode ? ccoIdentity : ccoTruth);
    // Reached by an empty text and by a lone "=", so a caller that means "no condition" must not
    // compile an empty text.
    if (count == 0) Fail("Ошибка при разборе строки");
    operations.reserve(static_cast<size_t>(count));
    TEmitter(operations).Emit(lexemes);
  } catch (const std::exception& e) {
    ShowWarning("Ошибка при компиляции условия вызова контроллера: " + LowerCase(expression) + "\r\n" + e.what(),
                kLogSender);
    throw;
  }
  // The condition is written only here, after everything succeeded; a text that fails leaves its
  // former operations in place.
  condition.Operations = std::move(operations);
  condition.Count = static_cast<int32_t>(condition.Operations.size());
  return condition.Count > 0;
}

bool TCompileControllerCondition::Evaluate(TAbstractControllerCaller* caller, IParamValues* params,
                                           TControllerCallerCondition& condition) {
  // A condition without operations does not restrict the call.
  if (condition.Count == 0) return true;
  // Results of an earlier run are dropped first, so none of them remains if this run stops half
  // way.
  for (auto& operation : condition.Operations) operation.Result = Variant::Null();
  TEvaluator evaluator(caller, params, condition);
  try {
    bool truth = false;
    // Each pass overwrites the truth, and the last operation is the final one of the outermost
    // list, so its truth is the answer.
    for (auto& operation : condition.Operations) truth = evaluator.Run(operation);
    return truth;
  } catch (const std::exception& e) {
    // An error does not reach the caller: it is logged and the condition counts as not met.
    ShowWarning("Ошибка при вычислении условия вызова контроллера " +
                (caller ? caller->GetInternalObjectName() : std::string()) + ": \r\n" + e.what(),
                kLogSender);
    return false;
  }
}

void TCompileControllerCondition::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Объект"});
  // "Объект" carries a handle as a number; a value that cannot be read as one becomes 0.
  auto* condition = ResolveHandleAs<TControllerCallerCondition>(params->Get_Value("Объект").AsInt64Or(0));
  if (!condition)
    throw EIllegalArgumentException(ClassName(), "Параметр \"Объект\" не указывает на условие вызова", "Perform");
  // Leaves the condition empty, so from then on Evaluate answers true for it until it is compiled
  // again.
  condition->Count = 0;
  condition->Operations.clear();
}

// One instance is registered under the name; its methods work on the condition passed to them and
// keep nothing in the object.
void RegisterCompileControllerCondition() {
  ControllersFactory()->Registrator()->RegisterInstance(kConditionCompilerName,
                                                        MakeCom<TCompileControllerCondition>());
}

}  // namespace mv
