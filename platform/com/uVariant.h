#pragma once
// Variant: the value that crosses every boundary of the system (parameters, fields, properties).
//
// Kinds: Empty (unassigned), Null, Boolean, 32- and 64-bit integers, Double, Currency (a 64-bit
// count of ten-thousandths), Date (days since 1899-12-30), String (UTF-8), Unknown (an interface
// reference), Error (a result code; DISP_E_PARAMNOTFOUND marks an omitted argument) and Array.
//
// Conversions:
//   - Empty reads as false, 0, "" and the date 0.
//   - Null reads as "" through AsString; reading it as a number, boolean or date raises
//     (DISP_E_TYPEMISMATCH); the ...Or(default) readers answer the default for Null and Empty.
//   - Boolean reads as 1 / 0 and as the texts "True" / "False".
//   - A string reads as a number when it holds one (either "." or "," as decimal separator,
//     blanks around allowed), as a boolean when it is "True"/"False" in any case or a number,
//     and as a date in "дд.мм.гггг[ чч:мм:сс]" or ISO form.
//   - A double reads as an integer rounded half to even; out of range raises DISP_E_OVERFLOW.
//   - Numbers print with the process's decimal separator (',' by default, as the stored
//     texts and filters of the system were written), in the shortest form that reads back exactly.
//   - Interfaces, errors and arrays convert to nothing else and raise DISP_E_TYPEMISMATCH.
// Comparison: Null equals Null and sorts before every other value; Empty acts as 0 or "";
// numbers (booleans, dates and currency included) compare by value; a string against a number
// compares as a number when it reads as one, else both compare as text; strings compare by bytes;
// interfaces are equal when they reach the same object.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/com/uComPtr.h"

namespace mv {

enum class VarType : uint8_t { Empty, Null, Boolean, Int32, Int64, Double, Currency, Date, String, Unknown, Error, Array };

const char* VarTypeName(VarType t);

class VariantArray;

// Process-wide number text settings.
struct NumberFormat {
  char decimalSeparator = ',';
};
NumberFormat& ProcessNumberFormat();

class Variant {
 public:
  Variant() = default;
  Variant(bool v) : v_(v) {}
  Variant(int32_t v) : v_(v) {}
  Variant(int64_t v) : v_(v) {}
  Variant(double v) : v_(v) {}
  Variant(const char* v) : v_(std::string(v)) {}
  Variant(std::string v) : v_(std::move(v)) {}
  Variant(std::string_view v) : v_(std::string(v)) {}
  Variant(ComPtr<IUnknown> v);
  template <class I>
    requires(!std::is_same_v<I, IUnknown>)
  Variant(const ComPtr<I>& v) : Variant(ComPtr<IUnknown>(v)) {}

  static Variant Null();
  // An omitted optional argument (an Error holding DISP_E_PARAMNOTFOUND).
  static Variant Missing();
  static Variant FromDate(double days);
  static Variant FromCurrency(int64_t tenThousandths);
  static Variant FromCurrency(double value);
  static Variant FromError(HRESULT code);
  // A one-dimensional array of `count` Empty items whose first index is `low`.
  static Variant MakeArray(int32_t low, int32_t count);
  static Variant MakeArray(std::vector<Variant> items, int32_t low = 0);

  VarType Type() const { return static_cast<VarType>(v_.index()); }
  bool IsEmpty() const { return Type() == VarType::Empty; }
  bool IsNull() const { return Type() == VarType::Null; }
  bool IsNullOrEmpty() const { return IsEmpty() || IsNull(); }
  bool IsMissing() const;
  bool IsNumeric() const;  // integers, double, currency
  bool IsString() const { return Type() == VarType::String; }
  bool IsArray() const { return Type() == VarType::Array; }
  bool IsUnknown() const { return Type() == VarType::Unknown; }
  // The 32-bit integer the value holds, without conversion; none for any other kind (for hot paths).
  const int32_t* IfInt32() const noexcept { return std::get_if<int32_t>(&v_); }
  const int64_t* IfInt64() const noexcept { return std::get_if<int64_t>(&v_); }
  const bool* IfBool() const noexcept { return std::get_if<bool>(&v_); }
  // The object the value holds, borrowed (no reference taken); none for any other value.
  IUnknown* IfUnknown() const noexcept {
    const auto* object = std::get_if<ComPtr<IUnknown>>(&v_);
    return object ? object->Get() : nullptr;
  }
  // Stores the number or the boolean in place (no temporary Variant), for hot paths.
  void SetInt32(int32_t v) noexcept { v_ = v; }
  void SetInt64(int64_t v) noexcept { v_ = v; }
  void SetBool(bool v) noexcept { v_ = v; }

