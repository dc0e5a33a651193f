/*
 * Works out the values that linked fields and their main field take from each other within one
 * record. GetLinkValue goes from the main field to a link and reports through found whether there
 * is a value to give; GetMainValue goes the other way and computes the main field from the links.
 * The arithmetic handlers read links as floats through LinkValue and round once, when MoneyText
 * writes the result. The expression handler compiles its formula in SetParam, which has to happen
 * before either of its calculations yields anything.
 */
#include "engine/fields/uCalcLinkedFieldInfos.h"

#include <cmath>

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
constexpr const char* kSender = "TLinkedFieldInfo";
// Links of the percentage handlers are told apart by these source names, compared without regard
// to letter case.
constexpr const char* kValueRole = "Value";
constexpr const char* kPercentRole = "Percent";

// A number typed by a user: "." or "," as decimal separator; anything else raises.
double StrictFloat(const std::string& text) {
  double value = 0;
  if (!TryParseNumber(Trim(text), value) || !std::isfinite(value))
    throw EBaseException(kSender, "'" + text + "' не является числом", "StrToFloat");
  return value;
}

// The main value of an "Active" handler; an empty one counts as 0.
double ActiveMainValue(const std::string& mainValue) { return mainValue.empty() ? 0.0 : StrictFloat(mainValue); }

// Decides how the formula reads a null: as an empty string for these types, as 0 for others.
bool IsTextField(FieldType type) {
  return type == FieldType::String || type == FieldType::WideString || type == FieldType::Memo;
}
}  // namespace

// --- copies ---

void TSimpleCopyLinkedInfo::GetLinkValue(const std::string&, const std::string&, std::string& value, bool& found,
                                         TStaticSet& data) {
  TField* main = MainField(data);
  found = true;
  // A missing main field still counts as found and gives an empty text.
  value = main ? main->Text() : std::string();
}

void TSimpleNullCopyLinkedInfo::GetLinkValue(const std::string& sourceName, const std::string&, std::string& value,
                                             bool& found, TStaticSet& data) {
  const TFieldLinkInfo* link = FindLinkBySource(sourceName);
  TField* target = link ? LinkField(data, *link) : nullptr;
  // A numeric field counts as empty when it reads as integer 0, so a zero is overwritten too;
  // other types must be null. Without a link or its field nothing is found.
  found = target && (target->IsNumeric() ? target->AsInteger() == 0 : target->IsNull());
  if (!found) return;
  TField* main = MainField(data);
  value = main ? main->Text() : std::string();
}

// --- sums, differences, products ---

double TCalcLinkedInfo::LinkValue(TStaticSet& data, const TFieldLinkInfo& link) const {
  TField* field = LinkField(data, link);
  return field ? field->AsFloat() : 0.0;
}

// Adds the unrounded link values and rounds the total, so rounding errors of single links don't
// pile up.
std::string TSumFieldsLinkedInfo::GetMainValue(TStaticSet& data, const TFieldLinkInfo&) {
  double sum = 0;
  for (const auto& link : Links()) sum += LinkValue(data, *link);
  return MoneyText(sum);
}

void TActiveSumFieldsLinkedInfo::GetLinkValue(const std::string& sourceName, const std::string& mainValue,
                                              std::string& value, bool& found, TStaticSet& data) {
  // The last link absorbs the difference and the other links are left alone. With 30 and 20 in the
  // earlier links, typing 100 gives the last one 50.
  found = !Links().empty() && Links().back()->sourceName == sourceName;
  if (!found) return;
  double others = 0;
  for (size_t i = 0; i + 1 < Links().size(); ++i) others += LinkValue(data, *Links()[i]);
  value = MoneyText(ActiveMainValue(mainValue) - others);
}

std::string TSubFieldsLinkedInfo::GetMainValue(TStaticSet& data, const TFieldLinkInfo&) {
  double result = 0;
  for (size_t i = 0; i < Links().size(); ++i) {
    const double value = LinkValue(data, *Links()[i]);
    // The first link seeds the result instead of being subtracted from 0: 100, 30, 20 gives 50.
    result = i == 0 ? value : result - value;
  }
  return MoneyText(result);
}

