#pragma once
// General helpers of the engine: money rounding, numbers from text, escapes in texts,
// name=value texts, quoted lists and grouping mappings, string searches and comparisons, bits,
// filter texts, interface checks, database references, identifiers and GUIDs.
//
// Pure functions of their arguments, locale-independent (numbers use "." and the process's own
// conversions never see the user's locale); texts are UTF-8 and handled by characters (code
// points), not bytes. "Without regard to case" folds Cyrillic and Latin alike (uText.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/belmaro/uText.h"
#include "platform/com/uGuid.h"
#include "platform/com/uVariant.h"

namespace mv {

// --- Money -----------------------------------------------------------------------------------
// Rounds to two decimals, half away from zero; a value within 1e-8 of a half counts as the half
// (so 2.675, stored a little below, gives 2.68).
double RoundMoney(double x);
bool IsZeroMoney(double x);  // |x| < 0.005

// --- Numbers ---------------------------------------------------------------------------------
int Sign(double x);  // -1, 0 or 1 (NaN gives -1)
double ScaleByPowerOfTen(double x, int8_t n);
// Rounds to `digits` decimals (negative: tens, hundreds, ...), half away from zero. A negative
// epsilon e widens the half by 10^digits * 10^round(e) * |value| (dropped when that reaches 0.1).
double RoundTo(int8_t digits, double value, double epsilon);
bool IsFiniteDouble(double x);
// A decimal number with "." ("1.5", "-2e3", blanks around allowed); false for anything else,
// and for a value that does not fit a double or is not finite.
bool TryStrToFloat(std::string_view text, double& value);
double StrToFloatDefault(std::string_view text, double defaultValue);
// A whole decimal number (blanks around allowed); false for anything else or one that does not
// fit 64 bits.
bool TryStrToInt(std::string_view text, int64_t& value);

// --- Variants --------------------------------------------------------------------------------
// High bound - low bound + 1 of a dimension (from 0); 0 for a value that is no array.
int32_t VarArrayLength(const Variant& array, int dimension = 0);
int64_t VarToIntDefault(const Variant& value, int64_t defaultValue);  // empty or null: the default

// --- Texts -----------------------------------------------------------------------------------
// Carriage return -> \n (line feeds dropped), backslash -> \\, "•" -> \i, "©" -> \c, "®" -> \r.
std::string EscapeText(std::string_view text);
// The reverse: \n gives a carriage return and a line feed; a backslash before any other
// character, or at the end, stays.
std::string UnescapeText(std::string_view text);
std::string ExtractPairName(std::string_view text);  // before the first "=", or all
// After the first "="; without one the whole text when `wholeWhenNoPair`, else empty.
std::string ExtractPairValue(std::string_view text, bool wholeWhenNoPair);
// The value of `name` in a comma list of name=value items (names without regard to case), or
// the name itself when the list has none.
std::string GetCommaTextValue(std::string_view commaText, std::string_view name);
// Whether `item` is one of the comma-separated items of `list`, ignoring case; blanks count as
// part of an item.
bool CommaTextHas(std::string_view list, std::string_view item);
// "(new) operator (old)", or the one that is not empty.
std::string AddFilterCondition(std::string_view newCondition, std::string_view oldCondition, std::string_view op);
// A character at position p of `from` becomes the one at p of `to`, or is deleted when `to` is
// shorter.
std::string TranslateChars(std::string_view text, std::u32string_view from, std::u32string_view to);

// The items of a comma list: blanks before an item skipped; an item in double quotes runs to the
// closing quote ("" inside stands for one); any other item ends at a comma or a blank.
std::vector<std::string> ReadCommaList(std::string_view text);
// The comma text of items: an item holding a blank, a comma or a double quote is quoted.
std::string CommaText(const std::vector<std::string>& items);
// The items as they are, joined by `separator`.
std::string JoinText(const std::vector<std::string>& items, std::string_view separator);
// Splits at `delimiter` outside quotes and parentheses, keeping blanks and quotes inside items:
// "a,'b,c',f(x,y)" gives a, 'b,c', f(x,y); "a.'b.c'.f(x.y)" split at "." gives a, 'b.c', f(x.y).
std::vector<std::string> SplitQuotedList(std::string_view text, char delimiter);
// A fields mapping ("A=B,C") as grouping options: ";keys=A,C;A=B;C=C"; "*" gives ";keys=*".
// Reversed, the sides swap and items whose value starts with a quote, "(" or a digit are skipped.
std::string MappingToKeysString(std::string_view mapping, bool reversed);

// --- Searches and comparisons ----------------------------------------------------------------
// Searches `sub` backwards from the 1-based character position `start` (the end when negative);
// the 1-based position, or 0.
int BackPos(std::string_view sub, std::string_view text, int start);
int IndexOfSameText(std::string_view text, const std::vector<std::string>& items);  // -1 when none
bool SameTextExact(std::string_view a, std::string_view b);  // equal without regard to case
int IndexOfTextExact(std::string_view text, const std::vector<std::string>& items);
// Bit 0 of `flags`: without regard to case. Negative flags compare code points (folded when
// bit 0 is set); others compare as the user would sort (Unicode collation, root locale).
// -1, 0 or 1.
int CompareStrings(std::string_view a, std::string_view b, int flags);

// --- Bits ------------------------------------------------------------------------------------
bool IsBitSet(uint32_t value, int bit);  // bits 0 to 31
void SetBitValue(uint32_t& value, int bit, bool on);

// --- Objects and references ------------------------------------------------------------------
// Raises EIllegalArgumentException "Объект не поддерживает интерфейс <what>" (with ". Объект не
// задан" when `missing`).
[[noreturn]] void RaiseInterfaceNotSupported(const std::string& what, bool missing);
// The interface `I` of `object`; raises through RaiseInterfaceNotSupported naming `name` (or the
// interface ID) when the object is missing or does not answer it.
template <class I>
ComPtr<I> SupportsOrRaise(IUnknown* object, const std::string& name) {
  void* out = nullptr;
  if (object && object->QueryInterface(I::IID, &out) == S_OK && out) return ComPtr<I>::Attach(static_cast<I*>(out));
  RaiseInterfaceNotSupported(name.empty() ? GuidToString(I::IID) : name, object == nullptr);
}
// "server\alias" into its parts (the alias upper-cased); false for an empty text, a ".GDB"
// file, a UNC path, a text with ":" or without a backslash.
bool SplitServerAlias(std::string_view reference, std::string& server, std::string& alias);
// A new GUID as lower-case text without braces.
std::string CreateGuidString();

// A component name: `prefix` followed by `text` with Cyrillic letters written in Latin ones and
// every character that is no Latin letter, digit or "_" written as "_".
std::string TransliterateText(std::string_view prefix, std::string_view text);

// --- Identifiers pasted into SQL -------------------------------------------------------------
// Whether a name is a plain identifier: letters of any alphabet, digits and "_", not beginning
// with a digit, with an optional "db." prefix of the same kind.
bool IsPlainIdentifier(std::string_view name);
// The identifier checked and quoted for the database (each part upper-cased in double quotes,
// as the database keeps unquoted names); raises EIllegalArgumentException
// "Недопустимое имя объекта базы данных: <name>" for a name that fails the check.
std::string QuoteIdentifier(std::string_view name);

}  // namespace mv
