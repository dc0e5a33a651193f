// Attached files of documents: the "AttachedFiles" flag, opening the outside file-link view with
// the user's rights, and reshaping a rights layer.

#include <gmock/gmock.h>

#include <map>
#include <set>

#include "controllers/tests/uDocumentsFixture.h"
#include "controllers/uAttachedFilesRights.h"
#include "controllers/uLinkFileViewItf.h"
#include "engine/layer/uLayerRecordFrame.h"
#include "engine/components/uRightSystemInfoItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uCollections.h"
#include "platform/orvanta/uStateWorkflowItf.h"

using namespace mv;
using mv::testing::DocumentsFixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The outside view, noting its two calls.
class TRecordingLinkFileView : public ComImplements<TBaseObject, ILinkFileView, ILinkFileViewHost> {
 public:
  // The binding is noted before bindResult is returned, so a refused binding still appears in
  // calls. "bind nil" tells a host that passed no project apart from one that passed its own.
  HRESULT SetProjectServer(IUnknown* project) override {
    calls.push_back(project ? "bind" : "bind nil");
    return bindResult;
  }
  HRESULT Open(int32_t documentClass, int32_t documentID, int32_t facialAccCls, int16_t attach, int16_t detach,
               int16_t reject, int32_t reserved) override {
    // Joins all seven arguments in the order of the signature, so one string comparison checks
    // values and order together. For example, "open 439900 1 11 -1 0 -1 0" is class 439900,
    // document 1, facialAccCls 11, attach -1, detach 0, reject -1 and reserved 0.
    calls.push_back("open " + std::to_string(documentClass) + " " + std::to_string(documentID) + " " +
                    std::to_string(facialAccCls) + " " + std::to_string(attach) + " " + std::to_string(detach) + " " +
                    std::to_string(reject) + " " + std::to_string(reserved));
    return S_OK;
  }
  std::vector<std::string> calls;
  // Set to a failure code before the call to play a view that refuses the host.
  HRESULT bindResult = S_OK;
};

// A rights provider of one protected-object type that grants the operations listed and notes
// what it is asked.
class TRightsDouble : public ComImplements<TBaseObject, IRightSystemInfoProvider> {
 public:
  TRightsDouble(std::string type, std::set<std::string> granted, bool defined = true)
      : type_(std::move(type)), granted_(std::move(granted)), defined_(defined) {}
  std::string GetObjectTypeName() override { return type_; }
  // The same answer for whatever object is passed; with false, a check can be made to turn to
  // another provider.
  bool HasRightsDefined(IUnknown*) override { return defined_; }
  // Notes the question before answering, so refused operations are in asked as well as granted
  // ones, in the order they came.
  bool CheckRights(IUnknown* object, const std::string& login, const std::string& operation) override {
    asked.push_back(type_ + " " + login + " " + operation);
    lastObject = object;
    return granted_.contains(operation);
  }
  std::vector<std::string> asked;
  // A plain pointer that holds no reference. It is good for comparing identity while the test
  // keeps the object alive, not for calling through it.
  IUnknown* lastObject = nullptr;

 private:
  std::string type_;
  std::set<std::string> granted_;
  bool defined_;
};

class TTestState : public ComImplements<TBaseObject, IState> {
 public:
  explicit TTestState(int32_t code) : code_(code) {}
  std::string Get_Name() override { return "Состояние " + std::to_string(code_); }
  std::string Get_PictureName() override { return {}; }
  int32_t Get_Code() override { return code_; }

 private:
  int32_t code_;
};

// A jump between two states, open or closed; the rest of a jump is not asked for here.
class TTestJump : public ComImplements<TBaseObject, IJump> {
 public:
  TTestJump(std::string name, ComPtr<IState> from, ComPtr<IState> to, bool available)
      : name_(std::move(name)), from_(std::move(from)), to_(std::move(to)), available_(available) {}
  std::string Get_Name() override { return name_; }
  ComPtr<IState> Get_StartState() override { return from_; }
  ComPtr<IState> Get_FinalState() override { return to_; }
  bool IsAvailable() override { return available_; }
  // Checking rights must only read the scheme, so making a jump by either method fails the test at
  // once.
  void Jump(IList*) override { ADD_FAILURE() << "no jump is made"; }
  void DoJump(IList*) override { ADD_FAILURE() << "no jump is made"; }
  void CheckCommand(IList*) override {}

