#include "refdata/uRecordIDReservation.h"

namespace mv::requests {

TRecordIDReservation::TRecordIDReservation(ILayer& layer, int count) : customizer_(layer.GetCustomizer()) {
  if (customizer_) customizer_->ReserveRecordIDs(count);
}

TRecordIDReservation::~TRecordIDReservation() {
  if (!customizer_) return;
  try {
    // A reservation of none replaces what is left of this one.
    customizer_->ReserveRecordIDs(0);
  } catch (...) {
    // Left over IDs are only gaps: the next new records take them, nobody else does.
  }
}

}  // namespace mv::requests
