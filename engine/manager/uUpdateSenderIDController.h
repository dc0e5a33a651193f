#pragma once
// TUpdateSenderIDController, connected to "ДоСохраненияИзменений" of every prototype in the
// budget system type: before a layer without a header saves, every row marked as sent
// ("SenderID_forCheck" not Null) that changed — itself, or one of its details of aggregation
// type 2 — loses the mark (Null), so that it is sent again. The walk runs with the action,
// field-change and calculated-field events of the data off; the filter, the cursor and the events
// are restored, also when the walk fails. A layer without the field, or closed or empty data, is
// left alone. Raises the framework's missing-parameter error without "Слой".
// Threads: the saving layer's thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kSenderIDCheckField = "SenderID_forCheck";

class TUpdateSenderIDController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
