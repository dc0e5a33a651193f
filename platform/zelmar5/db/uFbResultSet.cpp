/*
 * Steps through a Firebird cursor and decodes the current row. Next overwrites one row buffer, and
 * the readers pick values out of it by each column's offset, testing for null first. A reader
 * converts the types it knows directly and hands the rest to AsVariant, which calls back into
 * AsDouble and AsDateTime only for types those handle themselves; keep it so, or the calls recurse
 * without end.
 */
#include "platform/zelmar5/db/uFbResultSet.h"

#include "platform/belmaro/uText.h"

namespace mv {

namespace {
constexpr const char* kSender = "FbResultSet";
constexpr unsigned kBlobChunk = 65535;
}  // namespace

FbResultSet::FbResultSet(FbRef<Firebird::IResultSet> cursor, std::shared_ptr<const std::vector<FbColumn>> columns,
                         unsigned rowLength, FbRef<Firebird::IAttachment> attachment,
                         FbRef<Firebird::ITransaction> transaction)
    : cursor_(std::move(cursor)),
      columns_(std::move(columns)),
      row_(rowLength),
      attachment_(std::move(attachment)),
      transaction_(std::move(transaction)),
      status_(kSender) {}

bool FbResultSet::Next() {
  // After the last row or after Close, further calls answer false without touching the cursor.
  if (exhausted_ || !cursor_) return false;
  exhausted_ = cursor_->fetchNext(&status_, row_.data()) == Firebird::IStatus::RESULT_NO_DATA;
  return !exhausted_;
}

void FbResultSet::Close() {
  if (!cursor_) return;
  FbRef<Firebird::IResultSet> cursor = std::move(cursor_);
  // A successful close already releases the interface, so Forget must follow to prevent a second
  // release. If close raises, Forget is skipped and the local reference still does its release.
  cursor->close(&status_);
  cursor.Forget();
}

// Scans linearly and answers the first match when names repeat, so a fetch loop does better to
// look the index up once beforehand.
int FbResultSet::FindColumn(std::string_view name) const {
  for (size_t i = 0; i < columns_->size(); ++i)
    if (SameText((*columns_)[i].name, name)) return static_cast<int>(i);
  return -1;
}

void FbResultSet::ThrowNoColumn(int column) const {
  throw EIndexOutOfBoundsException(kSender, "Нет столбца с номером " + std::to_string(column));
}

double FbResultSet::AsDouble(int column) const {
  const FbColumn& c = Column(column);
  if (IsNull(c)) return 0;
  switch (c.sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    // The scale is zero or negative: raw 12345 with scale -2 is divided by 100 and gives 123.45.
    // Raw values beyond 2^53 may be rounded.
    case SQL_INT64: return static_cast<double>(ScaledInteger(c)) / static_cast<double>(Pow10(-c.scale));
    case SQL_FLOAT: return Load<float>(c);
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return Load<double>(c);
    default: return AsVariant(column).AsDouble();
  }
}

bool FbResultSet::AsBool(int column) const {
  const FbColumn& c = Column(column);
  if (IsNull(c)) return false;
  if (c.sqlType == SQL_BOOLEAN) return Load<FB_BOOLEAN>(c) != 0;
  return AsVariant(column).AsBool();
}

double FbResultSet::AsDateTime(int column) const {
  const FbColumn& c = Column(column);
  // Null reads the same as 1899-12-30, day 0.
  if (IsNull(c)) return 0;
  switch (c.sqlType) {
    case SQL_TIMESTAMP: return DaysFromFbTimestamp(Load<ISC_TIMESTAMP>(c));
    case SQL_TYPE_DATE: return DaysFromFbDate(Load<ISC_DATE>(c));
    case SQL_TYPE_TIME: return DaysFromFbTime(Load<ISC_TIME>(c));
    default: return AsVariant(column).AsDate();
  }
}

std::string_view FbResultSet::WithoutPadding(std::string_view text) {
  // "ab  " has its last non-blank at 1, so two characters stay; an all-blank value becomes empty.
  // Blanks stored on purpose at the end of a CHAR are dropped too.
  const size_t end = text.find_last_not_of(' ');
  return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

std::string FbResultSet::AsString(int column) const {
  const FbColumn& c = Column(column);
  if (IsNull(c)) return {};
  switch (c.sqlType) {
    case SQL_VARYING:
    case SQL_TEXT: return std::string(StoredText(c));
    case SQL_BLOB: return ReadBlob(c);
    default: return AsVariant(column).AsString();
  }
}

Variant FbResultSet::AsVariant(int column) const {
  const FbColumn& c = Column(column);
  if (IsNull(c)) return Variant::Null();
  switch (c.sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
      // A scaled integer leaves the switch for the currency conversion below.
      if (c.scale == 0) return Variant(static_cast<int32_t>(ScaledInteger(c)));
      break;
    case SQL_INT64:
      if (c.scale == 0) return Variant(ScaledInteger(c));
      break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return Variant(AsDouble(column));
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: return Variant::FromDate(AsDateTime(column));
    case SQL_VARYING:
    case SQL_TEXT: return Variant(StoredText(c));
    case SQL_BLOB: return Variant(ReadBlob(c));
    case SQL_BOOLEAN: return Variant(Load<FB_BOOLEAN>(c) != 0);
    default:
      throw EDatabaseError(kSender, "столбец " + c.name + " имеет неподдерживаемый тип " + std::to_string(c.sqlType));
  }
  // Scaled NUMERIC / DECIMAL: exact as currency when it fits, else a double.
  int64_t tenThousandths;
  // Raw 12345 with scale -2 becomes 1234500 ten-thousandths. A scale of -6, or a product beyond
  // int64, falls through to the double.
  if (TryExactCurrency(c, tenThousandths)) return Variant::FromCurrency(tenThousandths);
  return Variant(AsDouble(column));
}

std::string FbResultSet::ReadBlob(const FbColumn& c) const {
  ISC_QUAD id = Load<ISC_QUAD>(c);
  FbRef<Firebird::IBlob> blob(attachment_->openBlob(&status_, transaction_.get(), &id, 0, nullptr));
  std::string content;
  for (;;) {
    const size_t used = content.size();
    // Grows by a full chunk, then shrinks to what arrived: segments of 100 and 50 bytes leave
    // sizes 100 and 150. Segments are joined with nothing between them, and only RESULT_NO_DATA
    // ends the loop, so an empty or partly read segment does not.
    content.resize(used + kBlobChunk);
    unsigned length = 0;
    const int result = blob->getSegment(&status_, kBlobChunk, content.data() + used, &length);
    content.resize(used + length);
    if (result == Firebird::IStatus::RESULT_NO_DATA) break;
  }
  blob->close(&status_);
  blob.Forget();
  return content;
}

}  // namespace mv
