// The request views' controllers reached by name: the view choice, the request set of the
// administrator's selection, and the version passed down to a detail.

#include <gmock/gmock.h>

#include "engine/components/uAssignParamsDelegate.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "refdata/tests/uRequestsTestSupport.h"

using namespace mv;
using namespace mv::requests;

namespace {

class RequestViews : public mv::testing::RequestsDatabase {
 protected:
  // The controllers write their answers into the same object that brought their input, so the
  // parameters are returned for the test to read.
  ComPtr<IParamValues> Run(const char* name, const std::vector<std::pair<const char*, Variant>>& values) {
    auto params = MakeCom<TParamValues>();
    for (const auto& [param, value] : values) params->Set_Value(param, value);
    CreateController(name)->Execute(params.Get());
    return params;
  }
  // Each document is an entity with nothing but an ID. The IDs are variants so that a test can
  // also pass one that is no number.
  static ComPtr<IList> Documents(const std::vector<Variant>& ids) {
    auto list = MakeCom<TArrayList>();
    for (const Variant& id : ids) {
      auto document = MakeCom<TAbstractEntity>();
      document->Set_AttributeValue("ID", id);
      list->Add(ComPtr<IUnknown>(static_cast<IEntity*>(document.Get())));
    }
    return list;
  }
  ComPtr<IParamValues> Build(const std::vector<Variant>& ids) {
    return Run("НСИ.Заявки.Администратор.ОпределитьВыделенныеЗаявки", {{"СписокДокументов", Variant(Documents(ids))}});
  }
  // Turns a refusal into its text, so that a test can look for part of the message. When nothing
  // is thrown, the returned words match no expected message and the check fails readably.
  // Exceptions of other types pass through.
  static std::string Refusal(const std::function<void()>& run) {
    try {
      run();
    } catch (const EBaseException& e) {
      return e.what();
    }
    return "(no refusal)";
  }
};

// The layer decides the view, and the controller decides the link. The ordinary and the
// administrator's controller give the same view for the same layer and differ only in the link
// name.
TEST_F(RequestViews, ViewChoiceFollowsTheDetailFields) {
  struct Case {
    const char* controller;
    const char* layer;
    const char* view;
    const char* link;
  };
  const Case cases[] = {
      {"НСИ.Заявки.ВыбратьСвязьДляДетализации", "Тест.БезКонтекста", "Платформа.Представления.РедакторТаблицы",
       "НСИ.Заявки.Представления.РедакторТаблицы.СвязьСоСлоем"},
      {"НСИ.Заявки.ВыбратьСвязьДляДетализации", "Тест.Документ",
       "Платформа.Интерфейсы.РедакторДокументов.ПредставлениеУровня", "НСИ.Заявки.РедакторДокументов.СвязьУровняСоСлоем"},
      {"НСИ.Заявки.Администратор.ВыбратьСвязьДляДетализации", "Тест.БезКонтекста",
       "Платформа.Представления.РедакторТаблицы", "НСИ.Заявки.Администратор.Представления.РедакторТаблицы.СвязьСоСлоем"},
      {"НСИ.Заявки.Администратор.ВыбратьСвязьДляДетализации", "Тест.Документ",
       "Платформа.Интерфейсы.РедакторДокументов.ПредставлениеУровня",
       "НСИ.Заявки.Администратор.РедакторДокументов.СвязьУровняСоСлоем"},
  };
  for (const Case& c : cases) {
    ComPtr<IParamValues> answer = Run(c.controller, {{"Модель", Variant(Layer(c.layer))}});
    EXPECT_EQ(answer->Get_AsString("ИмяПредставления"), c.view) << c.controller << " " << c.layer;
    EXPECT_EQ(answer->Get_AsString("ИмяСвязи"), c.link) << c.controller << " " << c.layer;
  }
  // A model that is present but null gets no answer, while a missing model is an error, as the
  // next check shows.
  ComPtr<IParamValues> none = Run("НСИ.Заявки.ВыбратьСвязьДляДетализации", {{"Модель", Variant::Null()}});
  EXPECT_TRUE(none->Get_Value("ИмяПредставления").IsNull());
  EXPECT_THROW(Run("НСИ.Заявки.ВыбратьСвязьДляДетализации", {}), EIllegalArgumentException);
}

TEST_F(RequestViews, RequestSetOfOneHandbookAndOneVersion) {
  // The header layer reads its rows in the order of their IDs here.
  AddRequest(1, 1, "Справочник.А", Variant(5));
  AddRequest(2, 2, "Справочник.А", Variant::Null());
  AddRequest(3, 3, "Справочник.А", Variant(5));
  AddRequest(4, 4, "Справочник.А", Variant(6));
  AddRequest(5, 5, "Справочник.Б", Variant::Null());
  AddRequest(6, 6, "Справочник.А", Variant::Null());
  AddRequest(7, 7, "Справочник.А", Variant(5));

  // Request 2 has no version but comes after request 1, which has 5, so it is accepted and the set
  // takes version 5.
  ComPtr<IParamValues> set = Build({Variant(1), Variant(2), Variant(3)});
  EXPECT_EQ(set->Get_AsString("АлиасСлоя"), "Справочник.А");
  EXPECT_EQ(set->Get_AsInteger("ВерсияСлоя"), 5);
  ComPtr<ILayer> headers = QueryAs<ILayer>(set->Get_Value("СписокЗаявок").IfUnknown());
  ASSERT_TRUE(headers);
  EXPECT_EQ(headers->GetData()->RecordCount(), 3);

  // When no request has a version, the answer leaves the value out instead of giving 0 or null.
  ComPtr<IParamValues> unversioned = Build({Variant(2)});
  EXPECT_FALSE(unversioned->HasValue("ВерсияСлоя"));

  // The order decides here: request 6 has no version and is read first, so the 5 of request 7
  // counts as a different version. The same mix was accepted above, where the versioned request
  // came first.
  EXPECT_THAT(Refusal([&] { Build({Variant(6), Variant(7)}); }),
              ::testing::HasSubstr("Необходимо выбрать заявки с одинаковой версией слоя"));
  EXPECT_THAT(Refusal([&] { Build({Variant(1), Variant(4)}); }),
              ::testing::HasSubstr("Необходимо выбрать заявки с одинаковой версией слоя"));
  // Neither request has a version, so only the differing handbooks can cause this refusal.
  EXPECT_THAT(Refusal([&] { Build({Variant(2), Variant(5)}); }),
              ::testing::HasSubstr("Необходимо выбрать заявки для одного слоя"));
  EXPECT_THAT(Refusal([&] { Build({Variant("1) or (1=1")}); }), ::testing::HasSubstr("целым числом"))
      << "document IDs are whole numbers or nothing";
  // With no document list at all the controller neither refuses nor answers: the parameters stay
  // empty.
  auto nothing = MakeCom<TParamValues>();
  CreateController("НСИ.Заявки.Администратор.ОпределитьВыделенныеЗаявки")->Execute(nothing.Get());
  EXPECT_EQ(nothing->GetCount(), 0);
}

TEST_F(RequestViews, VersionPassingUnderBothNamesSharesNoInstance) {
  ComPtr<IController> requests = CreateController("НСИ.Заявки.ПередатьОграничениеПоВерсии");
  ComPtr<IController> platform = CreateController("Платформа.ПередатьОграничениеПоВерсии");
  EXPECT_NE(requests.Get(), platform.Get());
  EXPECT_EQ(requests.Get(), CreateController("НСИ.Заявки.ПередатьОграничениеПоВерсии").Get());

  AddRequest(1, 1, "Справочник.А", Variant(9));
  AddRequest(2, 2, "Справочник.А", Variant::Null());
  // The layer is opened after the requests are added, so that it reads both of them.
  ComPtr<ILayer> headers = Layer(kHeaderLayer);
  headers->Open(nullptr, false);
  // The second number is what should arrive: version 9 is passed as 9, and a request without a
  // version comes out as 0.
  for (const auto& [id, version] : {std::pair{1, 9}, std::pair{2, 0}}) {
    // The version is that of the header's current record, so the layer has to stand on the request
    // before the passers run.
    ASSERT_TRUE(headers->GetData()->Locate("ID", Variant(id)));
    for (IController* passer : {requests.Get(), platform.Get()}) {
      // Each passer gets a fresh target, so neither can succeed on a value the other has left
      // behind.
      ComPtr<IVariables> target = CoVariables::Create();
      auto event = MakeCom<TAssignParamsEvent>(ComPtr<IObject>(headers), CoVariables::Create(), target, 0);
      auto params = MakeCom<TParamValues>();
      params->Set_Value("ОписаниеПередачи", Variant(ComPtr<IAssignParamsEvent>(event)));
      passer->Execute(params.Get());
      EXPECT_EQ(target->Get(kVersionRestrictionVar).AsInt32(), version);
    }
  }
}

}  // namespace