void TActiveSubFieldsLinkedInfo::GetLinkValue(const std::string& sourceName, const std::string& mainValue,
                                              std::string& value, bool& found, TStaticSet& data) {
  // Undoes the subtraction through the first link: a main value of 50 with later links 30 and 20
  // gives 100.
  found = !Links().empty() && Links().front()->sourceName == sourceName;
  if (!found) return;
  double later = 0;
  for (size_t i = 1; i < Links().size(); ++i) later += LinkValue(data, *Links()[i]);
  value = MoneyText(ActiveMainValue(mainValue) + later);
}

std::string TMultiplyFieldsLinkedInfo::GetMainValue(TStaticSet& data, const TFieldLinkInfo&) {
  double product = 1;
  // A null or missing field reads as 0 and makes the whole product 0.
  for (const auto& link : Links()) product *= LinkValue(data, *link);
  return MoneyText(product);
}

// --- percentages ---

TField* TPercentValueLinkedInfo::RoleField(TStaticSet& data, const char* role) const {
  for (const auto& link : Links())
    if (SameText(link->sourceName, role)) return LinkField(data, *link);
  return nullptr;
}

// With a non-zero base the base stays and the percentage follows: base 200 and main 50 give 25.
// With a zero base the main value itself becomes the base and the percentage is 100, or 0 when the
// main field is zero. Should Value already have been filled with the typed 80, the division gives
// the same 100.
void TPercentValueLinkedInfo::GetLinkValue(const std::string& sourceName, const std::string& mainValue,
                                           std::string& value, bool& found, TStaticSet& data) {
  found = true;
  const bool isValue = SameText(sourceName, kValueRole);
  const bool isPercent = SameText(sourceName, kPercentRole);
  // An empty or zero main value is not passed on to the base, but the percentage is still computed
  // from it.
  if ((mainValue.empty() || mainValue == "0") && isValue) found = false;
  if (!isValue && !isPercent) found = false;
  if (!found) return;
  TField* baseField = RoleField(data, kValueRole);
  const double base = baseField ? baseField->AsFloat() : 0.0;
  if (base != 0) {
    if (isPercent)
      value = MoneyText(StrToFloatDefault(mainValue, 0) / base * 100);
    else
      found = false;
    return;
  }
  if (isPercent) {
    TField* main = MainField(data);
    value = main && main->AsFloat() != 0 ? "100" : "0";
  } else {
    value = mainValue;
  }
}

std::string TPercentValueLinkedInfo::GetMainValue(TStaticSet& data, const TFieldLinkInfo&) {
  TField* base = RoleField(data, kValueRole);
  TField* percent = RoleField(data, kPercentRole);
  return MoneyText((base ? base->AsFloat() : 0.0) * (percent ? percent->AsFloat() : 0.0) / 100);
}

// True for the percentage link alone. Refilling it from the rounded main value could change what
// was typed: 33.33 percent of 10 is stored as 3.33, which converts back to 33.3.
bool TPercentValueLinkedInfo::SkipFillAfterReverse(TStaticSet&, const std::string& fieldName) {
  const TFieldLinkInfo* link = FindLinkByField(fieldName);
  return link && SameText(link->sourceName, kPercentRole);
}

bool TPercentValueLinkedInfo::ValidateMainField(TStaticSet& data, std::string& message) {
  TField* base = RoleField(data, kValueRole);
  TField* main = MainField(data);
  // Without a base value or a main field there is nothing to compare, so the check passes.
  if (!base || base->IsNull() || !main) return true;
  // Both sides are rounded, so float noise such as 0.1 + 0.2 against 0.3 doesn't fail amounts
  // equal to the kopeck.
  if (RoundMoney(base->AsFloat()) >= RoundMoney(main->AsFloat())) return true;
  message = "Процентная сумма не может превышать базовую сумму.";
  return false;
}

bool TPercentValueLinkedInfo::ValidateLink(TStaticSet& data, const TFieldLinkInfo& link, std::string& message) {
  if (!SameText(link.sourceName, kPercentRole)) return true;
  // Rounding comes before the range test, so 100.004 passes as 100; a null percentage reads as 0
  // and passes too.
  const double percent = RoundMoney(LinkValue(data, link));
  if (percent >= 0 && percent <= 100) return true;
  message = "Значение процента должно находиться в диапазоне [0 .. 100]";
  return false;
}

