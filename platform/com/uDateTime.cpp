/*
 * Converts between calendar fields and doubles that count days from 1899-12-30, and between those
 * doubles and text. Fields travel in DateParts: the text reader fills one and encodes it, the text
 * writers decode a value into one and print it. Values before day zero keep a time fraction that
 * counts forward from midnight, so the whole day comes from truncation, not from floor. The
 * parsing helpers eat a string_view from the front.
 */
#include "platform/com/uDateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace mv {

namespace {
constexpr int kDaysFrom1970To1899_12_30 = -25569;
constexpr double kMsPerDay = 86400000.0;

// Shifts the 1970-based day count to the 1899-12-30 epoch: 1970-01-01 has count 0 and gives 0 +
// 25569 = 25569. The date is not checked here; TryTextToDateTime calls IsValidDate first.
int DaysFromCivil(int y, int m, int d) {
  using namespace std::chrono;
  return sys_days{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}}
             .time_since_epoch()
             .count() -
         kDaysFrom1970To1899_12_30;
}

// Takes at most digitsMax digits, which also keeps the value from overflowing. With fewer than
// digitsMin it fails and leaves both `s` and `out` untouched.
bool ReadInt(std::string_view& s, int digitsMin, int digitsMax, int& out) {
  int n = 0, value = 0;
  while (n < digitsMax && n < static_cast<int>(s.size()) && s[n] >= '0' && s[n] <= '9') value = value * 10 + (s[n++] - '0');
  if (n < digitsMin) return false;
  s.remove_prefix(n);
  out = value;
  return true;
}

bool Expect(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

// Seconds are optional, but a colon or point once consumed must be followed by digits. Hour 24 is
// refused. Fields may already be written on failure, so the caller must drop `p`.
bool ReadTime(std::string_view& s, DateParts& p) {
  if (!ReadInt(s, 1, 2, p.hour) || !Expect(s, ':') || !ReadInt(s, 1, 2, p.minute)) return false;
  if (Expect(s, ':')) {
    if (!ReadInt(s, 1, 2, p.second)) return false;
    if (Expect(s, '.') && !ReadInt(s, 1, 3, p.millisecond)) return false;
  }
  return p.hour < 24 && p.minute < 60 && p.second < 60;
}
}  // namespace

bool IsValidDate(int y, int m, int d) {
  using namespace std::chrono;
  // ok() knows month lengths and leap years: 2023-02-29 is refused, 2024-02-29 passes.
  return y >= 1 && y <= 9999 && year_month_day{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}}.ok();
}

double EncodeDate(int y, int m, int d) { return DaysFromCivil(y, m, d); }

bool IsStorableDateTime(double value) {
  if (!std::isfinite(value)) return false;
  // A day before the epoch keeps a positive time fraction, so the whole part is the day.
  const double day = std::trunc(value);
  return day >= EncodeDate(1, 1, 1) && day <= EncodeDate(9999, 12, 31);
}

double EncodeDateTime(const DateParts& p) {
  const double days = DaysFromCivil(p.year, p.month, p.day);
  const double ms = ((p.hour * 60.0 + p.minute) * 60.0 + p.second) * 1000.0 + p.millisecond;
  // Days before the epoch keep a positive time fraction: -1.25 is 1899-12-29 06:00.
  return days >= 0 ? days + ms / kMsPerDay : days - ms / kMsPerDay;
}

// Needs a finite value whose day fits an int. Day and time are split by sign-independent size, so
// -0.5 and 0.5 both give 1899-12-30 12:00.
DateParts DecodeDateTime(double value) {
  using namespace std::chrono;
  double whole = std::trunc(value);
  long long ms = std::llround(std::fabs(value - whole) * kMsPerDay);
  // Rounding to milliseconds can fill a whole day: 1.9999999999 rounds to 86400000 ms and becomes
  // day 2 at 00:00, not hour 24.
  if (ms >= static_cast<long long>(kMsPerDay)) {
    ms -= static_cast<long long>(kMsPerDay);
    whole += value >= 0 ? 1 : -1;
  }
  const year_month_day ymd{sys_days{days{static_cast<int>(whole) + kDaysFrom1970To1899_12_30}}};
  DateParts p;
  p.year = static_cast<int>(ymd.year());
  p.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  p.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.millisecond = static_cast<int>(ms % 1000);
  return p;
}

// Local time in whole seconds; millisecond keeps its default of 0.
double Now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  DateParts p;
  p.year = local.tm_year + 1900;
  p.month = local.tm_mon + 1;
  p.day = local.tm_mday;
  p.hour = local.tm_hour;
  p.minute = local.tm_min;
  p.second = local.tm_sec;
  return EncodeDateTime(p);
}

double Today() { return std::trunc(Now()); }

std::string DateToText(double value) {
  const DateParts p = DecodeDateTime(value);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", p.day, p.month, p.year);
  return buf;
}

std::string DateTimeToText(double value) {
  const DateParts p = DecodeDateTime(value);
  // Milliseconds are tested though not printed, so a value 5 ms past midnight still shows
  // 00:00:00.
  if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.millisecond == 0) return DateToText(value);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute, p.second);
  return buf;
}

std::optional<double> TryTextToDateTime(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  DateParts p;
  std::string_view s = text;
  int a = 0, b = 0, c = 0;
  // Up to four digits are read because the separator after them decides whether this is a year or
  // a day.
  if (!ReadInt(s, 1, 4, a)) return std::nullopt;
  if (Expect(s, '-')) {  // ISO: yyyy-mm-dd
    if (!ReadInt(s, 1, 2, b) || !Expect(s, '-') || !ReadInt(s, 1, 2, c)) return std::nullopt;
    p.year = a, p.month = b, p.day = c;
  } else if (Expect(s, '.')) {  // dd.mm.yyyy
    if (!ReadInt(s, 1, 2, b) || !Expect(s, '.') || !ReadInt(s, 2, 4, c)) return std::nullopt;
    // Years below 100 are windowed: 49 becomes 2049 and 50 becomes 1950.
    p.day = a, p.month = b, p.year = c < 100 ? (c < 50 ? 2000 + c : 1900 + c) : c;
  } else {
    return std::nullopt;
  }
  if (!IsValidDate(p.year, p.month, p.day)) return std::nullopt;
  // Without a time part the DateParts defaults leave midnight. Otherwise exactly one space or T
  // must precede the time, and nothing may follow it.
  if (!s.empty()) {
    if (s.front() != ' ' && s.front() != 'T') return std::nullopt;
    s.remove_prefix(1);
    if (!ReadTime(s, p) || !s.empty()) return std::nullopt;
  }
  return EncodeDateTime(p);
}

}  // namespace mv
