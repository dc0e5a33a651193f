#pragma once
// GetFrom formulas: a layer field filled from another layer by one call of ВзятьИз,
// ВзятьИзСФильтром or ВзятьИзСингл, kept as one line of text in the field's formula. This unit
// reads such a call into its parts, turns the parts into the rows the builder's two grids show
// (what to fill, how the layers match) and writes the rows back into a call. Qt-free; shared by
// the layers editor and the layer designer. Pure functions, any thread.
//
// Text written (no blanks between arguments, quoted arguments are not escaped):
//   ВзятьИз("source","fields","keys",flag)
//   ВзятьИзСФильтром("source","fields","keys",flag,"filter")
//   ВзятьИзСингл("source","fields","keys",flag,"filter",priority)
// A multi-row mapping gives every destination field its own ВзятьИз / ВзятьИзСФильтром call
// naming one source; a single-line mapping puts every destination pair, with its aggregate, into
// one ВзятьИзСингл call on the edited field.
//
// A quoted argument ends at the first double quote followed by "," (or by ")" when there is no
// such pair), so a filter holding `",` cannot be read back intact: the text offers no escape.

#include <string>
#include <string_view>
#include <vector>

namespace mv::devtools {

enum class GetFromKind { None, Plain, WithFilter, SingleLine };

// The priority of a call that has none (every multi-row call).
inline constexpr int kNoGetFromPriority = 65535;
// The aggregate that takes the last value: a single-line source written without a wrapper.
inline constexpr const char* kLastAggregate = "last";
// The aggregates the builder offers, in the order of its pick list.
const std::vector<std::string>& GetFromAggregates();

struct TGetFromCall {
  GetFromKind kind = GetFromKind::None;
  std::string sourceAlias;
  std::string fields;
  std::string keys;
  std::string insertFlag;  // as written: "да"/"нет", or "1"/"0" by other writers
  std::string filter;
  int priority = kNoGetFromPriority;

  bool IsGetFrom() const { return kind != GetFromKind::None; }
  // A call of the multi-row kind: read without a priority.
  bool IsMultiRow() const { return IsGetFrom() && priority == kNoGetFromPriority; }
  // "1" or "да" after trimming.
  bool CanInsert() const;
};

// One row of "Куда закачивать данные".
struct TGetFromDestRow {
  std::string currentField;  // destination field of the layer edited
  std::string sourceField;   // source field or expression
  bool canInsert = false;
  std::string aggregate;     // one of GetFromAggregates(), or empty
};

// One row of "Как сопоставить слои".
struct TGetFromKeyRow {
  std::string currentField;
  std::string sourceField;
};

// Reads a call. Text that is not a GetFrom call gives kind None (priority 65535). Raises
// EBaseException "Ошибка в формуле ВзятьИз: <text>" for a call whose arguments cannot be read
// (an argument not quoted, a priority that is not a number).
TGetFromCall ParseGetFromFormula(std::string_view text);
// The text of a call of `call.kind` (None raises EBaseException).
std::string FormatGetFromFormula(const TGetFromCall& call);
// Whether both texts are multi-row calls with the same source, keys and filter (without regard
// to case); a text that cannot be read counts as different.
bool IsSameGetFromGroup(std::string_view a, std::string_view b);

// The fields or keys argument from comma lists of names and values (and aggregates when
// `withAggregates`): names and aggregates are comma texts (blanks separate items too), values
// split at "," outside quotes and parentheses. With aggregates each item is name=value, the value
// wrapped as AGG(value) unless its aggregate is empty or "last"; without, an item is the name
// alone when it equals its value (case-sensitively), else name=value. Raises EBaseException
// "SetInFunction: Ошибка при разборе элементов формулы." when names and values differ in count.
std::string SetInFunction(std::string_view names, std::string_view values, std::string_view aggregates,
                          bool withAggregates);

// The key rows of a keys argument; keys without any "=" name the same field on both sides.
std::vector<TGetFromKeyRow> KeyRowsOf(std::string_view keys);
// The destination rows of a single-line call: items separated by "," or ";", each name=value
// with the value unwrapped from AGG(...) (else aggregate "last"); no item gives one empty row.
std::vector<TGetFromDestRow> SingleLineRowsOf(const TGetFromCall& call);

// What the builder writes for one destination field.
struct TGetFromBuilt {
  std::string formula;
  std::string aggregate;  // for the field's aggregate column; empty for SUM and single-line
};

// The builder's state: its grids and edit boxes.
struct TGetFromMapping {
  std::string sourceAlias;
  std::vector<TGetFromDestRow> destRows;
  std::vector<TGetFromKeyRow> keyRows;
  bool singleLine = false;
  std::string filter;
  std::string priority = "-1";
};

// The call written for `destField`. Multi-row: from the destination row of that name (without
// regard to case); none gives an empty result. Single-line: every row in one ВзятьИзСингл, the
// insert flag from the first row that may insert (else from the first row).
TGetFromBuilt BuildGetFromFormula(const TGetFromMapping& mapping, std::string_view destField);

}  // namespace mv::devtools
