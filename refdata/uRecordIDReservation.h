#pragma once
// TRecordIDReservation: the IDs of the records a pass is about to append to a layer, drawn from
// the layer's generator in one step rather than one database call per record; what the pass
// leaves untaken is given up when it ends (gaps, as after a rollback), so later records of the
// layer draw their own again.
//
// Threads: the host thread. Errors: the reservation raises what the layer's customizer raises
// when it draws; giving up raises nothing.

#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerItf.h"

namespace mv::requests {

class TRecordIDReservation {
 public:
  // Reserves `count` IDs (at most as many as the pass may append; nothing for fewer than two).
  TRecordIDReservation(ILayer& layer, int count);
  ~TRecordIDReservation();
  TRecordIDReservation(const TRecordIDReservation&) = delete;
  TRecordIDReservation& operator=(const TRecordIDReservation&) = delete;

 private:
  ComPtr<ILayerCustomizer> customizer_;
};

}  // namespace mv::requests
