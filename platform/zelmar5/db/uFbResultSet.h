#pragma once
// The rows of a select, fetched one by one into a buffer the typed readers look at directly.
//
// The readers convert without text round trips where the column's type allows it: integers
// and scaled NUMERIC/DECIMAL as integers, doubles or currency (ten-thousandths), dates and
// times as days since 1899-12-30, CHAR/VARCHAR as a view into the fetched row. Other
// combinations go through Variant and follow its conversion rules. A null column reads as 0,
// false or empty text: test IsNull first where null matters. Columns count from 0.
//
// A result set keeps what it needs alive by itself, but its rows (and blobs) can only be read
// while the transaction it was opened in runs.

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/uVariant.h"
#include "platform/zelmar5/db/uFbClient.h"
#include "platform/zelmar5/db/uFbError.h"
#include "platform/zelmar5/db/uFbTypes.h"

namespace mv {

class FbResultSet {
 public:
  FbResultSet(FbRef<Firebird::IResultSet> cursor, std::shared_ptr<const std::vector<FbColumn>> columns,
              unsigned rowLength, FbRef<Firebird::IAttachment> attachment, FbRef<Firebird::ITransaction> transaction);

  // Fetches the next row; false once the rows are exhausted.
  bool Next();
  // Frees the cursor early (the destructor does it otherwise).
  void Close();

  const std::vector<FbColumn>& Columns() const { return *columns_; }
  int ColumnCount() const { return static_cast<int>(columns_->size()); }
  // The column of that name (without regard to case), or -1.
  int FindColumn(std::string_view name) const;

  // The readers a fetch loop calls for every value are defined here, so that a loop in another
  // library reads a value in place instead of paying calls per value; other types are converted
  // out of line.
  bool IsNull(int column) const { return IsNull(Column(column)); }
  int32_t AsInt32(int column) const {
    const FbColumn& c = Column(column);
    if (IsNull(c)) return 0;
    if (c.scale == 0 && (c.sqlType == SQL_LONG || c.sqlType == SQL_SHORT)) return static_cast<int32_t>(ScaledInteger(c));
    return AsVariant(column).AsInt32();
  }
  int64_t AsInt64(int column) const {
    const FbColumn& c = Column(column);
    if (IsNull(c)) return 0;
    if (c.scale == 0 && (c.sqlType == SQL_LONG || c.sqlType == SQL_SHORT || c.sqlType == SQL_INT64))
      return ScaledInteger(c);
    return AsVariant(column).AsInt64();
  }
  double AsDouble(int column) const;
  int64_t AsCurrency(int column) const {  // ten-thousandths
    const FbColumn& c = Column(column);
    if (IsNull(c)) return 0;
    int64_t tenThousandths;
    if (TryExactCurrency(c, tenThousandths)) return tenThousandths;
    return AsVariant(column).AsCurrency();
  }
  bool AsBool(int column) const;
  double AsDateTime(int column) const;  // days since 1899-12-30
  // CHAR (without its padding) and VARCHAR as a view into the fetched row, valid until the
  // next fetch; any other column is converted into `scratch`, which the view then shows.
  std::string_view AsText(int column, std::string& scratch) const {
    const FbColumn& c = Column(column);
    if (IsNull(c)) return {};
    if (c.sqlType == SQL_VARYING || c.sqlType == SQL_TEXT) return StoredText(c);
    scratch = AsString(column);
    return scratch;
  }
  // Any column as text; blobs give their content (text or bytes).
  std::string AsString(int column) const;
  Variant AsVariant(int column) const;

 private:
  const FbColumn& Column(int column) const {
    if (column < 0 || column >= ColumnCount()) ThrowNoColumn(column);
    return (*columns_)[static_cast<size_t>(column)];
  }
  [[noreturn]] void ThrowNoColumn(int column) const;
  bool IsNull(const FbColumn& c) const {
    int16_t flag;
    std::memcpy(&flag, row_.data() + c.nullOffset, sizeof flag);
    return flag != 0;
  }
  template <class T>
  T Load(const FbColumn& c) const {
    T value;
    std::memcpy(&value, row_.data() + c.offset, sizeof value);
    return value;
  }
  int64_t ScaledInteger(const FbColumn& c) const {
    switch (c.sqlType) {
      case SQL_SHORT: return Load<int16_t>(c);
      case SQL_LONG: return Load<int32_t>(c);
      default: return Load<int64_t>(c);
    }
  }
  // A scaled integer column as ten-thousandths, when that is exact and in range.
  bool TryExactCurrency(const FbColumn& c, int64_t& tenThousandths) const {
    constexpr int kCurrencyScale = -4;
    const bool integer = c.sqlType == SQL_SHORT || c.sqlType == SQL_LONG || c.sqlType == SQL_INT64;
    if (!integer || c.scale < kCurrencyScale) return false;
    const int64_t factor = Pow10(c.scale - kCurrencyScale);
    const int64_t raw = ScaledInteger(c);
    if (raw > std::numeric_limits<int64_t>::max() / factor || raw < std::numeric_limits<int64_t>::min() / factor)
      return false;
    tenThousandths = raw * factor;
    return true;
  }
  std::string_view StoredText(const FbColumn& c) const {
    const char* data = reinterpret_cast<const char*>(row_.data() + c.offset);
    if (c.sqlType == SQL_VARYING) {
      uint16_t length;
      std::memcpy(&length, data, sizeof length);
      return std::string_view(data + sizeof length, length);
    }
    return WithoutPadding(std::string_view(data, c.length));
  }
  // CHAR comes padded with blanks to its full length; the padding is not part of the value.
  static std::string_view WithoutPadding(std::string_view text);
  std::string ReadBlob(const FbColumn& c) const;

  FbRef<Firebird::IResultSet> cursor_;
  std::shared_ptr<const std::vector<FbColumn>> columns_;
  std::vector<unsigned char> row_;
  FbRef<Firebird::IAttachment> attachment_;
  FbRef<Firebird::ITransaction> transaction_;
  bool exhausted_ = false;
  mutable FbStatus status_;
};

}  // namespace mv