 private:
  std::string name_;
  ComPtr<IState> from_, to_;
  bool available_;
};

// A scheme of states and jumps; only what the rights check reads answers.
class TTestScheme : public ComImplements<TBaseObject, IStateWorkflow> {
 public:
  // Returns the same object it stores, so the test can use it as the start or the end of the jumps
  // it adds next.
  ComPtr<IState> AddState(int32_t code) {
    states_.push_back(MakeCom<TTestState>(code));
    return states_.back();
  }
  void AddJump(const std::string& name, ComPtr<IState> from, ComPtr<IState> to, bool available) {
    jumps_.push_back(MakeCom<TTestJump>(name, std::move(from), std::move(to), available));
  }
  std::string Get_Name() override { return "Схема"; }
  ComPtr<IList> Get_States() override { return ListOf(states_); }
  ComPtr<IList> Get_Actions() override { return MakeCom<TArrayList>(); }
  bool IsActionAvailable(IStatefulDocument*, const std::string&) override { return false; }
  bool IsActionAvailableForDocs(IList*, const std::string&) override { return false; }
  // This list and the one of all available jumps are empty, so any right granted in a test has to
  // come from Get_Jumps filtered by each jump's own IsAvailable.
  ComPtr<IList> GetAvailableJumps(IStatefulDocument*) override { return MakeCom<TArrayList>(); }
  ComPtr<IList> GetAllAvailableJumps() override { return MakeCom<TArrayList>(); }
  ComPtr<IList> Get_Jumps() override { return ListOf(jumps_); }
  void MakeAction(IStatefulDocument*, const std::string&) override {}
  void MakeActionForDocs(IList*, const std::string&) override {}
  // Gives an empty pointer when no state has the code, as with 99 in the scheme test.
  ComPtr<IState> GetStateByCode(int32_t code) override {
    for (const auto& state : states_)
      if (state->Get_Code() == code) return state;
    return {};
  }
  ComPtr<IAction> GetActionByName(const std::string&) override { return {}; }
  ComPtr<IJump> GetJumpByStates(int32_t, int32_t) override { return {}; }
  void SetBeginState(IStatefulDocument*) override {}

 private:
  // Copies the items into a new list on every call, in the order they were added. Callers that
  // change the list don't affect the scheme, and the order of the jumps decides the order of the
  // rights questions.
  template <class T>
  static ComPtr<IList> ListOf(const std::vector<ComPtr<T>>& items) {
    auto list = MakeCom<TArrayList>();
    for (const auto& item : items) list->Add(ComPtr<IUnknown>(item));
    return list;
  }
  std::vector<ComPtr<IState>> states_;
  std::vector<ComPtr<IJump>> jumps_;
};

// A jump-rights provider granting per jump name the operations listed.
class TJumpRightsDouble : public ComImplements<TBaseObject, IRightSystemInfoProvider> {
 public:
  explicit TJumpRightsDouble(std::map<std::string, std::set<std::string>> granted) : granted_(std::move(granted)) {}
  std::string GetObjectTypeName() override { return "Переход"; }
  bool HasRightsDefined(IUnknown*) override { return true; }
  // The protected object here is a parameter set, not a layer: the jump is read from "Переход" and
  // the layer's alias goes into the note, so the tests can see that the alias was filled in. A
  // jump missing from the map gets an empty set through operator[] and so is refused, which is
  // also why granted_ can't be const.
  bool CheckRights(IUnknown* object, const std::string&, const std::string& operation) override {
    auto params = QueryAs<IParamValues>(object);
    const std::string jump = params->Get_Value("Переход").AsInterface<IJump>()->Get_Name();
    asked.push_back(jump + " " + operation + " " + params->Get_AsString("АлиасСлоя"));
    return granted_[jump].contains(operation);
  }
  std::vector<std::string> asked;

 private:
  std::map<std::string, std::set<std::string>> granted_;
};

