/*
 * Converts between the text of a GetFrom call and the rows of the builder's grids. Parsing picks
 * the call kind by prefix, then eats the arguments from left to right off one shrinking string;
 * KeyRowsOf and SingleLineRowsOf split the keys and fields arguments further into rows. Building
 * runs the other way: columns of rows are joined into comma lists, SetInFunction pairs them up
 * again, and FormatGetFromFormula writes the call. Nothing is kept between calls except the
 * constant list of aggregates. Malformed calls raise EBaseException, while text with no known
 * prefix is simply a call of kind None.
 */
#include "devtools/formulas/uGetFromFormula.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv::devtools {

namespace {

constexpr const char* kSender = "TfFormulaGetIn";

struct TPrefix {
  GetFromKind kind;
  const char* upper;  // compared with the upper-cased text
  const char* name;   // as written
};

// Longer names first would not matter: each prefix ends with "(".
constexpr TPrefix kPrefixes[] = {
    {GetFromKind::Plain, "ВЗЯТЬИЗ(", "ВзятьИз"},
    {GetFromKind::WithFilter, "ВЗЯТЬИЗСФИЛЬТРОМ(", "ВзятьИзСФильтром"},
    {GetFromKind::SingleLine, "ВЗЯТЬИЗСИНГЛ(", "ВзятьИзСингл"},
};

[[noreturn]] void BadFormula(std::string_view text) {
  throw EBaseException(kSender, "Ошибка в формуле ВзятьИз: " + std::string(text), "ParseGetFromFormula");
}

// Reads the quoted argument at the front of `rest` and drops it with the character after its
// closing quote.
std::string TakeQuoted(std::string& rest, std::string_view formula) {
  // With `"A","B",1)` the value is A and `"B",1)` remains for the next call. The trim matters to
  // ReadPriority, which expects no blanks after the closing parenthesis.
  const size_t open = rest.find('"');
  if (open == std::string::npos) BadFormula(formula);
  size_t close = rest.find("\",", open + 1);
  if (close == std::string::npos) close = rest.find("\")", open + 1);
  if (close == std::string::npos) BadFormula(formula);
  std::string value = rest.substr(open + 1, close - open - 1);
  rest = Trim(std::string_view(rest).substr(std::min(close + 2, rest.size())));
  return value;
}

// The text before the first `stop`, trimmed; `rest` keeps what follows the stop.
std::string TakeUntil(std::string& rest, char stop, std::string_view formula) {
  const size_t at = rest.find(stop);
  if (at == std::string::npos) BadFormula(formula);
  std::string value = Trim(std::string_view(rest).substr(0, at));
  rest = Trim(std::string_view(rest).substr(at + 1));
  return value;
}

int ReadPriority(std::string& rest, std::string_view formula) {
  // With no comma left, the last character is taken as the closing parenthesis and cut off: `-1)`
  // gives -1. After a comma everything is ignored.
  size_t end = rest.find(',');
  if (end == std::string::npos) end = rest.empty() ? 0 : rest.size() - 1;
  int64_t priority = 0;
  if (!TryStrToInt(Trim(std::string_view(rest).substr(0, end)), priority)) BadFormula(formula);
  return static_cast<int>(priority);
}

// The name and value of a name=value item; an item without "=" is both.
std::pair<std::string, std::string> SplitPair(const std::string& item) {
  if (item.find('=') == std::string::npos) return {item, item};
  return {ExtractPairName(item), ExtractPairValue(item, false)};
}

// AGG(source) as the aggregate and the source, or the whole value taking the last value.
std::pair<std::string, std::string> Unwrap(const std::string& value) {
  // The comparison ignores case but the source keeps its own: `max(Price)` gives MAX and Price. A
  // plain `Price` gives "last" and Price.
  const std::string upper = UpperCase(value);
  for (const std::string& aggregate : GetFromAggregates()) {
    const std::string opening = UpperCase(aggregate) + "(";
    if (upper.size() > opening.size() && upper.compare(0, opening.size(), opening) == 0 && upper.back() == ')')
      return {UpperCase(aggregate), value.substr(opening.size(), value.size() - opening.size() - 1)};
  }
  return {kLastAggregate, value};
}

// Takes a pointer to member, so one function serves both row types; each row adds one value in row
// order, which lets SetInFunction match the columns by index.
template <class Row, class Member>
std::string JoinColumn(const std::vector<Row>& rows, Member member) {
  std::vector<std::string> values;
  values.reserve(rows.size());
  for (const Row& row : rows) values.push_back(row.*member);
  return JoinText(values, ",");
}

}  // namespace

