/*
 * Keeps a table in memory by columns: a record is a slot number, and each Column holds that slot's
 * value in an array of its storage kind, with null flags kept apart. Column converts between field
 * types on reading and writing, and TSector adds a slot check before each write. TRelation hands
 * out and recycles slots, keeps the record order and the name index, and tracks changes through a
 * status per slot, a copy of the former values in a second slot, and a log of the order of
 * changes. A record must be marked modified before its values are written, because marking is what
 * copies the former values.
 */
#include "platform/zelmar5/uRelation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/com/uDateTime.h"
#include "platform/zelmar5/uSpareStorage.h"

namespace mv {

namespace {
// Currency is kept as a whole number of ten-thousandths: 12.5 is stored as 125000.
constexpr double kCurrencyScale = 10000.0;

// The limit lies just under 2^63 (about 9.22e18), so the cast cannot overflow; NaN and infinities
// are refused too. In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and
// 3.5 gives 4.
int64_t RoundToInt(double d) {
  if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) throw EStaticSetError("Число " + FormatDouble(d, ',') + " вне диапазона целых");
  return static_cast<int64_t>(std::nearbyint(d));
}

// Each return uses the comma operator to set `out` and report success in one step. A number counts
// as true unless it is zero; for any other text `out` is left unset and the caller must not read
// it.
bool TextToBool(std::string_view text, bool& out) {
  const std::string_view t = TrimView(text);
  if (SameText(t, "true") || SameText(t, "да")) return out = true, true;
  if (SameText(t, "false") || SameText(t, "нет")) return out = false, true;
  double d;
  if (TryParseNumber(t, d)) return out = d != 0, true;
  return false;
}

[[noreturn]] void ThrowConvert(std::string_view text, const Column& c) {
  throw EStaticSetError("\"" + std::string(text) + "\" не является допустимым значением поля " + c.Name());
}
}  // namespace

// Chooses the one array a column uses, so every switch on the kind depends on this mapping.
// Currency shares Int64 with LargeInt but is scaled, and dates share Float64 with Float; code that
// works by kind must still look at the type where that matters.
StorageKind StorageOf(FieldType type) {
  switch (type) {
    case FieldType::Integer: return StorageKind::Int32;
    case FieldType::LargeInt:
    case FieldType::Currency: return StorageKind::Int64;
    case FieldType::Float:
    case FieldType::Date:
    case FieldType::DateTime: return StorageKind::Float64;
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::Blob:
    case FieldType::Bytes: return StorageKind::Text;
    case FieldType::Boolean: return StorageKind::Bool;
    case FieldType::Variant:
    case FieldType::Unknown: return StorageKind::Var;
  }
  return StorageKind::Var;
}

const char* FieldTypeName(FieldType type) {
  switch (type) {
    case FieldType::Unknown: return "Unknown";
    case FieldType::Integer: return "Integer";
    case FieldType::LargeInt: return "LargeInt";
    case FieldType::Float: return "Float";
    case FieldType::Currency: return "Currency";
    case FieldType::String: return "String";
    case FieldType::WideString: return "WideString";
    case FieldType::Memo: return "Memo";
    case FieldType::Blob: return "Blob";
    case FieldType::Bytes: return "Bytes";
    case FieldType::Boolean: return "Boolean";
    case FieldType::Date: return "Date";
    case FieldType::DateTime: return "DateTime";
    case FieldType::Variant: return "Variant";
  }
  return "?";
}

// Booleans and dates do not count as numeric here, although they are stored as numbers.
bool IsNumericType(FieldType t) {
  return t == FieldType::Integer || t == FieldType::LargeInt || t == FieldType::Float || t == FieldType::Currency;
}
// Includes Blob and Bytes, which share the text storage.
bool IsTextType(FieldType t) { return StorageOf(t) == StorageKind::Text; }
bool IsDateType(FieldType t) { return t == FieldType::Date || t == FieldType::DateTime; }

EStaticSetError::EStaticSetError(const std::string& message, std::string methodName, std::string sender)
    : EBaseException(std::move(sender), message, std::move(methodName)) {}

// ---------------------------------------------------------------------------------------------
// Column

Column::Column(std::string name, FieldType type, int size)
    : name_(std::move(name)), type_(type), kind_(StorageOf(type)), size_(size) {}

// Hands the plain arrays to SpareStorage; text and variant values are left to their own members'
// destructors.
Column::~Column() {
  SpareStorage<int32_t>::Give(std::move(i32_));
  SpareStorage<int64_t>::Give(std::move(i64_));
  SpareStorage<double>::Give(std::move(f64_));
  SpareStorage<uint8_t>::Give(std::move(b_));
}

// Makes room without creating values. Only the array of the column's kind is touched, the others
// stay empty.
void Column::Reserve(size_t n) {
  nulls_.Reserve(n);
  switch (kind_) {
    case StorageKind::Int32: SpareStorage<int32_t>::Reserve(i32_, n); break;
    case StorageKind::Int64: SpareStorage<int64_t>::Reserve(i64_, n); break;
    case StorageKind::Float64: SpareStorage<double>::Reserve(f64_, n); break;
    case StorageKind::Text: text_.Reserve(n); break;
    case StorageKind::Bool: SpareStorage<uint8_t>::Reserve(b_, n); break;
    case StorageKind::Var: var_.reserve(n); break;
  }
}

