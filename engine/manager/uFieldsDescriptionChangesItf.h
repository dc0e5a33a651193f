#pragma once
// A fields description that counts the changes of its rows, so that what is read from the rows
// can be kept until they change (the layer customizer's answers about described fields).
// Threads: the description's (the calling) thread.

#include <cstdint>

#include "platform/com/uUnknown.h"

namespace mv {

struct IFieldsDescriptionChanges : virtual IUnknown {
  MV_INTERFACE("{FDD4C50C-197F-45AB-A568-43011E619ABD}", IUnknown);
  // Grows with every change of the rows the description hears of: writes through its fields and
  // its field objects, posts, deletions, refills, view changes, opening and closing. Changes made
  // while its dataset holds its notifications back (controls disabled, an update bracket) are
  // heard when it lets them go; those made while notifications are switched off, and writes
  // straight into the dataset's store, are not heard at all. Records added or removed and
  // update statuses show in the store's version (TRelation::Version) besides. 0 while the
  // description does not follow its rows (a read-only description): then nothing is heard.
  virtual uint64_t RowChanges() = 0;
};

}  // namespace mv
