#pragma once
// The columns each database table really has, for the database-compatibility mode: SQL built
// from metadata leaves out or stands in for the columns an older database lacks.

#include <string>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/zelmar5/uQueryManagerItf.h"

namespace mv {

struct IMetadataCache : virtual IObject {
  MV_INTERFACE("{656B5FFD-7A21-4B52-999F-35E8570EEDCA}", IObject);
  // Whether the table has the column (both without regard to case); a table never loaded has none.
  virtual bool FieldExists(const std::string& fieldName, const std::string& tableName) = 0;
  // Records the table's columns (a probe select through the query manager) unless known already.
  // Raises the query manager's error for a table that does not exist (nothing is recorded, so
  // the next call probes again) and EIllegalArgumentException for a name that is no identifier.
  virtual void LoadTable(const std::string& tableName, IQueryManager* manager) = 0;
  // The comma list of columns with every column the table lacks replaced by
  // "cast(null as varchar(32)) <name>"; blanks around names and empty items dropped.
  virtual std::string FilterFieldList(const std::string& tableName, const std::string& fieldList,
                                      IQueryManager* manager) = 0;
};

}  // namespace mv