class AttachedFiles : public DocumentsFixture {
 protected:
  // Has to run before the controller under test asks for rights. The provider is returned so that
  // the test can look at what it was asked and about which object.
  ComPtr<TRightsDouble> GrantOnLayers(std::set<std::string> granted) {
    auto provider = MakeCom<TRightsDouble>("Слой", std::move(granted));
    CreateObjectAs<IRightSystemInfoManager>("RightSystemInfoManager")->RegisterProvider(provider);
    return provider;
  }
  // Registers the view under the name the controller looks up. Until this is called, opening fails
  // because the class isn't supported, which the refusal test uses as its first case.
  ComPtr<TRecordingLinkFileView> RegisterView() {
    auto view = MakeCom<TRecordingLinkFileView>();
    ObjectFactory()->RegisterObject(kLinkFileViewName, ComPtr<ILinkFileView>(view));
    return view;
  }
  // Creates a new controller for each run, so nothing is carried over between runs except what the
  // layer holds. The flag controllers take the layer as "Слой" and the opening one as "Документ",
  // hence the last parameter.
  void Run(const char* name, ComPtr<ILayer> layer, const char* param = "Слой") {
    auto params = MakeCom<TParamValues>();
    params->Set_Value(param, Variant(layer));
    CreateController(name)->Execute(params.Get());
  }
  // Writes each visible record as "ID:flag;", with "-" for a null flag, so that null and 0 stay
  // distinct: "1:1;2:0;" means record 1 is flagged and record 2 is not.
  static std::string Flags(ILayer& layer) {
    std::string text;
    TStaticSet& data = *layer.GetData();
    for (RecBuf record : data.VisibleRecords())
      text += std::to_string(data.SectorByName("ID").AsInteger(record)) + ":" +
              (data.SectorByName("AttachedFiles").IsNull(record) ? "-" : data.SectorByName("AttachedFiles").AsString(record)) +
              ";";
    return text;
  }
};

TEST_F(AttachedFiles, TheLayerFlagCountsOnlyAttachedFileLinksWhateverTheFlagsWere) {
  ComPtr<ILayer> layer = OpenDocuments();
  TStaticSet& data = *layer->GetData();
  for (data.First(); !data.Eof(); data.Next()) {
    data.Edit();
    // Seeds flags that are wrong in both directions: 1 for document 3, which should end at 0, and
    // 0 for document 1, which should end at 1. A controller that only raised flags, or only
    // cleared them, would fail.
    WriteFieldValue(data.FieldByName("AttachedFiles"), Variant(data.FieldByName("ID").AsInteger() == 3 ? 1 : 0));
    data.Post();
  }
  Run("Платформа.ПрикрепленныеФайлы.ВычислитьЗначениеПоляЕстьФайлыДляСлоя", layer);
  EXPECT_EQ(Flags(*layer), "1:1;2:0;3:0;4:0;") << "two file links of 1 count once; 3's link is of another type";
}

TEST_F(AttachedFiles, TheRecordFlagSetsTheCurrentRecordAndLeavesANullFlagAlone) {
  ComPtr<ILayer> layer = OpenDocuments();
  TStaticSet& data = *layer->GetData();
  // Makes the document current, stores the given flag, runs the controller and reads the flag back
  // from the same record. The field is looked up again after the run, so the text shows what the
  // controller left there.
  const auto flagOf = [&](int id, const Variant& before) {
    EXPECT_TRUE(data.Locate("ID", Variant(id)));
    data.Edit();
    WriteFieldValue(data.FieldByName("AttachedFiles"), before);
    data.Post();
    Run("Платформа.ПрикрепленныеФайлы.ВычислитьЗначениеПоляЕстьФайлыДляЗаписи", layer);
    const TField& flag = data.FieldByName("AttachedFiles");
    return flag.IsNull() ? std::string("-") : flag.AsString();
  };
  EXPECT_EQ(flagOf(1, Variant(0)), "1");
  EXPECT_EQ(flagOf(3, Variant(1)), "0");
  // Document 1 does have file links, as the "1" above shows, so a null that stays null means the
  // controller skipped the record and not that it found no files.
  EXPECT_EQ(flagOf(1, Variant::Null()), "-");
}

