#pragma once
// Joined layers: layers that a header layer saves or cancels together with itself, kept in the
// header's context under "JoinedLayers" as a variables collection (an interface value) that maps
// an alias to its layer. Forms that edit one document through several independent layers join
// them to the document's header. Singletons without state.
//
// "Платформа.Слои.ДобавитьСлойВОбъединенные" (TAddLayerToJoinedController): "Заголовок" (the
//   header) required; with "СоздатьСлой" (Boolean, default false) "АлиасСлоя" is required and a
//   layer of that alias is created through the object factory when the alias is not joined yet
//   ("СозданСлой" := true); without it "Слой" is required and joined under "АлиасСлоя" when given
//   and not empty, else under its own alias. An alias joined already keeps its layer. "Слой" :=
//   the layer joined under the alias. A "JoinedLayers" value that is no collection is replaced by
//   a new one.
// "Платформа.Слои.УдалитьСлойИзОбъединенных" (TRemoveLayerFromJoinedController): "Заголовок" and
//   "АлиасСлоя"; forgets the alias; nothing when it is not joined.
// "Платформа.Слои.СохранениеОбъединенныхСлоев" (TCommitJoinedLayersController): "Слой" (the header)
//   required, "Операция" (default 0) and "Принудительно" (default false). A header with pending
//   changes (its own or its details') leaves its joined layers alone unless "Принудительно"; one
//   without them always goes on and fires "ПослеОтменыИзменений" on itself afterwards. Each joined
//   layer, in order, is saved on its own (0), has its changes cancelled (1) or accepted into its
//   data without writing (2); any other operation does nothing.
//
// Threads: the host thread. Errors: CheckRequiredParams's; the object factory's when the layer
// cannot be created; what a joined layer's save raises (the layers after it are not processed).

#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

// The header's joined layers; empty when "JoinedLayers" holds no collection and `create` is
// false, else a new collection stored there.
ComPtr<IVariables> JoinedLayersOf(ILayer& header, bool create);

class TAddLayerToJoinedController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TRemoveLayerFromJoinedController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCommitJoinedLayersController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
