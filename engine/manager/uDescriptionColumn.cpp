/*
 * Reads description values directly from records through a column looked up once, and supplies the
 * records to walk.
 */
#include "engine/manager/uDescriptionColumn.h"

namespace mv {

TDescriptionColumn::TDescriptionColumn(TStaticSet& rows, std::string_view name) : sector_(rows.FindSector(name)) {}

std::string TDescriptionColumn::Text(RecBuf row) const { return sector_ ? sector_.AsString(row) : std::string(); }

int32_t TDescriptionColumn::Int(RecBuf row) const {
  return sector_ ? static_cast<int32_t>(sector_.AsInteger(row)) : 0;
}

const std::vector<RecBuf>& DescriptionRows(TStaticSet& rows) {
  if (!rows.Active()) throw EStaticSetError("Набор данных закрыт", "DescriptionRows");
  // Posting a pending edit may change the rows or their order, so it precedes taking the list.
  rows.CheckBrowseMode();
  return rows.ViewRecords();
}

}  // namespace mv
