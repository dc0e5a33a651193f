#pragma once
// TNCIDisableDatasetEvents: lets the change requests append records to a handbook's data without
// the handbook's own handlers firing. TakeOver parks the data's dataset-level handlers (new
// record, before and after every action, cursor moves, pumped records, calculated fields) and
// every field's change and validation handlers and Required flag; GiveBack puts them back, and
// the destructor gives them back when the caller did not, so they come back however the work in
// between ends.
//
// ApplyNewRecordDefaults fills the handbook's current (new) record with the defaults a new record
// of the handbook gets, read from a scratch layer of the same description (its own handlers and
// standard controllers fill them), and gives a record without ID a temporary ID from the
// process-wide counter (NextTemporaryID: negative and unique within the process, never one a
// set's own new-record numbering gives).
//
// Threads: the host thread. Errors: what creating the scratch layer raises.

#include <vector>

#include "engine/layer/uLayerItf.h"

namespace mv::requests {

class TNCIDisableDatasetEvents {
 public:
  explicit TNCIDisableDatasetEvents(ILayer& handbook);
  ~TNCIDisableDatasetEvents();
  TNCIDisableDatasetEvents(const TNCIDisableDatasetEvents&) = delete;
  TNCIDisableDatasetEvents& operator=(const TNCIDisableDatasetEvents&) = delete;

  void TakeOver();
  void GiveBack();
  // The handbook's data must be editing a record.
  void ApplyNewRecordDefaults();

 private:
  struct SetHandlers {
    TStaticSet::SetHandler onNewRecord;
    TStaticSet::ActionHandler beforeAction;
    TStaticSet::ActionHandler afterAction;
    TStaticSet::SetHandler onCursorMove;
    TStaticSet::PumpedHandler onRecordPumped;
    TStaticSet::SetHandler onCalcFields;
  };
  struct FieldHandlers {
    TField::Handler onChange;
    TField::Handler onValidate;
    bool required = false;
  };

  TStaticSet& data_;
  ComPtr<ILayer> scratch_;
  SetHandlers parked_;
  std::vector<FieldHandlers> fields_;  // by field index of the handbook's data
  bool takenOver_ = false;
};

}  // namespace mv::requests
