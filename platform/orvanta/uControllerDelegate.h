#pragma once
// Delegates: the listeners of one event and how their answers come back.
//
// Every delegate runs its listeners synchronously, in order, with the caller's own parameter
// collection, so what a listener writes there is read by the caller and by later listeners.
// Listeners are kept as an immutable snapshot: a handler that connects or disconnects
// controllers of the same event changes the next firing, not the one running. Exceptions of
// listeners pass through unchanged.
//
//   TControllerDelegate        logs each listener call at trace level (with the parameters when
//                              the log shows them), unless the call carries
//                              "$Платформа.DisableLog" = true; the number is kept for
//                              subclasses that use it as their log threshold.
//   TDirectControllerDelegate  calls the listeners and nothing else.
//   TBoolResultControllerDelegate
//                              a yes/no question: the listeners' answers under the result name
//                              are joined by conjunction. Each listener starts without an answer
//                              in the collection (it cannot mistake an earlier listener's answer
//                              for its own); a listener that writes nothing abstains. The first
//                              refusal ends the round. When nobody answers, the collection keeps
//                              what the caller put there before firing (its default). When a
//                              listener raises, the result is put back as it was before firing.
//   TBoolResultAllErrorsControllerDelegate
//                              the same question, but every listener is asked, even after a
//                              refusal or a failure; a failing listener counts as a refusal.
//                              After the round the joined answer is written; then, with an
//                              errors name, the failures' messages go there (one per line)
//                              and nothing is raised; without one, a single failure is raised
//                              again unchanged and several become one EBaseException with
//                              every message, one per line.
//   TMergeListsControllerDelegate
//                              gathers lists: each listener starts without a list under the
//                              list name and may leave one there; after the round the list name
//                              holds one new list with the items of the caller's own list (when
//                              it put one there before firing) and then of every listener's
//                              list, in listener order. When a listener raises, the caller's
//                              list is put back as it was.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TControllerDelegate : public ComImplements<TBaseObject, IControllerDelegate> {
 public:
  TControllerDelegate(std::string eventName, int32_t number);

  void Execute(IParamValues* params) override { Perform(params); }
  void Perform(IParamValues* params) override;
  void AddListener(ComPtr<IController> listener, int32_t priority) override;
  bool RemoveListener(IController* listener) override;
  std::vector<DelegateListener> Listeners() override { return *listeners_; }
  int32_t ListenerCount() override { return static_cast<int32_t>(listeners_->size()); }
  std::string Get_EventName() override { return eventName_; }
  bool Get_Disabled() override { return disabled_; }
  void Set_Disabled(bool disabled) override { disabled_ = disabled; }
  int32_t Number() const { return number_; }
  // Takes the listeners of `source` as they stand, in their order, replacing its own. The list is
  // shared until either delegate changes its listeners, so taking it copies nothing.
  void ShareListenersOf(const TControllerDelegate& source) { listeners_ = source.listeners_; }

 protected:
  using ListenerList = std::vector<DelegateListener>;
  std::shared_ptr<const ListenerList> Snapshot() const { return listeners_; }

 private:
  std::string eventName_;
  int32_t number_;
  bool disabled_ = false;
  std::shared_ptr<const ListenerList> listeners_;
};

class TDirectControllerDelegate : public ComImplements<TControllerDelegate> {
 public:
  using ComImplements::ComImplements;
  void Perform(IParamValues* params) override;
};

class TBoolResultControllerDelegate : public ComImplements<TControllerDelegate> {
 public:
  TBoolResultControllerDelegate(std::string eventName, std::string resultName, int32_t number);
  void Perform(IParamValues* params) override;
  const std::string& ResultName() const { return resultName_; }

 protected:
  // The collection's result as it was before the round, to put back when nobody answered.
  struct PriorResult {
    bool present = false;
    Variant value;
  };
  PriorResult TakePriorResult(IParamValues* params) const;
  void RestoreResult(IParamValues* params, const PriorResult& prior) const;
  // Runs one listener on a collection cleared of the result; its answer, or none when it abstained.
  std::optional<bool> Ask(const DelegateListener& listener, IParamValues* params) const;
  // Writes the joined answer, or puts the prior result back when there is none.
  void Publish(IParamValues* params, std::optional<bool> answer, const PriorResult& prior) const;

 private:
  std::string resultName_;
};

class TBoolResultAllErrorsControllerDelegate : public ComImplements<TBoolResultControllerDelegate> {
 public:
  TBoolResultAllErrorsControllerDelegate(std::string eventName, std::string resultName, std::string errorsName,
                                         int32_t number);
  void Perform(IParamValues* params) override;

 private:
  std::string errorsName_;
};

class TMergeListsControllerDelegate : public ComImplements<TControllerDelegate> {
 public:
  TMergeListsControllerDelegate(std::string eventName, std::string listName, int32_t number);
  void Perform(IParamValues* params) override;
  const std::string& ListName() const { return listName_; }

 private:
  std::string listName_;
};

}  // namespace mv
