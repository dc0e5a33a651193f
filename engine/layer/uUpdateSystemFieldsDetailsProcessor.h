#pragma once
// The processor of a header's system-field update ("ОбновлениеСистемныхПолейДет"): when a
// document's state, dates, personal-account or sender fields change, the rows of its details
// that live in the same table change with it. The processor writes the new values into those
// rows in memory (a row that was not changed otherwise is marked saved, its row version raised
// by one) and runs cascade updates over their IDs (GenerateModifySystemFieldsQuery, 1024 IDs a
// statement) through the processors of those updates, inside the header's transaction.
//
// Which details: those of kind 6 when the layer skips its own rows, else of kind 2, opened for
// the record (or, with cached details, the ones the header keeps); a detail in another table gets
// its own processor over its own rows. The rows of details of kind 2 (kind 5 when the layer skips
// its own rows) pass the walk on to their own details.
//
// Threads: the layer's. Errors: those of the layers and of the cascade updates.

#include "engine/dataaccess/uUpdateQueryItf.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

class TUpdateSystemFieldsDetailsProcessor : public ComImplements<TBaseObject, IUpdateQueryProcessor> {
 public:
  // `cachedDetails`: take the details the layer keeps instead of opening them. `ownRows`: the
  // layer's own rows take the values as well.
  // `layer` outlives the processor (it owns the query the processor serves).
  TUpdateSystemFieldsDetailsProcessor(ILayer& layer, bool cachedDetails, bool ownRows)
      : layer_(layer), cachedDetails_(cachedDetails), ownRows_(ownRows) {}

  // `query`: the header's update (its fields are query parameters named after fields); `data`
  // and `oldData`: the header record's new and previous values. Always true.
  bool ProcessQuery(IUpdateQuery* query, RecBuf data, RecBuf oldData) override;

 private:
  class TWalk;
  ILayer& layer_;
  bool cachedDetails_;
  bool ownRows_;
};

}  // namespace mv
