#pragma once
// The accounting register as the rest of the system drives it: a layer (it answers ILayer as
// well) whose rows are the register's entries, filled by importing the rows of other layers and
// read for a context. The register subsystem implements it; until it exists no object answers it.
//
// Threads: the register's thread. Errors: exceptions of the EBaseException family.

#include <cstdint>

#include "engine/layer/uLayerItf.h"

namespace mv {

struct ILayerRegister : virtual IUnknown {
  MV_INTERFACE("{AEADE699-62BD-4B14-9B00-D2B7BC635ABB}", IUnknown);
  // Takes the rows of `source` into the register by the import type; whether the import
  // succeeded.
  virtual bool ImportData(ILayer* source, int32_t importType) = 0;
  // Reads the register's entries for the context (may be empty).
  virtual void GetCurrentData(IVariables* context) = 0;
  // Rebuilds the register's indexes; the number of entries it had to correct.
  virtual int32_t RecalcIndexes() = 0;
  // Collapses the register's movements from `dateFrom` to `dateTo` (dates as yyyymmdd) into
  // balances; the register's answer.
  virtual int32_t Collapse(int32_t dateFrom, int32_t dateTo) = 0;
};

}  // namespace mv
