/*
 * Moves classifier codes between the typed text, the stored value and the restriction put into a
 * result. Typed text is stored without separators, the display step puts the mask back over the
 * stored items, and the two result builders read value, mask, value type and check state to choose
 * between equality, list, pattern and range. The general builder writes the value and its
 * operation under the parameter's name, while the account builder collects terms and writes one
 * condition text. Check states above 2 mean a comma list in both.
 */
#include "params/newer/uClsParamControllers.h"

#include <algorithm>
#include <vector>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayer.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uDocConditionsItf.h"
#include "platform/zelmar5/uClsMasks.h"

namespace mv {

namespace {

constexpr int32_t kListCheckState = 2;  // check states above it mark a list of codes
constexpr int32_t kFacialAccountType = 5;

std::string ValueText(const Variant& value) { return value.IsNullOrEmpty() ? std::string() : value.AsString(); }

void ReplaceAll(std::string& text, char from, char to) { std::replace(text.begin(), text.end(), from, to); }

// The position of a range's "-": at the second character or later; npos when the item is none.
size_t RangeDash(const std::string& item) { return item.find('-', 1); }

// A whole number of a code or a bound; anything else is refused, so nothing typed reaches a
// condition as text.
int64_t WholeNumber(const std::string& text) {
  int64_t value = 0;
  if (!TryStrToInt(text, value))
    throw EIllegalArgumentException("TGetResultParamFacAccClsController", "Неверное значение классификатора: " + text,
                                    "Execute");
  return value;
}

Variant Operand(const ComPtr<IUnknown>& object) { return Variant(object); }

// Collects restrictions on one column as separate terms and joins them only when Text is called,
// so callers may add ranges and codes in any order.
class TAccountCondition {
 public:
  explicit TAccountCondition(const std::string& column)
      : constructor_(GetConditionConstructor()), field_(constructor_->CreateFieldOperand(column)) {}

  void Between(int64_t low, int64_t high) {
    Join(constructor_->CreateCondition(coBetween, {Operand(field_), Variant(low), Variant(high)}));
  }
  void Equal(int64_t code) { Join(constructor_->CreateCondition(coEqual, {Operand(field_), Variant(code)})); }
  // The first operand is the column itself and the codes follow it, as the "in" condition is built
  // from one flat operand list.
  void In(const std::vector<int64_t>& codes) {
    std::vector<Variant> operands{Operand(field_)};
    for (int64_t code : codes) operands.emplace_back(code);
    Join(constructor_->CreateCondition(coIn, operands));
  }
  // The terms joined by one flat "or": a long typed list stays one level deep.
  std::string Text() const {
    // Without terms the text is empty, which the caller takes as no restriction and writes no
    // "Condition".
    if (terms_.empty()) return {};
    // A lone term is given as it is, without an "or" around it.
    if (terms_.size() == 1) return QueryAs<IDocCondition>(terms_.front().AsUnknown())->Text();
    return constructor_->CreateCondition(coOr, terms_)->Text();
  }

 private:
  void Join(ComPtr<IDocCondition> term) { terms_.push_back(Operand(term)); }