// Creates the values themselves; a slot may be read or written only once the column has been
// resized past it.
void Column::Resize(size_t n) {
  nulls_.Resize(n);
  switch (kind_) {
    case StorageKind::Int32: i32_.resize(n); break;
    case StorageKind::Int64: i64_.resize(n); break;
    case StorageKind::Float64: f64_.resize(n); break;
    case StorageKind::Text: text_.Resize(n); break;
    case StorageKind::Bool: b_.resize(n); break;
    case StorageKind::Var: var_.resize(n); break;
  }
}

// Plain numbers may stay behind in a released slot, since the null flag hides them. Text and
// variants are cleared as well, so a free slot does not hold on to their contents.
void Column::Release(std::span<const RecBuf> slots) {
  for (RecBuf b : slots) nulls_.SetNull(b);
  if (kind_ == StorageKind::Text) {
    text_.Clear(slots);
  } else if (kind_ == StorageKind::Var) {
    for (RecBuf b : slots) var_[b] = Variant();
  }
}

void Column::SetNull(RecBuf b) {
  nulls_.SetNull(b);
  if (kind_ == StorageKind::Text) text_.Clear(b);
  else if (kind_ == StorageKind::Var) var_[b] = Variant();
}

// A null reads as 0. Currency is scaled down and rounded, so a stored 15000 (1.5) gives 2. Text
// that is no number raises an error, as does a value outside the integer range.
int64_t Column::GetInt(RecBuf b) const {
  if (IsNull(b)) return 0;
  switch (kind_) {
    case StorageKind::Int32: return i32_[b];
    case StorageKind::Int64: return type_ == FieldType::Currency ? RoundToInt(i64_[b] / kCurrencyScale) : i64_[b];
    case StorageKind::Float64: return RoundToInt(f64_[b]);
    case StorageKind::Bool: return b_[b];
    case StorageKind::Text: {
      double d;
      if (!TryParseNumber(text_.Get(b), d)) ThrowConvert(text_.Get(b), *this);
      return RoundToInt(d);
    }
    case StorageKind::Var: return var_[b].AsInt64Or(0);
  }
  return 0;
}

// A null reads as 0, as in GetInt, but fractions survive: a stored Currency of 15000 gives 1.5.
double Column::GetFloat(RecBuf b) const {
  if (IsNull(b)) return 0;
  switch (kind_) {
    case StorageKind::Int32: return i32_[b];
    case StorageKind::Int64:
      return type_ == FieldType::Currency ? i64_[b] / kCurrencyScale : static_cast<double>(i64_[b]);
    case StorageKind::Float64: return f64_[b];
    case StorageKind::Bool: return b_[b];
    case StorageKind::Text: {
      double d;
      if (!TryParseNumber(text_.Get(b), d)) ThrowConvert(text_.Get(b), *this);
      return d;
    }
    case StorageKind::Var: return var_[b].AsDoubleOr(0);
  }
  return 0;
}

bool Column::GetBool(RecBuf b) const {
  if (IsNull(b)) return false;
  switch (kind_) {
    case StorageKind::Bool: return b_[b] != 0;
    case StorageKind::Text: {
      bool v;
      if (!TextToBool(text_.Get(b), v)) ThrowConvert(text_.Get(b), *this);
      return v;
    }
    case StorageKind::Var: return var_[b].AsBoolOr(false);
    // Numbers are tested as doubles rather than through GetInt, so 0.4 is true instead of being
    // rounded to 0 first.
    default: return GetFloat(b) != 0;
  }
}

// A null and an empty text both read as an empty string; callers that must tell them apart need
// IsNull.
std::string Column::GetString(RecBuf b) const {
  if (IsNull(b)) return {};
  switch (kind_) {
    case StorageKind::Int32: return std::to_string(i32_[b]);
    case StorageKind::Int64:
      if (type_ == FieldType::Currency) return Variant::FromCurrency(i64_[b]).AsString();
      return std::to_string(i64_[b]);
    case StorageKind::Float64:
      if (type_ == FieldType::Date) return DateToText(f64_[b]);
      if (type_ == FieldType::DateTime) return DateTimeToText(f64_[b]);
      return FormatDouble(f64_[b], ProcessNumberFormat().decimalSeparator);
    case StorageKind::Bool: return b_[b] ? "True" : "False";
    case StorageKind::Text: return std::string(text_.Get(b));
    case StorageKind::Var: return var_[b].AsString();
  }
  return {};
}

// Unlike the typed getters, this keeps null as null and carries the field's meaning along:
// Currency and dates come out as their own variant types, not as bare numbers. Set relies on that
// when CopyValuesFrom converts between columns.
Variant Column::Get(RecBuf b) const {
  if (IsNull(b)) return Variant::Null();
  switch (kind_) {
    case StorageKind::Int32: return Variant(i32_[b]);
    case StorageKind::Int64:
      return type_ == FieldType::Currency ? Variant::FromCurrency(i64_[b]) : Variant(i64_[b]);
    case StorageKind::Float64: return IsDateType(type_) ? Variant::FromDate(f64_[b]) : Variant(f64_[b]);
    case StorageKind::Bool: return Variant(b_[b] != 0);
    case StorageKind::Text: return Variant(std::string(text_.Get(b)));
    case StorageKind::Var: return var_[b];
  }
  return Variant::Null();
}

