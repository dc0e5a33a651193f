/*
 * Converts, compares and hashes tagged values whose kind is the index of the std::variant
 * alternative held, so VarType and Storage must list the kinds in the same order. Numeric reading
 * centres on TryAsDouble, which reports failure by returning false; the raising readers turn that
 * into ThrowMismatch. Integers have exact paths of their own where a double would lose digits.
 * Arrays sit behind a shared pointer: copies of a Variant share one VariantArray until
 * MutableArray detaches it, and VariantArray maps indices onto a flat item list.
 */
#include "platform/com/uVariant.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/com/uDateTime.h"

namespace mv {

namespace {
constexpr double kCurrencyScale = 10000.0;

// The result is a view into the caller's text, so that text must outlive it. Only spaces and tabs
// are removed, not line breaks.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Folds A-Z only; bytes of multi-byte UTF-8 characters lie outside that range and must match
// exactly.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

int64_t RoundHalfEven(double d) {
  // The literal equals 2^63 as a double. The upper test needs >= because 2^63 is one more than
  // int64_t holds, while -2^63 itself fits.
  if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18)
    throw EComError(DISP_E_OVERFLOW, "Переполнение при преобразовании числа");
  return static_cast<int64_t>(std::nearbyint(d));
}
}  // namespace

const char* VarTypeName(VarType t) {
  switch (t) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Boolean: return "Boolean";
    case VarType::Int32: return "Integer";
    case VarType::Int64: return "Int64";
    case VarType::Double: return "Double";
    case VarType::Currency: return "Currency";
    case VarType::Date: return "Date";
    case VarType::String: return "String";
    case VarType::Unknown: return "Unknown";
    case VarType::Error: return "Error";
    case VarType::Array: return "Array";
  }
  return "?";
}

// Hands out the one shared instance by reference, so changing it alters how doubles and currency
// print from then on, and how numbers compare with text that does not read as a number.
NumberFormat& ProcessNumberFormat() {
  static NumberFormat format;
  return format;
}

std::string FormatDouble(double value, char decimalSeparator) {
  // Also catches negative zero, which to_chars would print as "-0".
  if (value == 0) return "0";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, end);
  for (char& c : text)
    if (c == '.') c = decimalSeparator;
  return text;
}

// from_chars expects "." whatever the locale, hence the replacement of commas. The whole text must
// be consumed, so "1,234.5" becomes "1.234.5" and is refused: thousands separators are not
// supported.
bool TryParseNumber(std::string_view text, double& out) {
  text = Trim(text);
  if (text.empty()) return false;
  // from_chars does not accept a leading plus sign.
  if (text.front() == '+') text.remove_prefix(1);
  std::string buf(text);
  for (char& c : buf)
    if (c == ',') c = '.';
  const char* first = buf.data();
  const char* last = buf.data() + buf.size();
  auto [ptr, ec] = std::from_chars(first, last, out);
  // from_chars also understands "inf" and "nan"; isfinite refuses them. In that case `out` has
  // already been written, so callers must rely on the result alone.
  return ec == std::errc() && ptr == last && std::isfinite(out);
}

// A null pointer leaves the value Empty rather than an Unknown that holds nothing.
Variant::Variant(ComPtr<IUnknown> v) {
  if (v) v_ = std::move(v);
}

Variant Variant::Null() { return Variant(Storage(NullTag{})); }
Variant Variant::Missing() { return FromError(DISP_E_PARAMNOTFOUND); }
Variant Variant::FromDate(double days) { return Variant(Storage(DateTag{days})); }
Variant Variant::FromCurrency(int64_t tenThousandths) { return Variant(Storage(CurrencyTag{tenThousandths})); }
// Scales first, then rounds: 2.5 becomes 25000. A product outside the 64-bit range raises
// DISP_E_OVERFLOW.
Variant Variant::FromCurrency(double value) { return FromCurrency(RoundHalfEven(value * kCurrencyScale)); }
Variant Variant::FromError(HRESULT code) { return Variant(Storage(ErrorTag{code})); }

Variant Variant::MakeArray(int32_t low, int32_t count) {
  return Variant(Storage(std::make_shared<VariantArray>(std::vector<ArrayBound>{{low, count}})));
}