TEST_F(AttachedFiles, OpeningBindsTheViewThenOpensItOnTheDocumentWithTheUsersLayerRights) {
  ComPtr<TRecordingLinkFileView> view = RegisterView();
  // Leaves out "Открепление", so the three rights come out as granted, refused, granted and a
  // mix-up between neighbouring arguments would show.
  ComPtr<TRightsDouble> rights = GrantOnLayers({"Прикрепление", "Отклонение"});
  ComPtr<ILayer> layer = OpenDocuments();
  ASSERT_TRUE(layer->GetData()->Locate("ID", Variant(1)));
  Run("Платформа.ПрикрепленныеФайлы.ПрикрепитьФайлы", layer, "Документ");
  // A granted right reaches the view as -1, the COM form of true in 16 bits, and a refused one as
  // 0. The binding has to come before the opening.
  EXPECT_THAT(view->calls, ElementsAre("bind", "open 439900 1 11 -1 0 -1 0"));
  // The refusal of the second operation doesn't stop the third from being asked.
  EXPECT_THAT(rights->asked, ElementsAre("Слой tester Прикрепление", "Слой tester Открепление", "Слой tester Отклонение"));
  EXPECT_EQ(rights->lastObject, static_cast<IUnknown*>(layer.Get()));
}

TEST_F(AttachedFiles, AcceptedOrRejectedDocumentsOpenForViewingWithoutAskingRights) {
  ComPtr<TRecordingLinkFileView> view = RegisterView();
  // Everything is granted on purpose: the zeros expected below can then come only from the state
  // of the document, not from a refusal by the provider.
  ComPtr<TRightsDouble> rights = GrantOnLayers({"Прикрепление", "Открепление", "Отклонение"});
  ComPtr<ILayer> layer = OpenDocuments();
  for (int id : {2, 3}) {
    ASSERT_TRUE(layer->GetData()->Locate("ID", Variant(id)));
    Run("Платформа.ПрикрепленныеФайлы.ПрикрепитьФайлы", layer, "Документ");
  }
  // The view is bound again before each opening, even though the same registered object serves
  // both.
  EXPECT_THAT(view->calls, ElementsAre("bind", "open 439900 2 12 0 0 0 0", "bind", "open 439900 3 13 0 0 0 0"));
  EXPECT_TRUE(rights->asked.empty());
}

TEST_F(AttachedFiles, OpeningIsRefusedWithoutASavedSelectedDocumentOrWithoutAView) {
  ComPtr<TRightsDouble> rights = GrantOnLayers({"Прикрепление"});
  ComPtr<ILayer> layer = OpenDocuments();
  // Captures layer by reference, so the call near the end works on the layer assigned there and
  // not on the first one.
  const auto open = [&] { Run("Платформа.ПрикрепленныеФайлы.ПрикрепитьФайлы", layer, "Документ"); };
  EXPECT_EQ(FailureOf(open), "Класс \"" + std::string(kLinkFileViewName) + "\" не поддерживается") << "none ships";
  // The missing view is reported before any right is asked for.
  EXPECT_TRUE(rights->asked.empty());

  ComPtr<TRecordingLinkFileView> view = RegisterView();
  // An appended record that isn't posted is a document with no saved row to attach files to. From
  // here on the view is registered, so the failures have other causes than its absence.
  layer->GetData()->Append();
  EXPECT_THAT(FailureOf(open), HasSubstr("TShowLinkFiles.Perform: Сначала нужно сохранить документ"));
  layer->GetData()->Cancel();
  // Opened without rows, the layer has no current document, which gives a different message from
  // an unsaved one.
  layer->OpenEmpty();
  EXPECT_THAT(FailureOf(open), HasSubstr("TShowLinkFiles.Perform: Не выбран документ"));
  view->bindResult = E_FAIL;
  // A saved document is current again, so the only thing left to fail is the binding.
  ASSERT_TRUE((layer = OpenDocuments())->GetData()->Locate("ID", Variant(1)));
  EXPECT_NE(FailureOf(open), "<нет ошибки>") << "a view that refuses the host";
  // A single "bind" shows two things: the unsaved and the unselected document were refused before
  // the view was bound, and a failed binding kept Open from being called.
  EXPECT_THAT(view->calls, ElementsAre("bind")) << "nothing opened";
}