// Limits String and WideString to the field size, counted in characters, not bytes. A text with no
// more bytes than the size cannot have too many characters and returns at once. The result is a
// view into the argument, so that must outlive it.
std::string_view Column::CutToSize(std::string_view v) const {
  if ((type_ != FieldType::String && type_ != FieldType::WideString) || size_ <= 0 ||
      v.size() <= static_cast<size_t>(size_))
    return v;
  // Count code points: a byte that is not a continuation byte starts one.
  int count = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    if ((static_cast<unsigned char>(v[i]) & 0xC0) != 0x80) {
      // The cut falls just before the first character too many, so none is split. With size 3, the
      // 8 bytes of "Дата" are cut at byte 6, leaving "Дат".
      if (count == size_) return v.substr(0, i);
      ++count;
    }
  }
  return v;
}

void Column::SetInt(RecBuf b, int64_t v) {
  switch (kind_) {
    case StorageKind::Int32:
      // The range is checked before anything is written, so a refused value leaves the slot as it
      // was.
      if (v < INT32_MIN || v > INT32_MAX)
        throw EStaticSetError("Значение " + std::to_string(v) + " вне диапазона поля " + name_);
      i32_[b] = static_cast<int32_t>(v);
      break;
    case StorageKind::Int64: i64_[b] = type_ == FieldType::Currency ? v * 10000 : v; break;
    case StorageKind::Float64: f64_[b] = static_cast<double>(v); break;
    case StorageKind::Bool: b_[b] = v != 0; break;
    case StorageKind::Text: text_.Set(b, std::to_string(v)); break;
    case StorageKind::Var: var_[b] = Variant(v); break;
  }
  // The null flag is lifted only after the value is in place; a conversion that throws leaves a
  // null slot null.
  nulls_.SetNotNull(b);
}

void Column::SetFloat(RecBuf b, double v) {
  switch (kind_) {
    // Goes through SetInt for its range check: 3e9 fits int64_t but is refused for an Integer
    // field.
    case StorageKind::Int32: SetInt(b, RoundToInt(v)); return;
    case StorageKind::Int64:
      // Currency is scaled before rounding, which keeps four decimals: 12.34567 becomes 123456.7
      // and is stored as 123457.
      i64_[b] = type_ == FieldType::Currency ? RoundToInt(v * kCurrencyScale) : RoundToInt(v);
      break;
    // A Date field keeps only the whole days: 45000.75 is stored as 45000.
    case StorageKind::Float64: f64_[b] = type_ == FieldType::Date ? std::trunc(v) : v; break;
    case StorageKind::Bool: b_[b] = v != 0; break;
    case StorageKind::Text: text_.Set(b, CutToSize(FormatDouble(v, ProcessNumberFormat().decimalSeparator))); break;
    case StorageKind::Var: var_[b] = Variant(v); break;
  }
  nulls_.SetNotNull(b);
}

void Column::SetBool(RecBuf b, bool v) {
  switch (kind_) {
    case StorageKind::Bool: b_[b] = v; nulls_.SetNotNull(b); return;
    case StorageKind::Text: text_.Set(b, v ? "True" : "False"); nulls_.SetNotNull(b); return;
    case StorageKind::Var: var_[b] = Variant(v); nulls_.SetNotNull(b); return;
    // Numeric columns take 1 or 0 through SetInt, which also scales Currency, so true becomes
    // 10000 in storage.
    default: SetInt(b, v ? 1 : 0);
  }
}

// A text column stores the string as given, cut to size, so an empty one is a value there and not
// null. In the other kinds a blank string means null, and anything else must parse or raises an
// error that names the field.
void Column::SetString(RecBuf b, std::string_view v) {
  if (kind_ == StorageKind::Text) {
    text_.Set(b, CutToSize(v));
    nulls_.SetNotNull(b);
    return;
  }
  const std::string_view t = TrimView(v);
  if (t.empty()) {
    SetNull(b);
    return;
  }
  switch (kind_) {
    case StorageKind::Bool: {
      bool x;
      if (!TextToBool(t, x)) ThrowConvert(v, *this);
      SetBool(b, x);
      return;
    }
    // The variant keeps the string untrimmed; the trimmed form only served to detect a blank.
    case StorageKind::Var: var_[b] = Variant(std::string(v)); nulls_.SetNotNull(b); return;
    case StorageKind::Float64:
      if (IsDateType(type_)) {
        // A date field tries date text first and falls through to a plain number, which is then
        // taken as the date's numeric value.
        if (auto d = TryTextToDateTime(t)) {
          SetFloat(b, *d);
          return;
        }
      }
      [[fallthrough]];
    default: {
      double d;
      if (!TryParseNumber(t, d)) ThrowConvert(v, *this);
      // Currency is left out because its value has to be scaled, which SetFloat does.
      if (kind_ == StorageKind::Int64 && type_ != FieldType::Currency) {
        // Whole numbers keep all their digits (a double holds only 15 to 17).
        int64_t i = 0;
        // std::from_chars accepts a minus sign but no plus, so a leading plus is skipped by hand.
        // The text is known not to be empty here.
        const char* first = t.data() + (t.front() == '+' ? 1 : 0);
        auto [end, ec] = std::from_chars(first, t.data() + t.size(), i);
        // Accepted only if the whole text was used. 9007199254740993 is kept exactly this way,
        // while a double would turn it into 9007199254740992. Text with a fraction stops early and
        // is rounded by SetFloat below.
        if (ec == std::errc() && end == t.data() + t.size()) {
          SetInt(b, i);
          return;
        }
      }
      SetFloat(b, d);
    }
  }
}

