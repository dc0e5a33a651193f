#pragma once
// The behaviour of a fixed-line layer (a multi-line form): it shows the lines its formulas insert
// from a source before any of them is stored; the user fills them in but may neither add nor
// remove lines. The layers manager connects one instance of each controller to every prototype
// it recognises as a fixed-line layer (ConnectFixedLineControllers); none is reached by name.
//
//   "ПослеПринятияИзменений"  TLayerFixedLineLayerAfterPostController: a posted change of a line
//                             never stored (its "ID" null or not above 0) of a layer that is not
//                             calculated makes the line an inserted record with a new "G_Shared"
//                             ID, moves the details opened for it to that ID and fires
//                             "НоваяЗапись" with "Слой". Raises
//                             "TLayerFixedLineLayerAfterPostController.Perform: в Layer.Data
//                             требуется TStaticSet" for a layer without data.
//   "НоваяЗапись"             TInitLayerRecordController (uInitLayerRecordController.h).
//   "МожноВставить"           TLayerFixedLineCanInsertController: "ВставкаРазрешена" := false.
//   "МожноУдалить"            TLayerFixedLineCanDeleteController: "УдалениеРазрешено" := whether
//                             the current line is no bare fixed line: its "ID" is above 0 (a bare
//                             line has none, or the calculation's temporary negative one).
// Each takes the layer in "Слой" (required). Threads: the layer's.

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TLayerFixedLineLayerAfterPostController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TLayerFixedLineCanInsertController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TLayerFixedLineCanDeleteController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Connects a new instance of each of the four controllers to the prototype's events above.
void ConnectFixedLineControllers(ILayer& prototype);

}  // namespace mv