TEST_F(AttachedFiles, JumpRightsAskTheLayerJumpTypeOnlyWhenItHasSettingsForTheJump) {
  auto manager = CreateObjectAs<IRightSystemInfoManager>("RightSystemInfoManager");
  // Both rounds register providers under the same two type names. The second round passes only if
  // its providers replace those of the first.
  for (bool layerJumpDefined : {true, false}) {
    // The two providers grant different operations, so the result tells which of them answered:
    // detaching means the layer jump type, attaching means the plain jump type.
    auto layerJumps = MakeCom<TRightsDouble>("ПереходПоСлою", std::set<std::string>{"Открепление"}, layerJumpDefined);
    auto jumps = MakeCom<TRightsDouble>("Переход", std::set<std::string>{"Прикрепление"});
    manager->RegisterProvider(layerJumps);
    manager->RegisterProvider(jumps);
    auto params = MakeCom<TParamValues>();
    // Plain numbers are enough for the scheme and the jump, because these doubles never look
    // inside the object they are given.
    params->Set_Value("СхемаСостояний", Variant(1));
    params->Set_Value("Переход", Variant(2));
    params->Set_AsString("АлиасСлоя", "Документы.Платежи");
    MakeCom<TCheckRigthFileAttachForJump>()->Execute(params.Get());
    // With settings for the layer jump the result is attach no, detach yes. Without them it is
    // attach yes, detach no. The rights of the two types are not added together.
    EXPECT_EQ(params->Get_AsBoolean("МожноПрикреплять"), !layerJumpDefined);
    EXPECT_EQ(params->Get_AsBoolean("МожноОткреплять"), layerJumpDefined);
    EXPECT_FALSE(params->Get_AsBoolean("МожноОтклонять"));
    EXPECT_EQ((layerJumpDefined ? layerJumps : jumps)->lastObject, static_cast<IUnknown*>(params.Get()))
        << "the parameters are the protected object";
  }
}

TEST_F(AttachedFiles, WithASchemeTheOpenJumpsOutOfTheDocumentsStateGrantTheRights) {
  auto scheme = MakeCom<TTestScheme>();
  ComPtr<IState> draft = scheme->AddState(10), sent = scheme->AddState(20), done = scheme->AddState(30);
  // Closed, although it starts in the right state; the next jump but one is open but starts
  // elsewhere. Each fails exactly one of the two conditions a jump must meet.
  scheme->AddJump("Закрытый", draft, done, false);
  scheme->AddJump("Отправить", draft, sent, true);
  scheme->AddJump("Из другого", sent, done, true);
  scheme->AddJump("Отменить", draft, done, true);
  // Rejecting is granted only on the two jumps that must be passed over, so a 1 in the third place
  // of the result would mean that one of them was counted.
  auto rights = MakeCom<TJumpRightsDouble>(std::map<std::string, std::set<std::string>>{
      {"Отправить", {"Прикрепление"}}, {"Отменить", {"Открепление"}}, {"Закрытый", {"Отклонение"}}, {"Из другого", {"Отклонение"}}});
  auto manager = CreateObjectAs<IRightSystemInfoManager>("RightSystemInfoManager");
  // Has no settings defined, which sends the check on to the "Переход" provider registered next.
  manager->RegisterProvider(MakeCom<TRightsDouble>("ПереходПоСлою", std::set<std::string>{}, false));
  manager->RegisterProvider(rights);
  ComPtr<ILayer> layer = OpenDocuments();
  TStaticSet& data = *layer->GetData();
  ASSERT_TRUE(data.Locate("ID", Variant(1)));
  // Stores the state code in the current document, runs the check and returns attach, detach and
  // reject as three digits. "110" means attaching and detaching are allowed and rejecting is not.
  const auto check = [&](const Variant& state) {
    data.Edit();
    WriteFieldValue(data.FieldByName("DocStateRef"), state);
    data.Post();
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(layer));
    params->Set_Value("СхемаСостояний", Variant(ComPtr<IStateWorkflow>(scheme)));
    MakeCom<TCheckRigthFileAttach>()->Execute(params.Get());
    std::string granted;
    for (const char* right : {"МожноПрикреплять", "МожноОткреплять", "МожноОтклонять"})
      granted += params->Get_AsBoolean(right) ? "1" : "0";
    return granted;
  };
  // The rights of the jumps are joined: "Отправить" gives attaching, "Отменить" gives detaching,
  // and neither gives rejecting.
  EXPECT_EQ(check(Variant(10)), "110") << "the second open jump alone grants detaching";
  // Each open jump is asked about all three operations, including attaching on the second jump
  // although the first has already granted it. The order is that in which the jumps were added.
  EXPECT_THAT(rights->asked, ElementsAre("Отправить Прикрепление Документы.Платежи", "Отправить Открепление Документы.Платежи",
                                         "Отправить Отклонение Документы.Платежи", "Отменить Прикрепление Документы.Платежи",
                                         "Отменить Открепление Документы.Платежи", "Отменить Отклонение Документы.Платежи"));
  EXPECT_EQ(check(Variant(30)), "000") << "no open jump out of the state";
  EXPECT_EQ(check(Variant(99)), "000") << "no state of that code";
  // A document without a state gets no rights, and no error is raised.
  EXPECT_EQ(check(Variant::Null()), "000");

  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(layer));
  // The same plain number that the check for a single jump accepts is an error here, since this
  // check has to walk the jumps of a real scheme.
  params->Set_Value("СхемаСостояний", Variant(1));
  EXPECT_THAT(FailureOf([&] { MakeCom<TCheckRigthFileAttach>()->Execute(params.Get()); }),
              HasSubstr("TCheckRigthFileAttach.Perform: в СхемаСостояний требуется схема состояний"));
}

