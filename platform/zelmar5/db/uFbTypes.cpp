/*
 * Translates the client library's descriptions and date forms into those of the system.
 * DescribeColumns serves parameter messages and result rows alike, using TypeOf for the type and
 * BytesPerChar for the size in characters. The date functions shift between two day counts and
 * turn the time of day into a fraction and back; both directions must treat days before 1899-12-30
 * the same way.
 */
#include "platform/zelmar5/db/uFbTypes.h"

#include <cmath>

namespace mv {

namespace {
// Days from 1858-11-17 to 1899-12-30, the distance between the two day counts.
constexpr ISC_DATE kFbDayOf1899_12_30 = 15018;
// 86400 seconds times 10000. Being a double, it also keeps the division in DaysFromFbTime from
// being an integer one.
constexpr double kFbTimeUnitsPerDay = 864000000.0;  // ten-thousandths of a second
constexpr unsigned kCharSetUtf8 = 4;
constexpr unsigned kCharSetUnicodeFss = 3;

unsigned BytesPerChar(unsigned charSet) {
  switch (charSet) {
    case kCharSetUtf8: return 4;
    case kCharSetUnicodeFss: return 3;
    default: return 1;
  }
}

// The integer codes also carry NUMERIC and DECIMAL, and only a negative scale tells them apart:
// SQL_LONG with scale -2 is Numeric, with scale 0 Integer.
FbColumnType TypeOf(unsigned sqlType, int subType, int scale) {
  switch (sqlType) {
    case SQL_SHORT: return scale < 0 ? FbColumnType::Numeric : FbColumnType::SmallInt;
    case SQL_LONG: return scale < 0 ? FbColumnType::Numeric : FbColumnType::Integer;
    case SQL_INT64: return scale < 0 ? FbColumnType::Numeric : FbColumnType::BigInt;
    case SQL_FLOAT: return FbColumnType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return FbColumnType::Double;
    case SQL_TEXT: return FbColumnType::Char;
    case SQL_VARYING: return FbColumnType::VarChar;
    case SQL_TYPE_DATE: return FbColumnType::Date;
    case SQL_TYPE_TIME: return FbColumnType::Time;
    case SQL_TIMESTAMP: return FbColumnType::Timestamp;
    case SQL_BOOLEAN: return FbColumnType::Boolean;
    case SQL_BLOB: return subType == isc_blob_text ? FbColumnType::TextBlob : FbColumnType::Blob;
    case SQL_NULL: return FbColumnType::Null;
    default: return FbColumnType::Unsupported;
  }
}
}  // namespace

const char* FbColumnTypeName(FbColumnType type) {
  switch (type) {
    case FbColumnType::SmallInt: return "SMALLINT";
    case FbColumnType::Integer: return "INTEGER";
    case FbColumnType::BigInt: return "BIGINT";
    case FbColumnType::Numeric: return "NUMERIC";
    case FbColumnType::Float: return "FLOAT";
    case FbColumnType::Double: return "DOUBLE PRECISION";
    case FbColumnType::Char: return "CHAR";
    case FbColumnType::VarChar: return "VARCHAR";
    case FbColumnType::Date: return "DATE";
    case FbColumnType::Time: return "TIME";
    case FbColumnType::Timestamp: return "TIMESTAMP";
    case FbColumnType::Boolean: return "BOOLEAN";
    case FbColumnType::TextBlob: return "BLOB SUB_TYPE TEXT";
    case FbColumnType::Blob: return "BLOB";
    case FbColumnType::Null: return "NULL";
    // With no default label, a compiler that checks enum switches can point out a type added later
    // without a name.
    case FbColumnType::Unsupported: break;
  }
  return "?";
}

// Offsets and lengths hold only for this metadata object; a message built anew has to be described
// again.
std::vector<FbColumn> DescribeColumns(FbStatus& status, Firebird::IMessageMetadata* metadata) {
  std::vector<FbColumn> columns(metadata->getCount(&status));
  for (unsigned i = 0; i < columns.size(); ++i) {
    FbColumn& c = columns[i];
    c.name = metadata->getAlias(&status, i);
    c.sqlType = metadata->getType(&status, i);
    c.subType = metadata->getSubType(&status, i);
    c.charSet = metadata->getCharSet(&status, i);
    c.length = metadata->getLength(&status, i);
    c.offset = metadata->getOffset(&status, i);
    c.nullOffset = metadata->getNullOffset(&status, i);
    c.nullable = metadata->isNullable(&status, i);
    c.type = TypeOf(c.sqlType, c.subType, metadata->getScale(&status, i));
    c.scale = c.type == FbColumnType::Numeric ? metadata->getScale(&status, i) : 0;
    const bool text = c.type == FbColumnType::Char || c.type == FbColumnType::VarChar;
    // The library gives lengths in bytes: a VARCHAR(10) in UTF8 has length 40 and size 40 / 4 =
    // 10.
    c.size = text ? c.length / BytesPerChar(c.charSet) : c.length;
  }
  return columns;
}

// 1900-01-01 is 15020 for the client and gives 2.0; earlier days than 1899-12-30 come out
// negative.
double DaysFromFbDate(ISC_DATE date) { return static_cast<double>(date - kFbDayOf1899_12_30); }

// 06:00 is 216000000 units and gives 0.25.
double DaysFromFbTime(ISC_TIME time) { return time / kFbTimeUnitsPerDay; }

double DaysFromFbTimestamp(const ISC_TIMESTAMP& timestamp) {
  const double days = DaysFromFbDate(timestamp.timestamp_date);
  const double fraction = DaysFromFbTime(timestamp.timestamp_time);
  // Below zero the fraction is subtracted to keep the whole part intact: day 15017 at 06:00 is -1
  // and 0.25, giving -1.25, where adding would give -0.75.
  return days >= 0 ? days + fraction : days - fraction;
}

ISC_TIMESTAMP FbTimestampFromDays(double days) {
  // Truncation goes towards zero, so -1.25 splits into -1 and a fraction whose absolute value,
  // 0.25, is the time: day 15017, 06:00.
  double whole = std::trunc(days);
  // Rounds to the nearest unit, because most fractions are inexact in a double and cutting them
  // off could lose one. A fraction just below 1 can round to a full 864000000, which is no time of
  // day.
  auto units = static_cast<long long>(std::llround(std::fabs(days - whole) * kFbTimeUnitsPerDay));
  if (units >= static_cast<long long>(kFbTimeUnitsPerDay)) {  // rounded up to the next midnight
    units = 0;
    whole += days >= 0 ? 1 : -1;
  }
  ISC_TIMESTAMP timestamp;
  timestamp.timestamp_date = static_cast<ISC_DATE>(whole) + kFbDayOf1899_12_30;
  timestamp.timestamp_time = static_cast<ISC_TIME>(units);
  return timestamp;
}

}  // namespace mv
