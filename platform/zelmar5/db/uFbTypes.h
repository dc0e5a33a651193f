#pragma once
// What the client library says about the values of a message (a statement's parameters or a
// result row), and the conversions between its date and number forms and the system's.

#include <cstdint>
#include <string>
#include <vector>

#include <firebird/Interface.h>

#include "platform/zelmar5/db/uFbError.h"

namespace mv {

enum class FbColumnType : uint8_t {
  SmallInt,
  Integer,
  BigInt,
  Numeric,  // NUMERIC / DECIMAL: an integer with a negative decimal scale
  Float,
  Double,
  Char,
  VarChar,
  Date,
  Time,
  Timestamp,
  Boolean,
  TextBlob,
  Blob,
  Null,  // a parameter whose type the statement leaves open ("? is null")
  Unsupported,
};

const char* FbColumnTypeName(FbColumnType type);

struct FbColumn {
  std::string name;  // the name in the select list (alias when there is one)
  FbColumnType type = FbColumnType::Unsupported;
  unsigned size = 0;  // characters for Char / VarChar, bytes otherwise
  int scale = 0;      // the decimal scale of Numeric (-4 for NUMERIC(18,4)), 0 otherwise
  bool nullable = true;

  // How the client library keeps the value in a message buffer.
  unsigned sqlType = 0;
  int subType = 0;
  unsigned charSet = 0;
  unsigned length = 0;  // bytes
  unsigned offset = 0;
  unsigned nullOffset = 0;
};

std::vector<FbColumn> DescribeColumns(FbStatus& status, Firebird::IMessageMetadata* metadata);

// 10 to the power n for 0 <= n <= 18.
inline int64_t Pow10(int n) {
  static constexpr int64_t kPowers[] = {1,
                                        10,
                                        100,
                                        1000,
                                        10000,
                                        100000,
                                        1000000,
                                        10000000,
                                        100000000,
                                        1000000000,
                                        10000000000,
                                        100000000000,
                                        1000000000000,
                                        10000000000000,
                                        100000000000000,
                                        1000000000000000,
                                        10000000000000000,
                                        100000000000000000,
                                        1000000000000000000};
  return kPowers[n];
}

// Dates of the system are days since 1899-12-30 with the time of day as the fraction (before
// that day the fraction still counts forward: -1.25 is 1899-12-29 06:00). The client counts
// days from 1858-11-17 and time in ten-thousandths of a second.
double DaysFromFbDate(ISC_DATE date);
double DaysFromFbTime(ISC_TIME time);
double DaysFromFbTimestamp(const ISC_TIMESTAMP& timestamp);
ISC_TIMESTAMP FbTimestampFromDays(double days);

}  // namespace mv
