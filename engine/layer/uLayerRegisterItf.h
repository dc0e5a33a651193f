#pragma once
// The accounting register as the rest of the system drives it: a layer (it answers ILayer as
// well) whose data are balances read from the movements kept in a storage layer. Documents post
// into it by their import schemes; saving writes the differences as new movements.
// The register subsystem (registers/uLayerRegister.h) implements it.
//
// Threads: the register's thread. Errors: exceptions of the EBaseException family carrying the
// register's Russian messages; failures of the storage layer pass through.

#include <cstdint>

#include "engine/layer/uLayerItf.h"

namespace mv {

struct ILayerRegisterDef;  // engine/manager/uLayerRegisterDefs.h

struct ILayerRegister : virtual IUnknown {
  MV_INTERFACE("{AEADE699-62BD-4B14-9B00-D2B7BC635ABB}", IUnknown);
  // Posts the changes of the document layer `source` by the import type (0 nothing, 1 by each
  // row's update status, 2 add, 3 remove old and add new, 4 recount, 5 remove, 6 reverse the
  // whole balance then add, 7 rewrite the stored rows at the next save). Answers whether the
  // register's data has pending changes afterwards; false when posting was skipped.
  virtual bool ImportData(ILayer* source, int32_t importType) = 0;
  // The register's definition.
  virtual ComPtr<ILayerRegisterDef> GetDefinition() = 0;
  // Renumbers the dimension indexes of every stored movement; the number of movements changed.
  virtual int32_t RecalcIndexes() = 0;
  // Opens the register's current balance for the context (grouped by every dimension field and
  // the budget, and the state for import types 4 and 6) unless a handler of
  // "ПолучитьТекущиеДанные" answers "НеОткрыватьДанные". `context` receives the grouping.
  virtual void GetCurrentData(IVariables* context, int32_t importType) = 0;
  // Collapses the movements from `dateFrom` to `dateTo` (dates as yyyymmdd) into one movement per
  // combination; the number of movements removed.
  virtual int32_t Collapse(int32_t dateFrom, int32_t dateTo) = 0;
};

}  // namespace mv
