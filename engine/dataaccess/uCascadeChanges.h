#pragma once
// The changes cache of cascades (its store: uCascadeState.h). The rows a write or clear cascade
// opens in a referring layer are gathered, as they were before the cascade changed them, in one
// more instance of that layer per alias, so that a later check of a link over several fields
// (uReferenceCheck.h) also finds the references those rows held. Only a layer with a reference
// field whose formula starts with "@" gathers rows; any other alias is noted as gathering none.
//
// Threads: the committing thread. Errors: those of creating the gathering layer and of merging.

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TRunCheckConstraintQuery;

// Adds the rows of `layer` that its alias's gathering layer lacks (by "ID"); the first call for
// an alias decides whether it gathers at all.
void RegisterCascadeChanges(ILayer& layer);

// Connected to "СозданиеДетализацииКаскад" of a layer a cascade opens. With "Детализация" (a
// detail not on CalcData): or-s the propagation mask its check remembered into FieldFlags of
// every field of the detail, connects itself to the detail's "ПослеОткрытияДанныхСлоя" and, when
// the top header of "Слой" is "ПланированиеБА.ГРБСБА.БюджетныеАссигнованияГРБС", connects
// TAddAllModificationsParam to the detail's "ДобавлениеПараметровВКонтектСлоя". Without it (the
// detail opened): registers the rows of "Слой" in the changes cache when it has any.
class TRunCheckConstraintWriteChangesInCache : public ComImplements<TBaseObject, IController> {
 public:
  explicit TRunCheckConstraintWriteChangesInCache(ComPtr<TRunCheckConstraintQuery> check);
  ~TRunCheckConstraintWriteChangesInCache() override;
  void Execute(IParamValues* params) override;

 private:
  void PrepareDetail(ILayer& header, ILayer& detail);
  ComPtr<TRunCheckConstraintQuery> check_;
};

// Requires "Слой"; sets its context variable "$Modification.ВыбратьПоправкиСОсновнымиДанными"
// to 1, so that the layer reads its amendments together with its main data.
class TAddAllModificationsParam : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
