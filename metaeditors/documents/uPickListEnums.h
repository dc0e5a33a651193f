#pragma once
// Grid columns of the document forms edited through a drop-down list instead of typed numbers:
//   TPickListEnums       one value of an enumeration (tables Enums / EnumValues);
//   TCheckPickListEnums  a set of values as a bit mask, bit i for the i-th entry of the list
//                        (not for the entry's value), so only the first 31 entries can be used;
//   TPeriodEnums         a reporting period, year x 1000 + code (2024101 January 2024, 2024200
//                        the second quarter, 2024000 the year), with the year in a field of its own.
// Each binds to its column's field: the field's text handlers show and take names, the column's
// pick, tick and toggle handlers change the value. Destroying the object detaches every handler
// it attached and gives the year field its former change handler back. The column (and, when
// the grid has a column of the same field, that column, which takes over the configured one's
// settings) must outlive the object.
// Errors: "TPeriodEnums.Create: не найдено поле <name>" when the year field is missing; choosing
// a period without a year clears the period and raises "Необходимо ввести значение в поле "%s""
// with the year field's label. An enumeration that does not exist gives an empty list.
// Threads: the host's GUI thread.

#include <cstdint>
#include <functional>
#include <string>

#include "metaeditors/documents/uDocGridColumns.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv::documents {

// Edit-style ordinals of a grid column.
inline constexpr int kPickListStyle = 1;
inline constexpr int kCheckListStyle = 4;

// Period options.
inline constexpr int32_t kPeriodYear = 1;
inline constexpr int32_t kPeriodQuarters = 2;
inline constexpr int32_t kPeriodMonths = 4;

class TPickListEnums {
 public:
  // `grid` may be nil; `data` holds the column's field.
  TPickListEnums(ComPtr<IQueryManager> queries, TDocColumnSet* grid, const std::string& enumName, TDocColumn& column,
                 TStaticSet& data);
  virtual ~TPickListEnums();
  TPickListEnums(const TPickListEnums&) = delete;
  TPickListEnums& operator=(const TPickListEnums&) = delete;

  TDocColumn& Column() const { return *column_; }

 protected:
  // Binds the column without reading an enumeration (the period list is fixed).
  TPickListEnums(TDocColumnSet* grid, TDocColumn& column, TStaticSet& data);
  TField& Field() const { return field_; }
  static void EnsureEditing(TStaticSet& data);

 private:
  TDocColumn* column_;
  TField& field_;
};

class TCheckPickListEnums : public TPickListEnums {
 public:
  TCheckPickListEnums(ComPtr<IQueryManager> queries, TDocColumnSet* grid, const std::string& enumName, TDocColumn& column,
                      TStaticSet& data);
};

class TPeriodEnums : public TPickListEnums {
 public:
  struct TYearMonth {
    int32_t year;
    int32_t month;
  };
  // `options`: kPeriodYear | kPeriodQuarters | kPeriodMonths. `today` (for the default period of
  // a new year) defaults to the local date.
  TPeriodEnums(TDocColumn& column, TDocColumnSet* grid, TStaticSet& data, int32_t options, const std::string& yearField,
               std::function<TYearMonth()> today = {});
  ~TPeriodEnums() override;

  // The name of the period of a value ("" for 0 or a code beyond the table).
  static std::string PeriodName(int64_t value);

 private:
  void YearChanged();
  int32_t DefaultCode(int64_t year) const;

  TField& year_;
  TField::Handler formerYearHandler_;
  int32_t options_;
  std::function<TYearMonth()> today_;
};

}  // namespace mv::documents