// Picks the setter by the variant's type. For a variant column, numbers and dates leave the switch
// and are stored unchanged at the end; strings go through SetString, so a blank one becomes null
// even there.
void Column::Set(RecBuf b, const Variant& v) {
  switch (v.Type()) {
    case VarType::Empty:
    case VarType::Null: SetNull(b); return;
    case VarType::String: SetString(b, v.AsString()); return;
    case VarType::Boolean: SetBool(b, v.AsBool()); return;
    case VarType::Int32:
    case VarType::Int64:
      if (kind_ == StorageKind::Var) break;
      SetInt(b, v.AsInt64());
      return;
    case VarType::Currency:
      if (type_ == FieldType::Currency) {
        // Both sides hold ten-thousandths, so the integer is taken over directly; a detour through
        // double could lose digits of a large amount.
        i64_[b] = v.AsCurrency();
        nulls_.SetNotNull(b);
        return;
      }
      [[fallthrough]];
    case VarType::Double:
    case VarType::Date:
      if (kind_ == StorageKind::Var) break;
      SetFloat(b, v.AsDouble());
      return;
    default:
      // Values of the remaining types have no conversion and fit only a variant column.
      if (kind_ != StorageKind::Var)
        throw EStaticSetError(std::string("Значение типа ") + VarTypeName(v.Type()) + " нельзя записать в поле " + name_);
  }
  var_[b] = v;
  nulls_.SetNotNull(b);
}

namespace {
template <class T>
int Cmp3(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}
}  // namespace

