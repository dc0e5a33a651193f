/*
 * Presents found links either as rows written into a layer or in a modal form. Both controllers
 * check their parameters, take the list through RequiredList and walk it with ForEachLink. The
 * modal one works through other controllers and passes data in parameter objects: the view comes
 * back in the object that carried the creation inputs, goes on to the showing controller, and the
 * modal result ends up in the caller's own parameters.
 */
#include "controllers/uDocumentLinksControllers.h"

#include "controllers/uControllerParams.h"
#include "controllers/uDocLinkInfo.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

// Never returns null: a value that yields no IList raises an error naming the parameter.
ComPtr<IList> RequiredList(const std::string& sender, IParamValues& params, const char* name) {
  ComPtr<IList> list = QueryAs<IList>(params.Get_Value(name).IfUnknown());
  if (!list) throw EIllegalArgumentException(sender, sender + ".Perform: в " + name + " требуется список", "Perform");
  return list;
}

// Items that are no IDocLinkInfo are skipped. The visitor also gets the item itself, so that it
// can put the same object into another list.
template <class Visit>
void ForEachLink(IList& links, Visit visit) {
  for (int32_t i = 0; i < links.Size(); ++i)
    if (auto link = QueryAs<IDocLinkInfo>(links.Get(i).Get())) visit(*link, links.Get(i));
}

// Finalises the view however the modal form ends.
class TFinalizeOnExit {
 public:
  // Holds its own reference, so the view lives at least until it has been finalised.
  explicit TFinalizeOnExit(ComPtr<IUnknown> view) : view_(std::move(view)) {}
  ~TFinalizeOnExit() {
    // An exception leaving a destructor would terminate the program, so a failed finalising is
    // swallowed.
    try {
      auto params = MakeCom<TParamValues>();
      params->Set_Value("Объект", Variant(view_));
      CreateController("Платформа.ФинализироватьОбъект")->Execute(params.Get());
    } catch (...) {
    }
  }
  TFinalizeOnExit(const TFinalizeOnExit&) = delete;
  TFinalizeOnExit& operator=(const TFinalizeOnExit&) = delete;

 private:
  ComPtr<IUnknown> view_;
};

}  // namespace

void TFillLinksInLayer::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Линки", "Слой"});
  ComPtr<IList> links = RequiredList(ClassName(), *params, "Линки");
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params);
  layer->OpenEmpty();
  TStaticSet& data = *layer->GetData();
  ForEachLink(*links, [&](IDocLinkInfo& link, const ComPtr<IUnknown>&) {
    // A missing field throws before Post, so the record being filled stays unposted while the
    // earlier ones remain.
    data.Append();
    data.FieldByName("ВидДокумента").SetAsString(link.Get_DocumentKind());
    data.FieldByName("ПутьКДокументу").SetAsString(link.Get_DocumentPath());
    data.FieldByName("ВидСвязи").SetAsString(link.Get_LinkKind());
    data.FieldByName("КодВидСвязи").SetAsInteger(link.Get_LinkKindCode());
    data.FieldByName("Версия").SetAsInteger(link.Get_Version());
    data.Post();
  });
}

void TShowLinksModalController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИмяИнтерфейса", "ИмяФормы", "Линки"});
  ComPtr<IList> links = RequiredList(ClassName(), *params, "Линки");
  // An absent parameter means that rejected links are shown. Filtering fills a new list, which
  // leaves the caller's list as it was.
  if (params->HasValue("ПоказатьОтклоненные") && !params->Get_AsBoolean("ПоказатьОтклоненные")) {
    auto shown = MakeCom<TArrayList>();
    ForEachLink(*links, [&](IDocLinkInfo& link, const ComPtr<IUnknown>& item) {
      if (!link.Get_Rejected()) shown->Add(item);
    });
    links = ComPtr<IList>(shown);
  }
  // Tested after the filtering, so a list of rejected links alone also ends here when they are
  // hidden.
  if (links->IsEmpty()) return;

  auto interfaceParams = MakeCom<TParamValues>();
  interfaceParams->Set_Value("Линки", Variant(ComPtr<IUnknown>(links)));
  auto create = MakeCom<TParamValues>();
  create->Set_AsString("ИмяИнтерфейса", params->Get_AsString("ИмяИнтерфейса"));
  create->Set_Value("Параметры", Variant(ComPtr<IUnknown>(static_cast<IParamValues*>(interfaceParams.Get()))));
  CreateController("Платформа.Интерфейсы.СоздатьИнтерфейсПоИмени")->Execute(create.Get());
  ComPtr<IUnknown> view = create->Get_Value("Представление").AsUnknown();
  // Created as soon as the view is known, so the view is finalised even if showing it throws; on
  // success this happens after "Результат" has been written.
  TFinalizeOnExit finalize(view);

  auto show = MakeCom<TParamValues>();
  show->Set_AsString("ЗаголовокФормы", "Ссылки на документ");
  show->Set_AsString("ИмяФормы", params->Get_AsString("ИмяФормы"));
  show->Set_Value("ОбъектПредставления", Variant(view));
  show->Set_AsString("СписокАспектов", "Платформа.Интерфейсы.МодальнаяФорма.Аспекты.ФинализироватьСвязьПриЗакрытии");
  CreateController("Платформа.Интерфейсы.МодальнаяФорма.ПоказатьПредставление")->Execute(show.Get());
  params->Set_AsInteger("Результат", show->Get_AsInteger("МодальныйРезультат"));
}

}  // namespace mv
