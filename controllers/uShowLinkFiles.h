#pragma once
// "Платформа.ПрикрепленныеФайлы.ПрикрепитьФайлы" (TShowLinkFiles): opens the outside file-link
// view (uLinkFileViewItf.h) on the current document of a layer.
//
// Parameters: "Документ" (ILayer, required, positioned on the document); "СхемаСостояний"
// (optional, the document's workflow scheme, handed to TCheckRigthFileAttach).
// The document must be saved and selected (TCheckPossibilityFileAttachForDocument), else
// EBaseException "TShowLinkFiles.Perform: " + the reason, and nothing is opened. The view is bound
// to the project server first, then opened on document class 439900, the record's "ID" and
// "FacialAccCls" with the user's three file rights; an accepted or rejected document opens
// with all three false without asking the rights service. Writes no result.
//
// Threads: the host thread. Errors: the refusals above; EClassNotSupported kLinkFileViewName
// when no view is registered (the rights are then not asked); the dataset's field-not-found
// error for a layer without "ID" or "FacialAccCls"; the checks' errors.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TShowLinkFiles : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
