#pragma once
// Accepting the user's edits of a basis in memory:
//
//   "…БазисСохранитьИзменения" (TBasisCommitUpdatesController), "Слой" (the basis): the basis's
//       pending changes are accepted as they are (nothing is written to the database; the
//       request's layers are saved elsewhere), so old values start again from here; then the
//       layer's "ПослеСохраненияИзменений" is fired without parameters.
//   "…ПринятьИзмененияБазиса" (TDoPostForBasis), "Базис" required: an edit, insertion or key
//       entry under way in the basis is posted.
//
// The names begin with "РеестрПоправок.ТаблицаБалансировкиПоправок.".
//
// Threads: the host thread. Errors: RequiredLayerParam's and CheckRequiredParams's; the post's
// own.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kBasisCommitUpdatesName = "РеестрПоправок.ТаблицаБалансировкиПоправок.БазисСохранитьИзменения";
inline constexpr const char* kDoPostForBasisName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ПринятьИзмененияБазиса";

class TBasisCommitUpdatesController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TDoPostForBasis : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