// Unwrap recognises wrappers from this same list, so a name added here is also stripped from
// single-line sources when they are read.
const std::vector<std::string>& GetFromAggregates() {
  static const std::vector<std::string> aggregates{"SUM", "last", "MAX", "MIN", "COUNT", "AVG", "MUL"};
  return aggregates;
}

// Any other text counts as no, including an empty flag; the comparison is case-sensitive.
bool TGetFromCall::CanInsert() const {
  const std::string flag = Trim(insertFlag);
  return flag == "1" || flag == "да";
}

TGetFromCall ParseGetFromFormula(std::string_view text) {
  TGetFromCall call;
  // rfind with position 0 tests the start only, so text with a leading blank is not taken for a
  // call.
  const std::string upper = UpperCase(text);
  const TPrefix* prefix = nullptr;
  for (const TPrefix& candidate : kPrefixes)
    if (upper.rfind(candidate.upper, 0) == 0) {
      prefix = &candidate;
      break;
    }
  if (!prefix) return call;
  // The prefix is read on the upper-cased text; its length in bytes is the same in the original.
  std::string rest(text.substr(std::string_view(prefix->upper).size()));
  // The order of these reads is the order of the arguments, as each one consumes its part of
  // `rest`. `ВзятьИзСингл("L","a=b","k",да,"",5)` gives source L, fields a=b, keys k, flag да, an
  // empty filter and priority 5.
  call.sourceAlias = TakeQuoted(rest, text);
  call.fields = TakeQuoted(rest, text);
  call.keys = TakeQuoted(rest, text);
  if (prefix->kind == GetFromKind::Plain) {
    call.insertFlag = TakeUntil(rest, ')', text);
  } else {
    call.insertFlag = TakeUntil(rest, ',', text);
    call.filter = TakeQuoted(rest, text);
    // The other kinds keep 65535, the value by which IsMultiRow tells them apart; it looks at the
    // priority and not at the kind.
    if (prefix->kind == GetFromKind::SingleLine) call.priority = ReadPriority(rest, text);
  }
  call.kind = prefix->kind;
  return call;
}

// Arguments are inserted exactly as they are. The filter and priority are dropped for kinds that
// have no place for them.
std::string FormatGetFromFormula(const TGetFromCall& call) {
  switch (call.kind) {
    case GetFromKind::Plain:
      return fmt::format("ВзятьИз(\"{}\",\"{}\",\"{}\",{})", call.sourceAlias, call.fields, call.keys, call.insertFlag);
    case GetFromKind::WithFilter:
      return fmt::format("ВзятьИзСФильтром(\"{}\",\"{}\",\"{}\",{},\"{}\")", call.sourceAlias, call.fields, call.keys,
                         call.insertFlag, call.filter);
    case GetFromKind::SingleLine:
      return fmt::format("ВзятьИзСингл(\"{}\",\"{}\",\"{}\",{},\"{}\",{})", call.sourceAlias, call.fields, call.keys,
                         call.insertFlag, call.filter, call.priority);
    case GetFromKind::None: break;
  }
  throw EBaseException(kSender, "Ошибка в формуле ВзятьИз: вид вызова не задан", "FormatGetFromFormula");
}

bool IsSameGetFromGroup(std::string_view a, std::string_view b) {
  try {
    // Both texts are parsed inside the try, so a malformed one makes the answer false instead of
    // raising. Two texts that are no GetFrom calls are not a group either.
    const TGetFromCall first = ParseGetFromFormula(a);
    const TGetFromCall second = ParseGetFromFormula(b);
    return first.IsMultiRow() && second.IsMultiRow() && SameText(first.sourceAlias, second.sourceAlias) &&
           SameText(first.keys, second.keys) && SameText(first.filter, second.filter);
  } catch (const EBaseException&) {
    return false;
  }
}

std::string SetInFunction(std::string_view names, std::string_view values, std::string_view aggregates,
                          bool withAggregates) {
  const std::vector<std::string> nameItems = ReadCommaList(names);
  // Values are split differently from names because they may be expressions with commas inside.
  // Names `a,b`, values `x,f(y,z)` and aggregates `SUM,last` give `a=SUM(x),b=f(y,z)`.
  const std::vector<std::string> valueItems = SplitQuotedList(values, ',');
  const std::vector<std::string> aggregateItems = ReadCommaList(aggregates);
  if (nameItems.size() != valueItems.size())
    throw EBaseException(kSender, "SetInFunction: Ошибка при разборе элементов формулы.", "SetInFunction");
  std::string text;
  for (size_t i = 0; i < nameItems.size(); ++i) {
    const std::string& name = nameItems[i];
    const std::string& value = valueItems[i];
    if (withAggregates) {
      // A short aggregate list is accepted, and the items beyond its end stay unwrapped; only
      // names and values must agree in number.
      const std::string aggregate = i < aggregateItems.size() ? aggregateItems[i] : std::string();
      const bool wrapped = !aggregate.empty() && aggregate != kLastAggregate;
      text += name + "=" + (wrapped ? aggregate + "(" : "") + value + (wrapped ? ")" : "") + ",";
    } else {
      text += name == value ? name + "," : name + "=" + value + ",";
    }
  }
  // Each item ends with a comma, so one is left over at the end.
  if (!text.empty()) text.pop_back();
  return text;
}