  bool AsBool() const;
  int32_t AsInt32() const;
  int64_t AsInt64() const;
  double AsDouble() const;
  double AsDate() const;
  int64_t AsCurrency() const;  // ten-thousandths
  std::string AsString() const;
  ComPtr<IUnknown> AsUnknown() const;  // empty for Null / Empty
  template <class I>
  ComPtr<I> AsInterface() const {
    return AsUnknown().template As<I>();
  }
  HRESULT AsError() const;

  bool AsBoolOr(bool def) const { return IsNullOrEmpty() ? def : AsBool(); }
  int32_t AsInt32Or(int32_t def) const { return IsNullOrEmpty() ? def : AsInt32(); }
  int64_t AsInt64Or(int64_t def) const { return IsNullOrEmpty() ? def : AsInt64(); }
  double AsDoubleOr(double def) const { return IsNullOrEmpty() ? def : AsDouble(); }

  // Reads without raising: false when the value does not convert.
  bool TryAsDouble(double& out) const;
  bool TryAsInt64(int64_t& out) const;

  const VariantArray& Array() const;
  // The array for changing (copied first when another Variant shares it).
  VariantArray& MutableArray();

  // <0, 0, >0 by the comparison rules above.
  int Compare(const Variant& other) const;
  friend bool operator==(const Variant& a, const Variant& b) { return a.Compare(b) == 0; }
  // Same kind and same value (no conversions): what "unchanged" means for a stored value.
  bool Identical(const Variant& other) const;
  size_t Hash() const;

 private:
  struct NullTag {
    bool operator==(const NullTag&) const = default;
  };
  struct CurrencyTag {
    int64_t scaled;
  };
  struct DateTag {
    double days;
  };
  struct ErrorTag {
    HRESULT code;
  };
  using Storage = std::variant<std::monostate, NullTag, bool, int32_t, int64_t, double, CurrencyTag, DateTag, std::string,
                               ComPtr<IUnknown>, ErrorTag, std::shared_ptr<VariantArray>>;
  explicit Variant(Storage s) : v_(std::move(s)) {}
  [[noreturn]] void ThrowMismatch(const char* target) const;
  Storage v_;
};

struct ArrayBound {
  int32_t low = 0;
  int32_t count = 0;
};

class VariantArray {
 public:
  explicit VariantArray(std::vector<ArrayBound> bounds);
  VariantArray(std::vector<Variant> items, int32_t low);

  int Dimensions() const { return static_cast<int>(bounds_.size()); }
  int32_t LowBound(int dim = 0) const;
  int32_t HighBound(int dim = 0) const;
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // By index within the bounds of a one-dimensional array; raises DISP_E_BADINDEX outside.
  const Variant& At(int32_t index) const;
  Variant& At(int32_t index);
  // By one index per dimension (the first dimension varies fastest, as in safe arrays).
  const Variant& At(const std::vector<int32_t>& indices) const;
  Variant& At(const std::vector<int32_t>& indices);
  const std::vector<Variant>& Items() const { return items_; }
  std::vector<Variant>& Items() { return items_; }

 private:
  size_t Offset(const std::vector<int32_t>& indices) const;
  std::vector<ArrayBound> bounds_;
  std::vector<Variant> items_;
};

// Shortest exact text of a double with the given decimal separator.
std::string FormatDouble(double value, char decimalSeparator);
// A number from text with "." or "," as decimal separator; false when the text is not one.
bool TryParseNumber(std::string_view text, double& out);

}  // namespace mv

template <>
struct std::hash<mv::Variant> {
  size_t operator()(const mv::Variant& v) const noexcept { return v.Hash(); }
};
