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

  bool IsNull(int column) const { return IsNull(Column(column)); }
  int32_t AsInt32(int column) const;
  int64_t AsInt64(int column) const;
  double AsDouble(int column) const;
  int64_t AsCurrency(int column) const;  // ten-thousandths
  bool AsBool(int column) const;
  double AsDateTime(int column) const;  // days since 1899-12-30
  // CHAR (without its padding) and VARCHAR as a view into the fetched row, valid until the
  // next fetch; any other column is converted into `scratch`, which the view then shows.
  std::string_view AsText(int column, std::string& scratch) const;
  // Any column as text; blobs give their content (text or bytes).
  std::string AsString(int column) const;
  Variant AsVariant(int column) const;

 private:
  const FbColumn& Column(int column) const;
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
  int64_t ScaledInteger(const FbColumn& c) const;
  // A scaled integer column as ten-thousandths, when that is exact and in range.
  bool TryExactCurrency(const FbColumn& c, int64_t& tenThousandths) const;
  std::string_view StoredText(const FbColumn& c) const;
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