std::vector<TGetFromKeyRow> KeyRowsOf(std::string_view keys) {
  std::string text(keys);
  // `A,B` becomes `A=A,B=B` first, giving rows A/A and B/B. In a mixed list such as `A,B=C` this
  // step is skipped and SplitPair doubles the bare A.
  if (text.find('=') == std::string::npos) {
    std::vector<std::string> pairs;
    for (const std::string& item : ReadCommaList(text)) pairs.push_back(item + "=" + item);
    text = JoinText(pairs, ",");
  }
  std::vector<TGetFromKeyRow> rows;
  for (const std::string& item : SplitQuotedList(text, ',')) {
    auto [name, value] = SplitPair(item);
    rows.push_back({std::move(name), std::move(value)});
  }
  return rows;
}

std::vector<TGetFromDestRow> SingleLineRowsOf(const TGetFromCall& call) {
  std::string fields = call.fields;
  // Both separators are made one before splitting: `a=SUM(x);b=y` gives a from x with SUM, and b
  // from y with "last".
  std::replace(fields.begin(), fields.end(), ';', ',');
  std::vector<TGetFromDestRow> rows;
  for (const std::string& item : SplitQuotedList(fields, ',')) {
    auto [name, value] = SplitPair(item);
    auto [aggregate, source] = Unwrap(value);
    rows.push_back({std::move(name), std::move(source), call.CanInsert(), std::move(aggregate)});
  }
  if (rows.empty()) rows.push_back({{}, {}, call.CanInsert(), {}});
  return rows;
}

TGetFromBuilt BuildGetFromFormula(const TGetFromMapping& mapping, std::string_view destField) {
  TGetFromBuilt built;
  TGetFromCall call;
  const TGetFromDestRow* current = nullptr;
  if (!mapping.singleLine) {
    // The first row with the name wins when a destination appears twice.
    for (const TGetFromDestRow& row : mapping.destRows)
      if (SameText(row.currentField, destField)) {
        current = &row;
        break;
      }
    if (!current) return built;
    call.fields = current->sourceField;
    // SUM is returned as empty, so WriteBuilt clears the stored aggregate; RowOf supplies it again
    // for fields with role 2 or 3 and a numeric type.
    if (!SameText(current->aggregate, "SUM")) built.aggregate = current->aggregate;
  } else {
    // All rows go into the one call, so `destField` plays no part in this branch.
    call.fields = SetInFunction(JoinColumn(mapping.destRows, &TGetFromDestRow::currentField),
                                JoinColumn(mapping.destRows, &TGetFromDestRow::sourceField),
                                JoinColumn(mapping.destRows, &TGetFromDestRow::aggregate), true);
    // A single-line call has one insert flag for all its pairs, so one row that may insert turns
    // it on for the whole call.
    for (const TGetFromDestRow& row : mapping.destRows)
      if (row.canInsert) {
        current = &row;
        break;
      }
    if (!current && !mapping.destRows.empty()) current = &mapping.destRows.front();
  }
  call.keys = SetInFunction(JoinColumn(mapping.keyRows, &TGetFromKeyRow::currentField),
                            JoinColumn(mapping.keyRows, &TGetFromKeyRow::sourceField), {}, false);
  // `current` is still null here only for a single-line mapping without rows, which is written
  // with "нет".
  call.insertFlag = current && current->canInsert ? "да" : "нет";
  call.sourceAlias = mapping.sourceAlias;
  call.filter = mapping.filter;
  if (mapping.singleLine) {
    call.kind = GetFromKind::SingleLine;
    int64_t priority = -1;
    // Text that is no number falls back to -1 here, whereas ReadPriority raises on it.
    if (!TryStrToInt(Trim(mapping.priority), priority)) priority = -1;
    call.priority = static_cast<int>(priority);
  } else {
    // The priority stays at its default for these kinds and is not written, so the call reads back
    // as multi-row.
    call.kind = mapping.filter.empty() ? GetFromKind::Plain : GetFromKind::WithFilter;
  }
  built.formula = FormatGetFromFormula(call);
  return built;
}

}  // namespace mv::devtools