TEST_F(AttachedFiles, RightsChecksNameTheMissingServices) {
  ComPtr<ILayer> layer = OpenDocuments();
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(layer));
  ObjectFactory()->UnregisterObject("UserAndGroupsManager");
  EXPECT_THAT(FailureOf([&] { MakeCom<TCheckRigthFileAttachForLayer>()->Execute(params.Get()); }),
              HasSubstr("Менеджер пользователей и групп не зарегистрирован в фабрике как сервис"));
  // Both services are gone by now, yet the rights manager is the one reported, so its absence is
  // noticed before that of the user manager. Swapping the two removals would make the first
  // expectation fail.
  ObjectFactory()->UnregisterObject("RightSystemInfoManager");
  EXPECT_THAT(FailureOf([&] { MakeCom<TCheckRigthFileAttachForLayer>()->Execute(params.Get()); }),
              HasSubstr("Не зарегестирован классRightSystemInfoManager"));
}

TEST_F(AttachedFiles, ARightsLayerGetsTheDocumentFieldsAndHidesItsValueColumns) {
  // Describes a layer with two ordinary fields of its own, both shown at first. IDs 851 and 852
  // tie them to layer 850 through RecordIndex.
  Execute("INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (850, 'Права', 'LayerData', 'Права.Прикрепление')");
  Execute("INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
          " VALUES (851, 850, 'Значение', 'STRFIELD11', 3, 2, 1, 20)");
  Execute("INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
          " VALUES (852, 850, 'Группа', 'STRFIELD12', 3, 2, 2, 20)");
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Права.Прикрепление"));
  layer->Open(nullptr, false);
  Run("Платформа.ПрикрепленныеФайлы.Права.СформироватьПараметрыПрикрепленияФайловДляДокументов", layer);
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
  // Find moves the shared fields object to the named field, and the getters then read from there.
  // The checks of the linked name and the default value below rely on this: they read the field
  // named in the described call just before them, so the order of these lines matters.
  const auto described = [&](const char* name) {
    EXPECT_TRUE(fields->Find(name)) << name;
    return std::to_string(fields->Get_ID()) + "/" + fields->Get_DisplayLabel() + "/" + std::to_string(fields->Get_FieldType()) +
           "/" + std::to_string(fields->Get_FieldRole()) + "/" + (fields->IsHidden() ? "hidden" : "shown");
  };
  EXPECT_THAT(described("Значение"), HasSubstr("/hidden"));
  // Of the two fields with the same type and role only "Значение" is hidden, so the controller is
  // choosing between columns and not hiding all that were there.
  EXPECT_THAT(described("Группа"), HasSubstr("/shown"));
  // Reads as ID, label, type, role and visibility. The fields the controller adds have negative
  // IDs, which can't clash with the positive ones stored for the layer.
  EXPECT_EQ(described("СправочникСлоев"), "-200/СправочникСлоев/13/5/hidden");
  EXPECT_EQ(described("Документ"), "-100/Документ/3/4/shown");
  EXPECT_EQ(fields->Get_LinkedName(), "АлиасСлоя");
  EXPECT_EQ(described("Разрешить"), "-300/Разрешить прикрепление?/7/2/shown");
  EXPECT_EQ(fields->Get_DefaultValue(), "0");
  // The description alone isn't enough: the new field must also exist in the layer's data set,
  // which was already open when the controller ran.
  EXPECT_TRUE(layer->GetData()->FindField("Разрешить")) << "the layer was set up again";
}

}  // namespace