Variant Variant::MakeArray(std::vector<Variant> items, int32_t low) {
  return Variant(Storage(std::make_shared<VariantArray>(std::move(items), low)));
}

bool Variant::IsMissing() const {
  return Type() == VarType::Error && std::get<ErrorTag>(v_).code == DISP_E_PARAMNOTFOUND;
}

bool Variant::IsNumeric() const {
  switch (Type()) {
    case VarType::Int32:
    case VarType::Int64:
    case VarType::Double:
    case VarType::Currency: return true;
    default: return false;
  }
}

void Variant::ThrowMismatch(const char* target) const {
  std::string message = "Не могу преобразовать значение типа ";
  message += VarTypeName(Type());
  if (Type() == VarType::String) message += " \"" + std::get<std::string>(v_) + "\"";
  message += " в тип ";
  message += target;
  throw EComError(DISP_E_TYPEMISMATCH, message);
}

// The common base of the numeric readers. Null, Unknown, Error and Array answer false, while Empty
// succeeds with 0, so Null and Empty part ways here.
bool Variant::TryAsDouble(double& out) const {
  switch (Type()) {
    case VarType::Empty: out = 0; return true;
    case VarType::Boolean: out = std::get<bool>(v_) ? 1 : 0; return true;
    case VarType::Int32: out = std::get<int32_t>(v_); return true;
    case VarType::Int64: out = static_cast<double>(std::get<int64_t>(v_)); return true;
    case VarType::Double: out = std::get<double>(v_); return true;
    case VarType::Currency: out = static_cast<double>(std::get<CurrencyTag>(v_).scaled) / kCurrencyScale; return true;
    case VarType::Date: out = std::get<DateTag>(v_).days; return true;
    case VarType::String: return TryParseNumber(std::get<std::string>(v_), out);
    default: return false;
  }
}

// Integer kinds are answered before the detour through double, which holds only 53 bits of
// precision: 9007199254740993 would come back as 9007199254740992.
bool Variant::TryAsInt64(int64_t& out) const {
  switch (Type()) {
    case VarType::Int32: out = std::get<int32_t>(v_); return true;
    case VarType::Int64: out = std::get<int64_t>(v_); return true;
    default: break;
  }
  double d;
  if (!TryAsDouble(d)) return false;
  if (!std::isfinite(d) || std::fabs(d) >= 9.2233720368547758e18) return false;
  out = static_cast<int64_t>(std::nearbyint(d));
  return true;
}

double Variant::AsDouble() const {
  double d;
  if (!TryAsDouble(d)) ThrowMismatch("Double");
  return d;
}

int64_t Variant::AsInt64() const {
  switch (Type()) {
    case VarType::Int32: return std::get<int32_t>(v_);
    case VarType::Int64: return std::get<int64_t>(v_);
    // Whole numbers are parsed directly to keep all their digits. Text such as "2,5" stops at the
    // comma and falls through to the double path, which gives 2; digits too large for int64_t also
    // fall through and raise the overflow there.
    case VarType::String: {
      const std::string_view s = Trim(std::get<std::string>(v_));
      int64_t i = 0;
      auto [ptr, ec] = std::from_chars(s.data() + (!s.empty() && s.front() == '+'), s.data() + s.size(), i);
      if (ec == std::errc() && ptr == s.data() + s.size()) return i;
      break;
    }
    default: break;
  }
  return RoundHalfEven(AsDouble());
}

int32_t Variant::AsInt32() const {
  // Rounding happens before the range test, so 2147483647.4 still fits while 2147483647.5 rounds
  // to 2147483648 and raises.
  const int64_t i = AsInt64();
  if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
    throw EComError(DISP_E_OVERFLOW, "Переполнение при преобразовании числа " + std::to_string(i) + " в тип Integer");
  return static_cast<int32_t>(i);
}