// Orders two records by this column: nulls come before all values and equal each other. Currency
// compares by its scaled integers, which gives the same order as the amounts. TRecordGroups sorts
// by this, so a change in the order here must be matched in its key comparison.
int Column::CompareBuffers(RecBuf a, RecBuf b) const {
  const bool na = IsNull(a), nb = IsNull(b);
  if (na || nb) return static_cast<int>(nb) - static_cast<int>(na) == 0 ? 0 : (na ? -1 : 1);
  switch (kind_) {
    case StorageKind::Int32: return Cmp3(i32_[a], i32_[b]);
    case StorageKind::Int64: return Cmp3(i64_[a], i64_[b]);
    case StorageKind::Float64: return Cmp3(f64_[a], f64_[b]);
    case StorageKind::Bool: return Cmp3(b_[a], b_[b]);
    case StorageKind::Text: {
      const int c = text_.Get(a).compare(text_.Get(b));
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case StorageKind::Var: return var_[a].Compare(var_[b]);
  }
  return 0;
}

// Only two non-null texts are compared without case; the rest follows CompareBuffers, which keeps
// nulls first.
int Column::CompareBuffersNoCase(RecBuf a, RecBuf b) const {
  if (kind_ != StorageKind::Text || IsNull(a) || IsNull(b)) return CompareBuffers(a, b);
  return CompareText(text_.Get(a), text_.Get(b));
}

// Asks whether the stored value is the same, not how it sorts. Two NaNs count as the same, which
// == alone would deny, and variants use Identical instead of Compare.
bool Column::SameValue(RecBuf a, RecBuf b) const {
  const bool na = IsNull(a), nb = IsNull(b);
  if (na || nb) return na == nb;
  switch (kind_) {
    case StorageKind::Int32: return i32_[a] == i32_[b];
    case StorageKind::Int64: return i64_[a] == i64_[b];
    case StorageKind::Float64: return f64_[a] == f64_[b] || (std::isnan(f64_[a]) && std::isnan(f64_[b]));
    case StorageKind::Bool: return b_[a] == b_[b];
    case StorageKind::Text: return text_.Get(a) == text_.Get(b);
    case StorageKind::Var: return var_[a].Identical(var_[b]);
  }
  return false;
}

// Copies within one column, so no conversion or size cut is needed. The null flag travels with the
// value, and both slots must already exist.
void Column::CopyValue(RecBuf from, RecBuf to) {
  nulls_.Put(to, nulls_.IsNull(from));
  switch (kind_) {
    case StorageKind::Int32: i32_[to] = i32_[from]; break;
    case StorageKind::Int64: i64_[to] = i64_[from]; break;
    case StorageKind::Float64: f64_[to] = f64_[from]; break;
    case StorageKind::Bool: b_[to] = b_[from]; break;
    case StorageKind::Text: text_.Set(to, text_.Get(from)); break;
    case StorageKind::Var: var_[to] = var_[from]; break;
  }
}

void Column::CopyValueFrom(const Column& src, RecBuf from, RecBuf to) { CopyValuesFrom(src, {&from, 1}, {&to, 1}); }

// Copies the value at from[k] to to[k], so `to` needs at least as many slots as `from`. Nulls are
// written through SetNull, which also clears text and variants.
void Column::CopyValuesFrom(const Column& src, std::span<const RecBuf> from, std::span<const RecBuf> to) {
  const auto each = [&](auto copyValue) {
    for (size_t k = 0; k < from.size(); ++k) {
      if (src.IsNull(from[k])) SetNull(to[k]);
      else copyValue(from[k], to[k]);
    }
  };
  // Currency and LargeInt share a kind but not a scale: a LargeInt 5 copied raw into Currency
  // would read as 0.0005. Such pairs, like those of different kinds, are converted through a
  // Variant.
  if (src.kind_ != kind_ || (src.type_ == FieldType::Currency) != (type_ == FieldType::Currency)) {
    each([&](RecBuf f, RecBuf t) { Set(t, src.Get(f)); });
    return;
  }
  // Same kind: the value is taken as it is kept.
  const auto raw = [&](auto put) {
    each([&](RecBuf f, RecBuf t) {
      put(f, t);
      nulls_.SetNotNull(t);
    });
  };
  switch (kind_) {
    case StorageKind::Int32: raw([&](RecBuf f, RecBuf t) { i32_[t] = src.i32_[f]; }); break;
    case StorageKind::Int64: raw([&](RecBuf f, RecBuf t) { i64_[t] = src.i64_[f]; }); break;
    case StorageKind::Float64: raw([&](RecBuf f, RecBuf t) { f64_[t] = src.f64_[f]; }); break;
    case StorageKind::Bool: raw([&](RecBuf f, RecBuf t) { b_[t] = src.b_[f]; }); break;
    // The source field may be wider, so text is cut again to this column's size.
    case StorageKind::Text: raw([&](RecBuf f, RecBuf t) { text_.Set(t, CutToSize(src.text_.Get(f))); }); break;
    case StorageKind::Var: raw([&](RecBuf f, RecBuf t) { var_[t] = src.var_[f]; }); break;
  }
}

// ---------------------------------------------------------------------------------------------
// TSector

TSector::TSector(TRelation* relation, int index)
    : relation_(relation), column_(&relation->ColumnAt(index)), index_(index) {}

// Runs before each write of the sector, because the column setters index their arrays without a
// check. It tests only that the slot number exists, not that a record occupies it.
void TSector::CheckWritable(RecBuf b) const {
  if (b == kNoBuffer || b >= relation_->SlotCapacity())
    throw EStaticSetError("Запись в несуществующий буфер записи (поле " + column_->Name() + ")", "TSector");
}

void TSector::Clear(RecBuf b) const {
  CheckWritable(b);
  column_->SetNull(b);
}
void TSector::SetString(RecBuf b, std::string_view v) const {
  CheckWritable(b);
  column_->SetString(b, v);
}
void TSector::SetInteger(RecBuf b, int64_t v) const {
  CheckWritable(b);
  column_->SetInt(b, v);
}
void TSector::SetFloat(RecBuf b, double v) const {
  CheckWritable(b);
  column_->SetFloat(b, v);
}
void TSector::SetBoolean(RecBuf b, bool v) const {
  CheckWritable(b);
  column_->SetBool(b, v);
}
void TSector::SetVariant(RecBuf b, const Variant& v) const {
  CheckWritable(b);
  column_->Set(b, v);
}

// ---------------------------------------------------------------------------------------------
// TRelation

TRelation::TRelation() = default;

// Hands the per-slot arrays and the order to SpareStorage, as Column does with its values.
TRelation::~TRelation() {
  SpareStorage<uint32_t>::Give(std::move(gens_));
  SpareStorage<uint8_t>::Give(std::move(statusBits_));
  SpareStorage<RecBuf>::Give(std::move(order_));
}

// Builds a fresh map and swaps it in, so a relation sharing the former map keeps its own
// positions.
void TRelation::RebuildNameIndex() {
  auto names = std::make_shared<TNoCaseNameMap<int>>();
  for (size_t i = 0; i < columns_.size(); ++i) (*names)[columns_[i]->Name()] = static_cast<int>(i);
  names_ = std::move(names);
}

// Gives a name index that may be changed. CopyColumnsOf lets relations share one map, so a shared
// map is copied first; writing to it directly would alter the other relation's columns.
TNoCaseNameMap<int>& TRelation::OwnNames() {
  if (!names_) names_ = std::make_shared<TNoCaseNameMap<int>>();
  else if (names_.use_count() > 1) names_ = std::make_shared<TNoCaseNameMap<int>>(*names_);
  return *names_;
}

int TRelation::AddColumn(std::string name, FieldType type, int size) {
  InsertColumn(ColumnCount(), std::move(name), type, size);
  return ColumnCount() - 1;
}

// Changes only the positions in the name index, not the columns. Inserting at 1 among A=0, B=1,
// C=2 calls this with (1, 1) and gives B=2, C=3, leaving 1 for the new column.
void TRelation::ShiftPositions(int from, int by) {
  OwnNames().ForEach([&](const std::string&, int& position) {
    if (position >= from) position += by;
  });
}

// A new column gets the same room and number of values as the existing ones, so every slot already
// handed out can be used in it at once.
std::unique_ptr<Column> TRelation::NewColumn(std::string name, FieldType type, int size) const {
  auto column = std::make_unique<Column>(std::move(name), type, size);
  column->Reserve(columnRoom_);
  column->Resize(columnSlots_);
  return column;
}

void TRelation::InsertColumn(int position, std::string name, FieldType type, int size) {
  // Checked before anything changes, so a duplicate name leaves the relation as it was.
  if (FindColumn(name) >= 0) throw EStaticSetError("Поле " + name + " уже существует", "AddColumn");
  auto column = NewColumn(std::move(name), type, size);
  position = std::clamp(position, 0, ColumnCount());
  // Columns come and go one at a time while a set is described: the name index follows each
  // step instead of indexing every name again. Mostly by appending: no later position to shift.
  if (position < ColumnCount()) ShiftPositions(position, 1);
  columns_.insert(columns_.begin() + position, std::move(column));
  // The name was moved into the column, so it is read back from there.
  OwnNames()[columns_[static_cast<size_t>(position)]->Name()] = position;
  ++version_;
}

// Takes over the fields, not the records. The name index can be shared because the columns are
// created in the same order in an empty relation, so the positions agree; OwnNames separates the
// two on the first change.
void TRelation::CopyColumnsOf(const TRelation& source) {
  if (!columns_.empty()) throw EStaticSetError("Набор уже имеет поля", "CopyColumnsOf");
  columns_.reserve(source.columns_.size());
  for (const auto& from : source.columns_) columns_.push_back(NewColumn(from->Name(), from->Type(), from->Size()));
  names_ = source.names_;
  ++version_;
}

void TRelation::RemoveColumn(int index) {
  // The name must leave the index before the column that owns it is destroyed.
  OwnNames().Erase(columns_[static_cast<size_t>(index)]->Name());
  columns_.erase(columns_.begin() + index);
  // The index still holds the former positions here, hence index + 1: removing B from A=0, B=1,
  // C=2 moves C from 2 to 1.
  ShiftPositions(index + 1, -1);
  ++version_;
}

void TRelation::MoveColumn(int from, int to) {
  auto column = std::move(columns_[static_cast<size_t>(from)]);
  columns_.erase(columns_.begin() + from);
  // The target is counted after the column has been taken out: moving A from 0 to 2 in A, B, C
  // inserts it behind B, C. Larger targets are clamped to the end.
  to = std::clamp(to, 0, ColumnCount());
  columns_.insert(columns_.begin() + to, std::move(column));
  // Every position between the two places has changed, so the index is built anew.
  RebuildNameIndex();
}

int TRelation::FindColumn(std::string_view name) const {
  const int* position = names_ ? names_->Find(name) : nullptr;
  return position ? *position : -1;
}

// Once an intake map is set it alone decides: a name missing from it gives -1, even if a column
// has that name.
int TRelation::IntakeColumn(std::string_view name) const {
  if (!intakeNames_) return FindColumn(name);
  const int* position = intakeNames_->Find(name);
  return position ? *position : -1;
}

TSector TRelation::SectorByName(std::string_view name) {
  const int i = FindColumn(name);
  if (i < 0) throw EStaticSetError("Поле \"" + std::string(name) + "\" не найдено", "SectorByName");
  return TSector(this, i);
}

// Gives an empty sector for an unknown name, where SectorByName raises an error.
TSector TRelation::FindSector(std::string_view name) {
  const int i = FindColumn(name);
  return i < 0 ? TSector() : TSector(this, i);
}

// Takes the most recently freed slot, or else adds one at the end of the storage. New slots must
// be covered by all columns before they are returned, so columnSlots_ never falls behind the
// number of slots.
RecBuf TRelation::AllocSlot(SlotUse use) {
  RecBuf b;
  if (!free_.empty()) {
    b = free_.back();
    free_.pop_back();
  } else {
    b = static_cast<RecBuf>(gens_.size());
    if (b == kNoBuffer) throw EStaticSetError("Слишком много записей");
    gens_.push_back(0);
    statusBits_.push_back(0);
    // Column room grows by half again at a time, so appending stays a plain write; the room is
    // only reserved, so that memory not yet used is not touched.
    if (gens_.size() > columnRoom_) ReserveColumns(std::max<size_t>(gens_.size(), columnRoom_ + columnRoom_ / 2 + 16));
    // Values are made for a run of slots at a time (null until a slot is taken): growing every
    // column by one value per slot cost more than the appends themselves.
    constexpr size_t kSlotRun = 256;
    // The run is capped by the reserved room, so creating values does not outgrow it. From an
    // empty relation the first slot reserves and creates 16, the 17th brings both to 40.
    if (gens_.size() > columnSlots_) ResizeColumns(std::min(columnRoom_, gens_.size() + kSlotRun - 1));
  }
  // The generation rises both here and when the slot is freed, so a log entry made for an earlier
  // record in the same slot no longer matches.
  ++gens_[b];
  SetUse(b, use);
  return b;
}

// One byte tells both use and status: a record carries the bit of its update status, while the
// other uses have values outside those bits.
TRelation::SlotUse TRelation::UseOf(RecBuf b) const {
  const uint8_t bits = statusBits_[b];
  if (bits & UpdateKinds::All) return SlotUse::Record;
  if (bits == kOldBits) return SlotUse::Old;
  if (bits == kScratchBits) return SlotUse::Scratch;
  return SlotUse::Free;
}

void TRelation::SetUse(RecBuf b, SlotUse use, UpdateStatus status) {
  switch (use) {
    case SlotUse::Free: statusBits_[b] = 0; break;
    case SlotUse::Record: statusBits_[b] = static_cast<uint8_t>(UpdateKinds::BitOf(status)); break;
    case SlotUse::Old: statusBits_[b] = kOldBits; break;
    case SlotUse::Scratch: statusBits_[b] = kScratchBits; break;
  }
}

RecBuf TRelation::OldSlotOf(RecBuf record) const {
  if (olds_.empty()) return kNoBuffer;
  const auto it = olds_.find(record);
  return it == olds_.end() ? kNoBuffer : it->second;
}

// Changes only the link. The old slot itself is not freed here; the caller has to do that, or it
// stays occupied.
void TRelation::SetOldSlot(RecBuf record, RecBuf old) {
  if (old == kNoBuffer) olds_.erase(record);
  else olds_[record] = old;
}

RecBuf TRelation::NewScratch() { return AllocSlot(SlotUse::Scratch); }

void TRelation::FreeSlot(RecBuf b) { FreeSlots({&b, 1}); }

void TRelation::FreeSlots(std::span<const RecBuf> slots) {
  const size_t first = free_.size();
  for (RecBuf b : slots) {
    // Unknown and already free slots are skipped, so a slot listed twice enters free_ only once
    // and cannot be handed out to two records.
    if (b >= gens_.size() || UseOf(b) == SlotUse::Free) continue;
    ++gens_[b];
    SetUse(b, SlotUse::Free);
    if (!olds_.empty()) olds_.erase(b);
    free_.push_back(b);
  }
  // The slots really freed are the tail just added to free_. Each column clears them in one call,
  // and free_ must not change while this span is in use.
  const std::span<const RecBuf> freed(free_.data() + first, free_.size() - first);
  for (auto& c : columns_) c->Release(freed);
}

// Copies values only; status, generation and place in the order stay with each slot.
void TRelation::CopySlot(RecBuf from, RecBuf to) {
  for (auto& c : columns_) c->CopyValue(from, to);
}

bool TRelation::SameValues(RecBuf a, RecBuf b) const {
  for (const auto& c : columns_)
    if (!c->SameValue(a, b)) return false;
  return true;
}

// Gives records and the copies of their former values; scratch and free slots are left out.
std::vector<RecBuf> TRelation::AllBuffers() const {
  std::vector<RecBuf> out;
  for (RecBuf b = 0; b < gens_.size(); ++b)
    if (UseOf(b) == SlotUse::Record || UseOf(b) == SlotUse::Old) out.push_back(b);
  return out;
}

// Searches the order from the start, so the cost grows with the position; calling it for many
// records is slow.
int TRelation::PositionOf(RecBuf record) const {
  if (!IsRecord(record)) return -1;
  auto it = std::find(order_.begin(), order_.end(), record);
  return it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
}

void TRelation::Reserve(size_t records) {
  SpareStorage<RecBuf>::Reserve(order_, records);
  SpareStorage<uint32_t>::Reserve(gens_, records);
  SpareStorage<uint8_t>::Reserve(statusBits_, records);
  // The column room only ever grows here; a smaller request leaves it alone.
  if (records > columnRoom_) ReserveColumns(records);
}

void TRelation::ReserveColumns(size_t slots) {
  for (auto& c : columns_) c->Reserve(slots);
  columnRoom_ = slots;
}

void TRelation::ResizeColumns(size_t slots) {
  for (auto& c : columns_) c->Resize(slots);
  columnSlots_ = slots;
}

RecBuf TRelation::AppendRecord() {
  const RecBuf b = AllocSlot(SlotUse::Record);
  order_.push_back(b);
  ++version_;
  return b;
}

// Turns a filled scratch slot into a record without copying its values. A position past the end
// means the end.
void TRelation::AdoptRecord(RecBuf scratch, size_t pos, UpdateStatus status) {
  SetUse(scratch, SlotUse::Record);
  order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(std::min(pos, order_.size())), scratch);
  ++version_;
  // The slot first became an unmodified record, so SetStatus accepts it and the pending count and
  // log see a real change.
  if (status != UpdateStatus::Unmodified) SetStatus(scratch, status);
}

