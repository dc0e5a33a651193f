#pragma once
// The check of a value typed into an owner field of a layer handbook handler, and the action it
// leaves for the handler's next reading of the main value: a pending entity (the one handbook
// record the typed key found, copied into the owner record by HandbookAutoFill) or a pending
// clear (the key was emptied or no longer finds a record: the dependent fields are cleared).
//
// The handler keeps one THandbookValueCheck, asks it from CheckValueInHandbook and runs its
// pending action first thing when the main value is read after a change of a linked field.
// A later check replaces an action not yet run; a pending clear goes before a pending entity.
//
// Threads: the owner layer's thread. Errors: a refused value is answered with false and its
// message, never raised; what the handler and the owner dataset raise passes.

#include <string>

#include "engine/fields/uHandbookItf.h"
#include "engine/fields/uLayerHandbookHandlerItf.h"
#include "platform/orvanta/uEntityItf.h"

namespace mv {

// The system property that switches the validity-date check of typed values off ("да").
inline constexpr const char* kNoCloseDateCheckProperty = "Платформа.ОтключитьКонтрольПоДатеЗакрытия";

class THandbookValueCheck {
 public:
  explicit THandbookValueCheck(ILayerHandbookHandler& handler) : handler_(handler) {}

  // Whether the owner's value of `field` finds a handbook record that is in force; else false and
  // the message ("В справочнике "…" отсутствует указанное значение: …", with a "[Контекст] "
  // line listing the other key values when there are any; or a validity message). Fields that
  // no handbook field feeds, and any field while the handler is busy, pass.
  bool Check(TField& field, std::string& message);
  // Runs the pending action, if any, and forgets it.
  void RunPendingAction();

  bool HasPendingEntity() const { return pendingEntity_ != nullptr; }
  bool HasPendingClear() const { return pendingClear_; }

 private:
  bool CheckFound(IHandbookField& edited, IList& keys, ComPtr<IList> matches, std::string& message);
  ComPtr<IList> NarrowByOtherKeys(IHandbookField& edited, IList& matches, bool& narrowed);
  ComPtr<IList> NarrowToOwnerHeader(IList& matches);
  bool InForce(IHandbookField& edited, IEntity& entity, std::string& message);
  std::string MissingMessage(IHandbookField& edited, IList& keys);

  ILayerHandbookHandler& handler_;
  ComPtr<IEntity> pendingEntity_;
  bool pendingClear_ = false;
  ComPtr<IHandbookField> pendingClearField_;
};

}  // namespace mv