  // Declared before field_ because members are initialized in declaration order and field_ is
  // created through this object.
  ComPtr<IConditionConstructor> constructor_;
  ComPtr<IConditionOperandField> field_;
  std::vector<Variant> terms_;
};

}  // namespace

// Only the run of the first character is replaced: "__12_" gives "%12_", "0012_" gives "12_",
// "_012" gives "%012". A code of zeros alone gives an empty pattern.
std::string IntegerClsPattern(const std::string& code) {
  if (code.empty() || (code.front() != '_' && code.front() != '0')) return code;
  const size_t first = code.find_first_not_of(code.front());
  const std::string rest = first == std::string::npos ? std::string() : code.substr(first);
  return code.front() == '_' ? "%" + rest : rest;
}

void TSetValueClsParamController::Perform(IParamDescription& param, IParamValues& call) {
  std::string text = call.Get_AsString("Текст");
  // Return fills the open positions, so "01.0_" is stored as "0100"; without it the same text
  // stays the pattern "010_".
  if (IsReturnKeyDown() && !IsShiftKeyDown()) {
    ReplaceAll(text, '_', '0');
    ReplaceAll(text, ' ', '0');
  } else {
    ReplaceAll(text, ' ', '_');
  }
  text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
  param.SetValue(Variant(text));
  // The stored form goes back to the caller, so the line shows what the parameter now holds.
  call.Set_AsString("Текст", text);
  call.Set_Value("Результат", Variant(true));
}

void TGetValueClsParamController::Perform(IParamDescription& param, IParamValues& call) {
  std::vector<std::string> items = ReadCommaList(ValueText(param.GetValue()));
  const std::string mask = param.GetMask();
  const int32_t type = param.GetValueType();
  if (!mask.empty())
    for (std::string& item : items) {
      // An integer code with "_" cannot be converted to a number, so it takes the text branch
      // below together with the text codes.
      if (type != 0 && item.find('_') == std::string::npos) {
        // An account range such as "100-200" is no single number either and keeps its stored form.
        if (!(type == kFacialAccountType && item.find('-') != std::string::npos))
          item = FormatCLS(Variant(item).AsInt64(), mask, true);
      } else {
        item = FormatClsStr(item, mask, true);
      }
    }
  call.Set_AsString("Текст", CommaText(items));
}

bool TGetResultParamClsController::Build(IParamDescription& param, IVariables& result, IParamValues&) {
  const std::string text = ValueText(param.GetValue());
  if (text.empty()) return true;
  const std::string name = param.GetName();
  const std::string operation = name + kOperationSuffix;
  const std::string mask = param.GetMask();
  const int32_t type = param.GetValueType();
  // The raw value is written first; the list and pattern branches below overwrite it with their
  // own form.
  result.Set(name, Variant(text));
  if (param.GetCheckState() > kListCheckState) {
    result.Set(operation, Variant("in"));
    std::vector<std::string> codes;
    // Integer codes pass through a number, so they lose leading zeros, while text codes (value
    // type 0) stay text.
    for (const std::string& item : ReadCommaList(text))
      codes.push_back(type == 0 ? UnFormatClsStr(item, mask) : std::to_string(UnFormatCLS(item, mask)));
    result.Set(name, Variant(CommaText(codes)));
    return true;
  }
  if (param.GetCheckState() == 1) result.Set(operation, Variant("="));
  // This test comes after the check state on purpose of order: with check state 1 and the value
  // "12_" the "=" just set is replaced by "LIKE".
  if (text.find('_') != std::string::npos) {
    result.Set(operation, Variant("LIKE"));
    result.Set(name, Variant(type != 0 ? IntegerClsPattern(text) : text));
  }
  return true;
}

bool TGetResultParamFacAccClsController::Build(IParamDescription& param, IVariables& result, IParamValues&) {
  const std::string text = ValueText(param.GetValue());
  if (text.empty()) return true;
  const std::string name = param.GetName();
  // The name becomes the column of the condition, so it is checked before any term is built on it.
  if (!IsPlainIdentifier(name))
    throw EIllegalArgumentException(ClassName(), "Недопустимое имя объекта базы данных: " + name, "Execute");
  const std::string mask = param.GetMask();
  TAccountCondition condition(name);
  if (param.GetCheckState() > kListCheckState) {
    std::vector<int64_t> codes;
    // The dash is looked for from the second character on, so "-5" is a code and "-5--1" is the
    // range from -5 to -1.
    for (const std::string& item : ReadCommaList(text))
      if (const size_t dash = RangeDash(item); dash != std::string::npos)
        condition.Between(WholeNumber(item.substr(0, dash)), WholeNumber(item.substr(dash + 1)));
      else
        codes.push_back(UnFormatCLS(item, mask));
    // The codes share one term: "100-200,305,310" gives the range 100 to 200 or a list of 305 and
    // 310.
    if (!codes.empty()) condition.In(codes);
  } else if (param.GetCheckState() == 1) {
    condition.Equal(UnFormatCLS(text, mask));
  } else {
    const std::string trimmed = Trim(text);
    // The range is tested first, then the pattern, and only what is neither has to be one whole
    // number.
    if (const size_t dash = RangeDash(trimmed); dash != std::string::npos) {
      condition.Between(WholeNumber(trimmed.substr(0, dash)), WholeNumber(trimmed.substr(dash + 1)));
    } else if (trimmed.find('_') != std::string::npos) {
      // A pattern adds no term, so the condition text stays empty and these two entries are the
      // whole answer.
      result.Set("$Layer." + name, Variant(IntegerClsPattern(trimmed)));
      result.Set("$Layer." + name + kOperationSuffix, Variant("LIKE"));
    } else if (const int64_t low = WholeNumber(trimmed); low != -1) {
      // One code covers the span from itself to the upper value derived from the mask; the value
      // -1 adds no term and restricts nothing.
      condition.Between(low, UpLastNullsClsVal(mask, low));
    }
  }
  if (const std::string conditionText = condition.Text(); !conditionText.empty())
    result.Set("Condition", Variant(conditionText));
  return true;
}

}  // namespace mv
