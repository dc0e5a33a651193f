#pragma once
// The two written forms of a condition and the pieces both share: field names, literals and
// the SQL types of bound values.
//
// Field names. A field is written as a column expression: one or more column references joined
// by "||", each reference one or more identifiers joined by "." ("Сумма", "Счет.Код",
// "ld.CODE", "A||B"). An identifier starts with a letter (Latin or any other alphabet) and goes
// on with letters, digits, "_" and "$"; the words of the condition syntax (and, or, not, is,
// null, in, like, between, starting, containing, true, false, div, mod) are not identifiers.
// Nothing else is accepted, so a name never carries SQL or filter syntax of its own.
// In the filter form identifiers are written bare. In SQL every identifier is written in double
// quotes, so none reads as a word of the server's own ("USER", "CURRENT_ROLE", "DATE"): one of
// Latin letters, digits, "_" and "$" upper-cased (the server keeps names given bare so), any
// other (Cyrillic) exactly as given.
//
// Literals of the filter form (also valid SQL):
//   texts     'It''s'   single quotes, a quote inside doubled; double quotes need no escape
//   numbers   12  -3  12.5  (a "." always, never an exponent)
//   booleans  1 and 0
//   dates     '2024-01-31'  '2024-01-31 10:20:30'  '2024-01-31 10:20:30.250' (a quoted ISO text:
//             the dataset reads a text compared with a date as a date, the database converts it)
// In SQL every value is a "?" parameter (the integers of a long IN list excepted, see
// uDocConditions.h). Where nothing beside a value gives it a type (a value
// compared with another value or with a query parameter), it is written as
// "cast(? as <type>)" with the type of the Variant, because the database cannot prepare "? = ?".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/uVariant.h"

namespace mv {

// One column reference: its identifiers ("Счет", "Код" for "Счет.Код").
using ColumnPath = std::vector<std::string>;

// A field as written: column references joined by "||".
struct FieldExpression {
  std::vector<ColumnPath> columns;
};

// True for an identifier as described above.
bool IsConditionIdentifier(std::string_view text);
// The column expression of a text; raises EConditionError for anything else. `what` names the
// text in the message ("имя поля", "текст поля").
FieldExpression ParseFieldExpression(std::string_view text, const char* what);

// A number as the condition syntax writes it: "-"? digits, optionally "." and digits, without
// leading zeros ("007" is no number). Int32 when it fits, else Int64, Double with a fraction or
// beyond 64 bits; false for other texts.
bool TryParseNumberLiteral(std::string_view text, Variant& out);

// Values a value operand may hold: Boolean, integers, Double (finite), Currency, Date, String.
bool IsLiteralValue(const Variant& value);
// The text of a value without quotes: what a literal of it says ("12.5", "2024-01-31", "1").
std::string LiteralValueText(const Variant& value);

// Builds the text of one condition in either form.
class ConditionWriter {
 public:
  // The filter form (values as literals).
  ConditionWriter() = default;
  // The SQL form: values become "?" and are appended to `params`.
  explicit ConditionWriter(std::vector<Variant>& params) : params_(&params) {}

  bool IsSql() const { return params_ != nullptr; }

  // Keywords, operators and punctuation, written as given.
  ConditionWriter& operator<<(std::string_view text);
  // A value; `typed` when a column beside it gives the database its type.
  void WriteValue(const Variant& value, bool typed);
  // A query-parameter object: "?" in both forms (only SQL can bind it).
  void WriteParam(const Variant& param);
  // An integer as a quoted SQL literal ('12'): the server reads it in the type of the column
  // beside it, as it reads a bound value. For lists too long to bind.
  void WriteIntegerLiteral(int64_t value);
  // SQL form only: a list of integers, or of texts (its first value a text), as the subquery that
  // reads it from the client's list table, "(select Val from IntegerLists where ListID = ?)" or
  // "(select Val from TextLists where ListID = ?)", its one parameter an array of the values
  // (platform/zelmar5/db/uIntegerListSql.h).
  void WriteValueList(std::vector<Variant> values);
  // The field, each column reference qualified with `alias` when it is not empty.
  void WriteField(const FieldExpression& field, const std::string& alias);

  const std::string& Text() const { return text_; }

 private:
  void WriteIdentifier(const std::string& identifier);
  std::string text_;
  std::vector<Variant>* params_ = nullptr;
};

}  // namespace mv
