#pragma once
// Restriction events: the request handed to them ("ОписаниеОграничений") and the delegate that
// joins the record conditions of every listener into one.

#include <cstdint>

#include "platform/orvanta/uControllerDelegate.h"
#include "platform/orvanta/uDocConditionsItf.h"

namespace mv {

inline constexpr const char* kConditionConstructorName = "DocumentConditions.ConditionConstructor";

struct IConditionEvent : virtual IUnknown {
  MV_INTERFACE("{83222011-0878-4FFC-8874-6E48DBDCBEBE}", IUnknown);
  // The asking object's context (its variables).
  virtual ComPtr<IUnknown> GetContext() = 0;
  // The object whose restriction is asked for.
  virtual ComPtr<IUnknown> GetSender() = 0;
  // The creator's flag: for a layer, whether the condition goes into its query.
  virtual uint8_t GetFlag() = 0;
};

class TConditionEvent : public ComImplements<ComObjectRoot, IConditionEvent> {
 public:
  TConditionEvent(ComPtr<IUnknown> sender, ComPtr<IUnknown> context, uint8_t flag)
      : context_(std::move(context)), sender_(std::move(sender)), flag_(flag) {}
  ComPtr<IUnknown> GetContext() override { return context_; }
  ComPtr<IUnknown> GetSender() override { return sender_; }
  uint8_t GetFlag() override { return flag_; }

 private:
  ComPtr<IUnknown> context_;
  ComPtr<IUnknown> sender_;
  uint8_t flag_;
};

// Listeners that take part in condition delegates through their own operation.
struct IConditionListener : virtual IUnknown {
  MV_INTERFACE("{97B3B476-2A2B-4E51-BD8D-EE33558F9AD4}", IUnknown);
  // Empty for no restriction.
  virtual ComPtr<IDocCondition> GetCondition(IConditionEvent* event) = 0;
};

// Runs every listener on its own copy of the event's parameters, without "Результат" (listeners
// never see each other's answers, nor take what the event held for an answer), joins the non-empty "Результат" conditions in listener order with
// operation 14 (both hold) through the condition constructor, and puts the join into the event's
// "Результат"; when nobody answers, "Результат" keeps what it had. A disabled delegate does
// nothing, not even look for the constructor.
class TConditionDelegate : public ComImplements<TControllerDelegate> {
 public:
  using ComImplements::ComImplements;
  void Perform(IParamValues* params) override;
};

}  // namespace mv