std::string TPercentValueWithNullLinkedInfo::GetMainValue(TStaticSet& data, const TFieldLinkInfo& link) {
  TField* percent = RoleField(data, kPercentRole);
  // Null and 0 differ here: on a base of 200 a null percentage gives 200, a typed 0 gives 0. A
  // missing percentage field goes to the inherited formula and gives 0.
  if (percent && percent->IsNull()) {
    TField* base = RoleField(data, kValueRole);
    return MoneyText(base ? base->AsFloat() : 0.0);
  }
  return TPercentValueLinkedInfo::GetMainValue(data, link);
}

// --- quarters ---

void TQuarterMonthLinkedInfo::GetLinkValue(const std::string& sourceName, const std::string& mainValue,
                                           std::string& value, bool& found, TStaticSet&) {
  found = true;
  // Month1 takes the whole amount and the other links are zeroed, so the inherited sum of the
  // months still equals the typed main value.
  value = SameText(sourceName, "Month1") ? mainValue : "0";
}

// --- expressions ---

void TExpressionListLinkedInfo::SetParam(const std::string& name, const Variant& value) {
  if (!SameText(name, "Formula")) return;
  // Dropped before compiling, so that when the new text raises, the old formula is not left in
  // use; GetMainValue then returns an empty text and CalculateRecord does nothing.
  expression_.reset();
  expression_ = CreateExpressionList(value.IsNullOrEmpty() ? std::string() : value.AsString(),
                                     [this](ExprIdentifier& identifier) {
                                       // A field that already has a link is not linked again, so a
                                       // name repeated in the formula adds one link.
                                       if (!FindLinkByField(identifier.name))
                                         AddLink(identifier.name, LinkFlags::Reverse, identifier.name);
                                     });
}

// Shared by both calculations, which differ just in how read fetches a value. The formula is
// dereferenced unchecked, so callers test expression_ first.
std::string TExpressionListLinkedInfo::Evaluate(const std::function<Variant(const std::string&, bool&)>& read) {
  const ExprValue result = CalcExpressionList(*expression_, [&read](ExprIdentifier& identifier, ExprValue& out) {
    bool isText = false;
    const Variant value = read(identifier.name, isText);
    // Comes before the null handling below, since this identifier asks whether the field is empty
    // and needs 1 or 0 rather than the field's value.
    if (identifier.kind == ExprValueKind::IsNullTest) {
      out.number = value.IsNullOrEmpty() ? 1 : 0;
    } else if (isText) {
      out.kind = ExprValueKind::String;
      out.text = value.IsNullOrEmpty() ? std::string() : value.AsString();
    } else if (value.IsNullOrEmpty()) {
      out.number = 0;
    } else {
      // A string from a field that is not of a text type must parse as a number, otherwise the
      // calculation raises.
      out.number = value.IsString() ? StrictFloat(value.AsString()) : value.AsDouble();
    }
  });
  switch (result.kind) {
    case ExprValueKind::Number: return ExprNumberText(result.number);
    case ExprValueKind::String: return result.text;
    default: return {};
  }
}

std::string TExpressionListLinkedInfo::GetMainValue(TStaticSet& data, const TFieldLinkInfo&) {
  if (!expression_) return {};
  return Evaluate([&](const std::string& name, bool& isText) {
    const TFieldLinkInfo* link = FindLinkByField(name);
    TField* field = link ? LinkField(data, *link) : nullptr;
    // An unknown field reads as null, so it counts as 0 in arithmetic and as empty in a null test.
    if (!field) return Variant::Null();
    isText = IsTextField(field->DataType());
    return field->Value();
  });
}

// Reads through sectors of the given record buffer instead of the dataset's fields, so the values
// come from that record whichever one is current.
void TExpressionListLinkedInfo::CalculateRecord(TStaticSet& data, RecBuf record) {
  const TSector main = data.FindSector(GetMainFieldName());
  if (!expression_ || !main) return;
  const std::string text = Evaluate([&](const std::string& name, bool& isText) {
    const TSector sector = data.FindSector(name);
    if (!sector) return Variant::Null();
    isText = IsTextField(sector.Type());
    return sector.AsVariant(record);
  });
  // An empty result, including an empty string the formula produced, is stored as a cleared field.
  if (text.empty())
    main.Clear(record);
  else
    main.SetString(record, text);
}

}  // namespace mv
