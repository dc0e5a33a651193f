#pragma once
// Dates as the stored data and formats expect them: a double counting days since 1899-12-30,
// the fraction being the time of day. Texts use the Russian forms "дд.мм.гггг" and
// "дд.мм.гггг чч:мм:сс"; ISO "гггг-мм-дд[ чч:мм:сс]" is read as well.

#include <optional>
#include <string>
#include <string_view>

namespace mv {

struct DateParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

double EncodeDateTime(const DateParts& p);
DateParts DecodeDateTime(double value);
double EncodeDate(int year, int month, int day);
bool IsValidDate(int year, int month, int day);
// Whether a value is a day the database can keep: a number (not NaN, not infinite) of a day in
// the years 1 to 9999, whatever its time of day.
bool IsStorableDateTime(double value);

double Now();
double Today();

// "дд.мм.гггг", with " чч:мм:сс" when the value has a time of day.
std::string DateTimeToText(double value);
std::string DateToText(double value);
std::optional<double> TryTextToDateTime(std::string_view text);

}  // namespace mv
