#pragma once
// The controllers the task documents form and the flat layer view connect to the layer they
// show. Each reads the layer from the event's "Слой" (ILayer) and writes into its data's current
// record, fields the layer does not have passed over:
//
//   TLayerNewRecordController    ("НоваяЗапись" of a task's layer): TaskRef = the task's ID;
//                                FacialAccCls = the task's when the record has none; LayerVersion,
//                                OwnerUser and ExecuterUser = the task's as integers (0 for none).
//   TLayerValidateController     ("ПроверкаЗначенияВПоле", "Поле" the field's handle): a value of
//                                FacialAccCls (none counts 0) must lie in the subtree of the task's
//                                personal account under the classifier's mask, else "Указанный
//                                лицевой счет не соответствует лицевому счету в заголовке задачи.";
//                                a task without an account, and other fields, pass.
//   TLayersLinearNewRecordController ("НоваяЗапись" of the flat view's layer): OwnerUser and
//                                ExecuterUser = the current user's ID.
//
// A task's controllers read the task's row through a TTaskLink that the form clears when it
// closes: a layer that outlives its form leaves its records alone. GUI thread.

#include <memory>
#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv::tasks {

// The task's caption row as the form shows it; null once the form is gone.
using TTaskLink = std::shared_ptr<TStaticSet*>;

inline constexpr const char* kPersonalAccountMismatch =
    "Указанный лицевой счет не соответствует лицевому счету в заголовке задачи.";

class TLayerTaskController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TLayerTaskController(TTaskLink task) : task_(std::move(task)) {}

 protected:
  // The task's row; nil when the form is gone or shows no task.
  TStaticSet* Task() const;
  // The task's value of `field`; Null when the task or the field is missing.
  Variant TaskValue(const std::string& field) const;

 private:
  TTaskLink task_;
};

class TLayerNewRecordController : public TLayerTaskController {
 public:
  using TLayerTaskController::TLayerTaskController;
  void Execute(IParamValues* params) override;
};

class TLayerValidateController : public TLayerTaskController {
 public:
  // `accountMask`: the edit mask of the personal accounts' classifier ("" gives the account alone).
  TLayerValidateController(TTaskLink task, std::string accountMask)
      : TLayerTaskController(std::move(task)), accountMask_(std::move(accountMask)) {}
  void Execute(IParamValues* params) override;

 private:
  std::string accountMask_;
};

class TLayersLinearNewRecordController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TLayersLinearNewRecordController(ComPtr<IRightInfo> rights) : rights_(std::move(rights)) {}
  void Execute(IParamValues* params) override;

 private:
  ComPtr<IRightInfo> rights_;
};

}  // namespace mv::tasks
