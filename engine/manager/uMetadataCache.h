#pragma once
// TMetadataCache: the columns each table of the database really has, probed once per table
// with an empty select. The layers manager makes one in the database-compatibility mode and
// installs it for the readers of descriptions (SetCurrentMetadataCache); a new cache starts
// empty.

#include "engine/manager/uMetadataCacheItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

class TMetadataCache : public ComImplements<TBaseObject, IMetadataCache> {
 public:
  TMetadataCache();

  bool FieldExists(const std::string& fieldName, const std::string& tableName) override;
  void LoadTable(const std::string& tableName, IQueryManager* manager) override;
  std::string FilterFieldList(const std::string& tableName, const std::string& fieldList,
                              IQueryManager* manager) override;

 private:
  // One row per (table, column) seen, indexed on "Table;Field".
  TStaticSet columns_;
};

}  // namespace mv