void TRelation::RemoveRecord(RecBuf record) {
  if (!IsRecord(record)) return;
  const RecBuf target = record;
  RemoveRecordsIf([target](RecBuf r) { return r == target; });
}

// Removes every record, then empties the log and the pending count, so no change is left to
// report.
void TRelation::ClearRecords() {
  RemoveRecordsIf([](RecBuf) { return true; });
  log_.clear();
  pending_ = 0;
}

// Finds the values from before the changes: the saved copy if there is one, nothing for an
// inserted record, and otherwise the record itself, whose values are still the original ones.
RecBuf TRelation::OldOf(RecBuf record) const {
  const RecBuf old = OldSlotOf(record);
  if (old != kNoBuffer) return old;
  return StatusOf(record) == UpdateStatus::Inserted ? kNoBuffer : record;
}

// Keeps pending_ equal to the number of changed records. Only a step from unmodified to changed is
// logged, so going from Modified to Deleted keeps the record's place. Returning to unmodified
// leaves the entry behind, and ChangeLog passes over it.
void TRelation::ApplyStatus(RecBuf record, UpdateStatus status) {
  const bool wasPending = StatusOf(record) != UpdateStatus::Unmodified;
  const bool isPending = status != UpdateStatus::Unmodified;
  if (!wasPending && isPending) {
    ++pending_;
    log_.push_back({record, gens_[record]});
  } else if (wasPending && !isPending) {
    --pending_;
  }
  SetUse(record, SlotUse::Record, status);
  ++version_;
}

