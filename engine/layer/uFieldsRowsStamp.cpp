/*
 * Gives a stamp only while a row change would be heard; a null `changes` or a zero count yields
 * nullopt like a muted dataset.
 */
#include "engine/layer/uFieldsRowsStamp.h"

namespace mv {

std::optional<TFieldsRowsStamp> StampOfRows(IFieldsDescriptionChanges* changes, TStaticSet& rows) {
  const uint64_t change = changes ? changes->RowChanges() : 0;
  const bool heard =
      change != 0 && !rows.ControlsDisabled() && !rows.InUpdate() && rows.EventsEnabled(SetEvents::Notifications);
  if (!heard) return std::nullopt;
  return TFieldsRowsStamp{change, rows.Relation().Version()};
}

}  // namespace mv
