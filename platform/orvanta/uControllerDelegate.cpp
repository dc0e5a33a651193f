/*
 * Runs the listeners of one event and combines what they leave in the shared parameter collection.
 * Each Perform first checks the disabled flag, then takes a snapshot of the list and walks that.
 * The changing methods build a new list and swap the pointer, so a running round keeps the list it
 * began with. The yes/no and list-merging variants set aside the caller's entry, clear it before
 * each listener so that an answer can be attributed, and finally write the combined answer or put
 * the entry back.
 */
#include "platform/orvanta/uControllerDelegate.h"

#include <algorithm>
#include <exception>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
constexpr std::string_view kDisableLog = "$Платформа.DisableLog";

std::string ListenerName(IController* listener) {
  std::string name = listener->GetInternalObjectName();
  return name.empty() ? listener->GetClass() : name;
}

}  // namespace

// Starts with an empty list, not a null pointer, because the other methods dereference listeners_
// without a check.
TControllerDelegate::TControllerDelegate(std::string eventName, int32_t number)
    : eventName_(std::move(eventName)), number_(number), listeners_(std::make_shared<const ListenerList>()) {}

void TControllerDelegate::Perform(IParamValues* params) {
  // Tested once, before the round: a listener that disables the delegate while it runs does not
  // stop the listeners after it.
  if (disabled_) return;
  const auto listeners = Snapshot();
  // Decided once per firing, so a listener that writes the flag into the collection does not
  // change logging for this round.
  const bool logging = Log::Enabled(LogLevel::Trace) && !(params && params->Get_AsBoolean(kDisableLog));
  for (const auto& listener : *listeners) {
    if (logging) {
      Log::Format(LogLevel::Trace, "Контроллеры", "Событие {}: вызов {}{}", eventName_,
                  ListenerName(listener.controller.Get()), Log::ShowParams() && params ? " " + params->ToString() : "");
    }
    listener.controller->Execute(params);
  }
}

void TControllerDelegate::AddListener(ComPtr<IController> listener, int32_t priority) {
  if (!listener) throw EIllegalArgumentException(ClassName(), "Не задан контроллер", "AddListener");
  // Works on a copy, since the current list may be in use by a running Perform or shared with
  // another delegate. The member is replaced last, so an exception before that leaves the old list
  // in force.
  auto next = std::make_shared<ListenerList>(*listeners_);
  // Finds the first strictly lower priority, which keeps equal ones in connection order: adding 3
  // to 5, 3, 1 inserts before the 1 and gives 5, 3, 3, 1.
  auto before = std::find_if(next->begin(), next->end(), [&](const auto& l) { return l.priority < priority; });
  next->insert(before, DelegateListener{std::move(listener), priority});
  listeners_ = std::move(next);
}

bool TControllerDelegate::RemoveListener(IController* listener) {
  auto found = std::find_if(listeners_->begin(), listeners_->end(),
                            [&](const auto& l) { return SameObject(l.controller.Get(), listener); });
  if (found == listeners_->end()) return false;
  auto next = std::make_shared<ListenerList>(*listeners_);
  // The iterator found belongs to the old list, so its offset is carried over to the copy.
  next->erase(next->begin() + (found - listeners_->begin()));
  listeners_ = std::move(next);
  return true;
}

void TDirectControllerDelegate::Perform(IParamValues* params) {
  if (Get_Disabled()) return;
  const auto listeners = Snapshot();
  for (const auto& listener : *listeners) listener.controller->Execute(params);
}

TBoolResultControllerDelegate::TBoolResultControllerDelegate(std::string eventName, std::string resultName,
                                                             int32_t number)
    : ComImplements(std::move(eventName), number), resultName_(std::move(resultName)) {}

TBoolResultControllerDelegate::PriorResult TBoolResultControllerDelegate::TakePriorResult(IParamValues* params) const {
  PriorResult prior;
  // Presence is recorded apart from the value, so that restoring can remove a name that was absent
  // instead of leaving an entry behind.
  prior.present = params->HasValue(resultName_);
  if (prior.present) prior.value = params->Get_Value(resultName_);
  return prior;
}

void TBoolResultControllerDelegate::RestoreResult(IParamValues* params, const PriorResult& prior) const {
  if (prior.present)
    params->Set_Value(resultName_, prior.value);
  else
    params->RemoveValue(resultName_);
}

