#pragma once
// The planning wrapper: the outside server through which the "SERVICEPORT" databases are read.
// The host supplies it by registering an object under kPlanningWrapperName in the object
// factory; the process keeps one for every service-port query manager.
//
// Threads: the host's. Errors: the wrapper's operations raise on failures of their own.

#include <cstdint>
#include <string>

#include "platform/com/uUnknown.h"
#include "platform/com/uVariant.h"

namespace mv {

class TStaticSet;

inline constexpr const char* kPlanningWrapperName = "PlanningWrapper";

// A recordset the wrapper answers with: its rows handed over to a set.
struct IPlanningRecordset : virtual IUnknown {
  MV_INTERFACE("{5B1E7D3A-9C42-4E8F-A6D1-2F7C0B93E584}", IUnknown);
  // Appends the rows to `target`, which has no fields yet and is closed: the recordset gives it
  // the fields of its columns first.
  virtual void CopyTo(TStaticSet& target) = 0;
  virtual void Close() = 0;
};

struct IPlanningWrapper : virtual IUnknown {
  MV_INTERFACE("{D87BA47F-0A2F-4DE4-A23C-8F8285E937FB}", IUnknown);
  // Connects with the database's parameter text; the further arguments are the ones the
  // service expects. Answers an error text, empty on success.
  virtual std::string Connect(const std::string& params, int32_t a, int32_t b, int32_t c, int32_t d) = 0;
  virtual bool Connected() = 0;
  // Called in this order when a query manager lets the connected wrapper go.
  virtual void CloseSession() = 0;
  virtual void Disconnect() = 0;
  // The results below are a recordset (an IPlanningRecordset), a text (the service's message)
  // or null (nothing).
  virtual Variant GetObjectRecordset(const std::string& source, const std::string& filter) = 0;
  virtual Variant GetTable(const std::string& sql) = 0;
  virtual Variant GetDataSourcesInfo() = 0;
};

}  // namespace mv
