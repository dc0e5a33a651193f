/*
 * Groups one set into another under a temporary column of running numbers, which lives exactly as
 * long as the local object that added it to the source.
 */
#include "engine/dataaccess/uPumpWithFillID.h"

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {
constexpr const char* kRowNumber = "PumpRowNo_";

// A column added to the source for the duration of one pump.
class TRowNumberColumn {
 public:
  explicit TRowNumberColumn(TStaticSet& set) : set_(set) {
    set_.AddField(kRowNumber, FieldType::Integer);
    const TSector numbers = set_.SectorByName(kRowNumber);
    int64_t number = 0;
    for (RecBuf record : set_.VisibleRecords()) numbers.SetInteger(record, ++number);
  }
  ~TRowNumberColumn() { set_.RemoveField(kRowNumber); }

 private:
  TStaticSet& set_;
};
}  // namespace

void PumpWithFillID(TStaticSet& source, TStaticSet& target, const std::string& mapping) {
  TRowNumberColumn numbers(source);
  // With the mapping "Name=Title" the options read "keys=ID;ID=PumpRowNo_;Name=Title"; an empty
  // mapping adds no trailing semicolon.
  std::string options = std::string("keys=ID;ID=") + kRowNumber;
  if (!mapping.empty()) options += ";" + mapping;
  target.GroupData(&source, options);
}

}  // namespace mv