// Sets the status and keeps the copy of former values in step with it. The copy is made from the
// current values, so the call must come before they are overwritten.
void TRelation::SetStatus(RecBuf record, UpdateStatus status) {
  if (!IsRecord(record)) throw EStaticSetError("Нет записи для изменения статуса", "SetUpdateStatus");
  const RecBuf old = OldSlotOf(record);
  if (status == UpdateStatus::Modified || status == UpdateStatus::Deleted) {
    // An existing copy is kept, so a record modified and later deleted still has its first values.
    // An inserted record has no former values to save.
    if (old == kNoBuffer && StatusOf(record) != UpdateStatus::Inserted) {
      const RecBuf copy = AllocSlot(SlotUse::Old);
      CopySlot(record, copy);
      SetOldSlot(record, copy);
    }
  } else if (old != kNoBuffer) {
    // Unlinked before the slot is freed, so the record never points to a slot that may be handed
    // out again.
    SetOldSlot(record, kNoBuffer);
    FreeSlot(old);
  }
  ApplyStatus(record, status);
}

// Acts only on an unmodified record: an inserted one stays inserted and a deleted one stays
// deleted. Call it before writing values.
void TRelation::MarkModified(RecBuf record) {
  if (StatusOf(record) == UpdateStatus::Unmodified) SetStatus(record, UpdateStatus::Modified);
}