bool Variant::AsBool() const {
  switch (Type()) {
    case VarType::Empty: return false;
    case VarType::Boolean: return std::get<bool>(v_);
    case VarType::String: {
      const std::string_view s = Trim(std::get<std::string>(v_));
      if (EqualsAsciiNoCase(s, "true")) return true;
      if (EqualsAsciiNoCase(s, "false")) return false;
      double d;
      if (TryParseNumber(s, d)) return d != 0;
      // ThrowMismatch is [[noreturn]], so control cannot run on into the default case.
      ThrowMismatch("Boolean");
    }
    default: {
      double d;
      if (!TryAsDouble(d)) ThrowMismatch("Boolean");
      return d != 0;
    }
  }
}

double Variant::AsDate() const {
  if (Type() == VarType::String) {
    const std::string& s = std::get<std::string>(v_);
    // The date form is tried first; only text it does not accept is read as a plain day count.
    if (auto d = TryTextToDateTime(s)) return *d;
    double n;
    if (TryParseNumber(s, n)) return n;
    ThrowMismatch("Date");
  }
  double d;
  if (!TryAsDouble(d)) ThrowMismatch("Date");
  return d;
}

int64_t Variant::AsCurrency() const {
  switch (Type()) {
    case VarType::Currency: return std::get<CurrencyTag>(v_).scaled;
    case VarType::Int32:
    case VarType::Int64: return AsInt64() * 10000;
    // Doubles, text and the other convertible kinds are scaled as a double and rounded half to
    // even: 1.25 gives 12500 and True gives 10000.
    default: return RoundHalfEven(AsDouble() * kCurrencyScale);
  }
}

std::string Variant::AsString() const {
  switch (Type()) {
    case VarType::Empty:
    case VarType::Null: return {};
    case VarType::Boolean: return std::get<bool>(v_) ? "True" : "False";
    case VarType::Int32: return std::to_string(std::get<int32_t>(v_));
    case VarType::Int64: return std::to_string(std::get<int64_t>(v_));
    case VarType::Double: return FormatDouble(std::get<double>(v_), ProcessNumberFormat().decimalSeparator);
    case VarType::Currency: {
      const int64_t scaled = std::get<CurrencyTag>(v_).scaled;
      std::string text = std::to_string(scaled / 10000);
      int64_t frac = scaled % 10000;
      if (frac != 0) {
        // Integer division drops the sign when the whole part is 0: -5000 gives "0" with remainder
        // -5000, so the minus is put back and the text becomes "-0,5" with a comma separator.
        if (scaled < 0 && text[0] != '-') text.insert(text.begin(), '-');
        char digits[8];
        // Padding to four digits keeps leading zeros of the fraction: 10500 leaves 500, printed as
        // "0500" and trimmed to "05", which gives "1,05".
        std::snprintf(digits, sizeof digits, "%04lld", static_cast<long long>(frac < 0 ? -frac : frac));
        std::string f = digits;
        while (!f.empty() && f.back() == '0') f.pop_back();
        text += ProcessNumberFormat().decimalSeparator + f;
      }
      return text;
    }
    case VarType::Date: return DateTimeToText(std::get<DateTag>(v_).days);
    case VarType::String: return std::get<std::string>(v_);
    default: ThrowMismatch("String");
  }
}

ComPtr<IUnknown> Variant::AsUnknown() const {
  if (IsNullOrEmpty()) return {};
  if (Type() != VarType::Unknown) ThrowMismatch("Unknown");
  return std::get<ComPtr<IUnknown>>(v_);
}

HRESULT Variant::AsError() const {
  if (Type() != VarType::Error) ThrowMismatch("Error");
  return std::get<ErrorTag>(v_).code;
}

const VariantArray& Variant::Array() const {
  if (!IsArray()) ThrowMismatch("Array");
  return *std::get<std::shared_ptr<VariantArray>>(v_);
}

VariantArray& Variant::MutableArray() {
  if (!IsArray()) ThrowMismatch("Array");
  auto& array = std::get<std::shared_ptr<VariantArray>>(v_);
  // Copy on write: without the copy, a change would show in the other Variants that share the
  // array. The copy is one level deep, so nested arrays stay shared until MutableArray is called
  // on those items.
  if (array.use_count() > 1) array = std::make_shared<VariantArray>(*array);
  return *array;
}

