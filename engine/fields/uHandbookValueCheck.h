#pragma once
// The check of a value typed into an owner field of a layer handbook handler. It leaves the
// handler's pending action for its next reading of the main value: a pending entity (the one
// handbook record the typed key found, copied into the owner record by HandbookAutoFill) or a
// pending clear (the key was emptied, or no longer finds a record among several: the dependent
// fields are cleared).
//
// Threads: the owner layer's thread. Errors: a refused value is answered with false and its
// message, never raised; what the handler and the owner dataset raise passes.

#include <string>

#include "engine/fields/uHandbookItf.h"

namespace mv {

// The system property that switches the validity-date check of typed values off ("да").
inline constexpr const char* kNoCloseDateCheckProperty = "Платформа.ОтключитьКонтрольПоДатеЗакрытия";

// Whether the owner's value of `field` finds a handbook record that is in force; else false and
// the message ("В справочнике "…" отсутствует указанное значение: …", with a "[Контекст] " line
// listing the other key values when there are any; or a validity message). Fields that no
// handbook field feeds, and any field while the handler is busy, pass.
bool CheckValueInHandbook(ILayerHandbookLookup& handler, TField& field, std::string& message);

}  // namespace mv