// The result tells whether the record still exists: reverting an inserted record removes it, and
// its buffer must not be used afterwards.
bool TRelation::RevertRecord(RecBuf record) {
  if (!IsRecord(record)) return false;
  if (StatusOf(record) == UpdateStatus::Inserted) {
    RemoveRecord(record);
    return false;
  }
  const RecBuf old = OldSlotOf(record);
  if (old != kNoBuffer) {
    CopySlot(old, record);
    SetOldSlot(record, kNoBuffer);
    FreeSlot(old);
  }
  ApplyStatus(record, UpdateStatus::Unmodified);
  return true;
}

void TRelation::AcceptAll() { SettleAll(true); }
void TRelation::RevertAll() { SettleAll(false); }

// Accepting drops the deleted records and the old values; reverting drops the inserted records
// and copies the old values back. Either way every status ends unchanged.
void TRelation::SettleAll(bool accept) {
  // Log entries can remain from records that were changed and then reverted, so the log is cleared
  // even with nothing pending.
  if (pending_ == 0) {
    log_.clear();
    return;
  }
  const UpdateStatus leaving = accept ? UpdateStatus::Deleted : UpdateStatus::Inserted;
  RemoveRecordsIf([&](RecBuf r) { return StatusOf(r) == leaving; });
  std::vector<RecBuf> oldSlots;
  oldSlots.reserve(olds_.size());
  for (const auto& [record, old] : olds_) {
    if (!accept) CopySlot(old, record);
    oldSlots.push_back(old);
  }
  // The map is emptied first, so FreeSlots need not look up each slot in it.
  olds_.clear();
  FreeSlots(oldSlots);
  // Statuses are set directly instead of through ApplyStatus; the count, log and version are then
  // settled once for all records.
  for (RecBuf r : order_)
    if (StatusOf(r) != UpdateStatus::Unmodified) SetUse(r, SlotUse::Record);
  pending_ = 0;
  log_.clear();
  ++version_;
}

std::vector<RecBuf> TRelation::SaveChangeOrder() const {
  std::vector<RecBuf> out;
  for (const auto& e : ChangeLog()) out.push_back(e.buffer);
  return out;
}

// Restores only the order of changes, not the statuses. Each record is logged with its slot's
// present generation, so the buffers must still belong to the same records as when the order was
// saved.
void TRelation::RestoreChangeOrder(const std::vector<RecBuf>& order) {
  log_.clear();
  for (RecBuf r : order)
    if (r < gens_.size()) log_.push_back({r, gens_[r]});
}

// Builds the list of changes: logged records in the order they first changed, then other changed
// records in storage order.
std::vector<TChangeLogEntry> TRelation::ChangeLog() const {
  std::vector<TChangeLogEntry> out;
  if (pending_ == 0) return out;
  out.reserve(pending_);
  auto entry = [this](RecBuf r) {
    const UpdateStatus status = StatusOf(r);
    const ChangeStatus cs = status == UpdateStatus::Inserted ? ChangeStatus::Inserted
                            : status == UpdateStatus::Modified ? ChangeStatus::Modified
                                                               : ChangeStatus::Deleted;
    return TChangeLogEntry{cs, r, OldOf(r), -1};
  };
  auto changed = [this](RecBuf r) { return UseOf(r) == SlotUse::Record && StatusOf(r) != UpdateStatus::Unmodified; };
  // The logged records first, in the log's order; `listed` holds each one's place in `out` + 1.
  std::vector<uint32_t> listed(gens_.size(), 0);
  for (const LogItem& item : log_) {
    const RecBuf r = item.record;
    // Drops entries for reused slots (the generation differs), records no longer changed, and
    // repeats. A record changed, reverted and changed again is logged twice and keeps its earlier
    // place.
    if (r >= gens_.size() || listed[r] || gens_[r] != item.gen || !changed(r)) continue;
    out.push_back(entry(r));
    listed[r] = static_cast<uint32_t>(out.size());
  }
  // One pass over the storage order gives the logged records their positions and adds the
  // records changed outside the log; it ends once every pending record is placed, so a save of
  // a few records near the start of a large set does not walk all of it.
  const size_t logged = out.size();
  size_t placed = 0;
  // With two records pending, one logged at index 5 and one unlogged at index 2, the pass adds the
  // second at 2, places the first at 5 and stops there.
  for (size_t i = 0; i < order_.size() && (placed < logged || out.size() < pending_); ++i) {
    const RecBuf r = order_[i];
    if (listed[r]) {
      out[listed[r] - 1].recordNo = static_cast<int>(i);
      ++placed;
    } else if (changed(r)) {
      out.push_back(entry(r));
      out.back().recordNo = static_cast<int>(i);
    }
  }
  // A logged record the storage order does not hold is no record of the set.
  if (placed < logged)
    out.erase(std::remove_if(out.begin(), out.end(), [](const TChangeLogEntry& e) { return e.recordNo < 0; }),
              out.end());
  return out;
}

}  // namespace mv
