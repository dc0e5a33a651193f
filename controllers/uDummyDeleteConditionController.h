#pragma once
// TDummyDeleteConditionController: a document layer that deletes by marking its rows
// (ILayer::GetDeleteMode) reads only the rows not marked: "IsDeleted <> 1". Other layers and
// "CalcData" get no restriction. Raises
// "TDummyDeleteConditionController.GetCondition: не задан вызывающий объект (Sender)" for a
// request without a sender.

#include "controllers/uConditionController.h"

namespace mv {

class TDummyDeleteConditionController : public ComImplements<TConditionController> {
 public:
  ComPtr<IDocCondition> GetCondition(IConditionEvent* event) override;
};

}  // namespace mv
