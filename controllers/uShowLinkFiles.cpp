/*
 * Opens the registered file view on a document after up to two checks. The first decides whether
 * the document may be opened at all and whether only viewing is allowed; the second, skipped for
 * viewing only, supplies the attach, detach and reject flags. Each check gets its own parameter
 * set, so its results do not end up in the caller's params.
 */
#include "controllers/uShowLinkFiles.h"

#include "controllers/uAttachedFilesRights.h"
#include "controllers/uControllerParams.h"
#include "controllers/uLinkFileViewItf.h"
#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/com/uHResult.h"

namespace mv {

namespace {

// Automation's VARIANT_BOOL writes true as -1, with all sixteen bits set, not as 1.
int16_t AutomationBool(bool value) { return value ? -1 : 0; }

// The registered view, bound to the host.
ComPtr<ILinkFileView> CreateBoundView() {
  auto view = CreateObjectAs<ILinkFileView>(kLinkFileViewName);
  auto host = QueryAs<ILinkFileViewHost>(view.Get());
  // A registered view without ILinkFileViewHost is refused like a missing one, because it could
  // not be given the project server.
  if (!view || !host) throw EClassNotSupported(kLinkFileViewName);
  CheckHResult(host->SetProjectServer(GetProjectServer().Get()));
  return view;
}

}  // namespace

void TShowLinkFiles::Execute(IParamValues* params) {
  ComPtr<ILayer> document = RequiredLayerParam(ClassName(), params, "Документ");
  auto possibility = MakeCom<TParamValues>();
  possibility->Set_Value("Документ", Variant(document));
  MakeCom<TCheckPossibilityFileAttachForDocument>()->Execute(possibility.Get());
  // The check reports a refusal as a nonzero flag with a text; it becomes an exception here,
  // before the record's fields are read.
  if (possibility->Get_AsInteger("ЕстьОшибка") != 0)
    throw EBaseException(ClassName(), "TShowLinkFiles.Perform: " + possibility->Get_AsString("ТекстОшибки"), "Perform");

  TStaticSet& data = *document->GetData();
  const auto documentID = static_cast<int32_t>(data.FieldByName("ID").AsInteger());
  const auto facialAccCls = static_cast<int32_t>(data.FieldByName("FacialAccCls").AsInteger());
  ComPtr<ILinkFileView> view = CreateBoundView();

  // These stay false when the block below is skipped, which opens the view without any of the
  // three rights.
  bool attach = false, detach = false, reject = false;
  if (possibility->Get_AsInteger("ТолькоПросмотрФайлов") == 0) {
    auto rights = MakeCom<TParamValues>();
    rights->Set_Value("Слой", Variant(document));
    if (params->HasValue("СхемаСостояний")) rights->Set_Value("СхемаСостояний", params->Get_Value("СхемаСостояний"));
    MakeCom<TCheckRigthFileAttach>()->Execute(rights.Get());
    attach = rights->Get_AsBoolean("МожноПрикреплять");
    detach = rights->Get_AsBoolean("МожноОткреплять");
    reject = rights->Get_AsBoolean("МожноОтклонять");
  }
  view->Open(kAttachedFilesParentClass, documentID, facialAccCls, AutomationBool(attach), AutomationBool(detach),
             AutomationBool(reject), 0);
}

}  // namespace mv