namespace {
// Wider than IsNumeric: booleans and dates count too, because Compare ranks them by value.
bool IsNumberLike(VarType t) {
  switch (t) {
    case VarType::Boolean:
    case VarType::Int32:
    case VarType::Int64:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date: return true;
    default: return false;
  }
}

int CompareBytes(const std::string& a, const std::string& b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
}  // namespace

// The order of the cases matters: special kinds are settled first, then exact comparisons, then
// numbers as doubles, then text, and finally the kind itself.
int Variant::Compare(const Variant& other) const {
  const VarType a = Type(), b = other.Type();
  // Null scores 0 and anything else 1, so Null against 5 gives 0 - 1 = -1 and two Nulls give 0.
  if (a == VarType::Null || b == VarType::Null) return (a == VarType::Null ? 0 : 1) - (b == VarType::Null ? 0 : 1);
  if (a == VarType::Empty && b == VarType::Empty) return 0;
  if (a == VarType::String && b == VarType::String)
    return CompareBytes(std::get<std::string>(v_), std::get<std::string>(other.v_));
  // Must come before the numeric step, where Empty and "0" would both read as 0 and be equal; here
  // Empty sorts before "0" and equals only "".
  if (a == VarType::Empty && b == VarType::String) return std::get<std::string>(other.v_).empty() ? 0 : -1;
  if (b == VarType::Empty && a == VarType::String) return std::get<std::string>(v_).empty() ? 0 : 1;
  if (a == VarType::Unknown || b == VarType::Unknown) {
    IUnknown* x = a == VarType::Unknown ? std::get<ComPtr<IUnknown>>(v_).Get() : nullptr;
    IUnknown* y = b == VarType::Unknown ? std::get<ComPtr<IUnknown>>(other.v_).Get() : nullptr;
    if (SameObject(x, y)) return 0;
    // std::less gives a consistent order for unrelated pointers, which the built-in < does not
    // promise.
    return std::less<IUnknown*>{}(x, y) ? -1 : 1;
  }
  if (a == VarType::Array && b == VarType::Array) {
    const auto& x = Array().Items();
    const auto& y = other.Array().Items();
    // The first differing item decides, then the shorter array sorts first. Bounds are not looked
    // at, so a 2 by 3 array equals a flat one with the same six items.
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
      if (int c = x[i].Compare(y[i])) return c;
    return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
  }
  if (a == VarType::Error && b == VarType::Error) {
    const HRESULT x = std::get<ErrorTag>(v_).code, y = std::get<ErrorTag>(other.v_).code;
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  // Compared as integers because neighbouring values above 2^53 can become the same double.
  if (a == VarType::Int64 && b == VarType::Int64) {
    const int64_t x = std::get<int64_t>(v_), y = std::get<int64_t>(other.v_);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  double x, y;
  const bool xNumber = TryAsDouble(x), yNumber = other.TryAsDouble(y);
  // Two strings never get here, so "10" and "9" compare as bytes, whereas "10" against the number
  // 9 compares by value and gives 1.
  if (xNumber && yNumber && (IsNumberLike(a) || IsNumberLike(b) || a == VarType::Empty || b == VarType::Empty))
    return x < y ? -1 : (x > y ? 1 : 0);
  // Reached when a string does not read as a number: "abc" against 5 compares "abc" with "5" and
  // gives 1.
  if ((a == VarType::String || IsNumberLike(a) || a == VarType::Empty) &&
      (b == VarType::String || IsNumberLike(b) || b == VarType::Empty))
    return CompareBytes(AsString(), other.AsString());
  // Pairs of the same kind have been settled above, so this never has to answer 0; an Error sorts
  // before an Array by enum order.
  return static_cast<int>(a) < static_cast<int>(b) ? -1 : 1;
}

// The kind is checked first, so Int32 1 and Int64 1 are not identical although Compare calls them
// equal.
bool Variant::Identical(const Variant& other) const {
  if (Type() != other.Type()) return false;
  switch (Type()) {
    case VarType::Double: {
      const double x = std::get<double>(v_), y = std::get<double>(other.v_);
      // NaN differs from itself under ==; the extra test lets a stored NaN count as unchanged.
      return x == y || (std::isnan(x) && std::isnan(y));
    }
    case VarType::Currency: return std::get<CurrencyTag>(v_).scaled == std::get<CurrencyTag>(other.v_).scaled;
    case VarType::Date: return std::get<DateTag>(v_).days == std::get<DateTag>(other.v_).days;
    case VarType::Array: {
      const auto& x = Array().Items();
      const auto& y = other.Array().Items();
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i)
        if (!x[i].Identical(y[i])) return false;
      return true;
    }
    default: return Compare(other) == 0;
  }
}

size_t Variant::Hash() const {
  switch (Type()) {
    case VarType::Empty: return 0;
    case VarType::Null: return 1;
    case VarType::String: return std::hash<std::string>{}(std::get<std::string>(v_));
    // Hashes the pointer obtained by asking the object for IUnknown, since identity belongs to the
    // object and not to the interface pointer stored.
    case VarType::Unknown: return std::hash<IUnknown*>{}(QueryAs<IUnknown>(std::get<ComPtr<IUnknown>>(v_).Get()).Get());
    case VarType::Array: {
      size_t h = 7;
      // Multiplying before adding makes item order count. An empty array hashes to 7, and one
      // holding a single Null to 7 * 31 + 1 = 218.
      for (const auto& item : Array().Items()) h = h * 31 + item.Hash();
      return h;
    }
    case VarType::Error: return static_cast<size_t>(std::get<ErrorTag>(v_).code);
    default: {
      double d = AsDouble();  // equal numbers of different kinds hash alike
      if (d == 0) d = 0;      // +0 and -0
      return std::hash<double>{}(d);
    }
  }
}

VariantArray::VariantArray(std::vector<ArrayBound> bounds) : bounds_(std::move(bounds)) {
  // Without bounds the product would stay 1, so that case starts at 0. Counts 3 and 2 give 6
  // items; a negative count is taken as 0.
  size_t total = bounds_.empty() ? 0 : 1;
  for (const auto& b : bounds_) total *= static_cast<size_t>(std::max(b.count, 0));
  items_.resize(total);
}

// bounds_ is declared before items_ and so is initialised first; swapping the members would read
// the size after the move.
VariantArray::VariantArray(std::vector<Variant> items, int32_t low)
    : bounds_{{low, static_cast<int32_t>(items.size())}}, items_(std::move(items)) {}

int32_t VariantArray::LowBound(int dim) const {
  if (dim < 0 || dim >= Dimensions()) throw EComError(DISP_E_BADINDEX, "Неверная размерность массива");
  return bounds_[dim].low;
}

// An array without items answers one below its low bound: low 0 and count 0 give -1.
int32_t VariantArray::HighBound(int dim) const { return LowBound(dim) + bounds_[dim].count - 1; }

// The stride grows by each dimension's count, starting with the first. With counts 3 and 2 and
// lows 0 and 1, indices {2, 2} become 2 * 1 + 1 * 3 = 5, the last of six items.
size_t VariantArray::Offset(const std::vector<int32_t>& indices) const {
  if (indices.size() != bounds_.size()) throw EComError(DISP_E_BADINDEX, "Неверное число индексов массива");
  size_t offset = 0, stride = 1;
  for (size_t d = 0; d < bounds_.size(); ++d) {
    const int32_t i = indices[d] - bounds_[d].low;
    if (i < 0 || i >= bounds_[d].count)
      throw EComError(DISP_E_BADINDEX, "Индекс массива " + std::to_string(indices[d]) + " вне границ");
    offset += static_cast<size_t>(i) * stride;
    stride *= static_cast<size_t>(bounds_[d].count);
  }
  return offset;
}

// The single index becomes a one-element list, so calling this on an array of several dimensions
// raises DISP_E_BADINDEX.
const Variant& VariantArray::At(int32_t index) const { return items_[Offset({index})]; }
Variant& VariantArray::At(int32_t index) { return items_[Offset({index})]; }
const Variant& VariantArray::At(const std::vector<int32_t>& indices) const { return items_[Offset(indices)]; }
Variant& VariantArray::At(const std::vector<int32_t>& indices) { return items_[Offset(indices)]; }

}  // namespace mv