std::optional<bool> TBoolResultControllerDelegate::Ask(const DelegateListener& listener, IParamValues* params) const {
  params->RemoveValue(resultName_);
  listener.controller->Execute(params);
  // An abstention must stay distinct from a refusal: an empty optional leaves the joined answer
  // alone, while false decides it.
  if (!params->HasValue(resultName_)) return std::nullopt;
  return params->Get_AsBoolean(resultName_);
}

void TBoolResultControllerDelegate::Publish(IParamValues* params, std::optional<bool> answer,
                                            const PriorResult& prior) const {
  if (answer)
    params->Set_AsBoolean(resultName_, *answer);
  else
    RestoreResult(params, prior);
}

void TBoolResultControllerDelegate::Perform(IParamValues* params) {
  if (Get_Disabled()) return;
  const auto listeners = Snapshot();
  const PriorResult prior = TakePriorResult(params);
  std::optional<bool> answer;
  try {
    for (const auto& listener : *listeners) {
      // True is the neutral start of the conjunction: replies none, true, false take answer from
      // empty to empty, then true, then false.
      if (const auto reply = Ask(listener, params)) answer = answer.value_or(true) && *reply;
      // An empty optional does not equal false, so the round goes on while everyone has abstained.
      if (answer == false) break;
    }
  } catch (...) {
    // Ask has already removed the caller's value by now, so it has to be put back before the
    // exception leaves.
    RestoreResult(params, prior);
    throw;
  }
  Publish(params, answer, prior);
}

TBoolResultAllErrorsControllerDelegate::TBoolResultAllErrorsControllerDelegate(std::string eventName,
                                                                               std::string resultName,
                                                                               std::string errorsName, int32_t number)
    : ComImplements(std::move(eventName), std::move(resultName), number), errorsName_(std::move(errorsName)) {}

void TBoolResultAllErrorsControllerDelegate::Perform(IParamValues* params) {
  if (Get_Disabled()) return;
  const auto listeners = Snapshot();
  const PriorResult prior = TakePriorResult(params);
  std::optional<bool> answer;
  std::vector<std::exception_ptr> failures;
  for (const auto& listener : *listeners) {
    std::optional<bool> reply;
    // The try encloses a single listener, so its failure is stored and the loop moves on to the
    // next.
    try {
      reply = Ask(listener, params);
    } catch (...) {
      failures.push_back(std::current_exception());
      reply = false;
    }
    if (reply) answer = answer.value_or(true) && *reply;
  }
  // Published before anything is raised, so a caller that catches the exception still finds the
  // answer, which is false whenever a failure was stored.
  Publish(params, answer, prior);
  if (failures.empty()) return;

  std::string messages;
  for (const auto& failure : failures) messages += (messages.empty() ? "" : "\r\n") + ExceptionMessage(failure);
  if (!errorsName_.empty()) {
    params->Set_AsString(errorsName_, messages);
    return;
  }
  // Rethrowing the stored pointer keeps the exception's original type, which the combined
  // exception below cannot do for several.
  if (failures.size() == 1) std::rethrow_exception(failures.front());
  throw EBaseException(ClassName(), messages, "Perform");
}

TMergeListsControllerDelegate::TMergeListsControllerDelegate(std::string eventName, std::string listName,
                                                             int32_t number)
    : ComImplements(std::move(eventName), number), listName_(std::move(listName)) {}

void TMergeListsControllerDelegate::Perform(IParamValues* params) {
  if (Get_Disabled()) return;
  const auto listeners = Snapshot();
  const ComPtr<IUnknown> prior = params->HasValue(listName_) ? params->Get_AsItf(listName_) : ComPtr<IUnknown>();
  // Gathers into a fresh list, so the caller's own list is never altered and can be restored
  // intact.
  auto merged = MakeCom<TArrayList>();
  if (auto own = prior.As<IList>()) merged->AddAll(own.Get());
  try {
    for (const auto& listener : *listeners) {
      // Without this, a listener that writes nothing would leave the previous list in place and
      // its items would be added twice.
      params->RemoveValue(listName_);
      listener.controller->Execute(params);
      if (auto answered = params->Get_AsItf(listName_).As<IList>()) merged->AddAll(answered.Get());
    }
  } catch (...) {
    if (prior)
      params->Set_AsItf(listName_, prior);
    else
      params->RemoveValue(listName_);
    throw;
  }
  // Written even when nothing was gathered: with no listeners and no list from the caller, the
  // name ends up holding an empty list.
  params->Set_AsItf(listName_, merged);
}

}  // namespace mv
