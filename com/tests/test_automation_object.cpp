// The dispatch base of the automation objects: members reached by name and by dispatch ID as the
// type library declares them, omitted arguments, by-reference parameters, inherited interfaces,
// failures as codes with messages, and tables that leave a member without a body.

#include <gtest/gtest.h>

#include <map>

#include "com/automation/uAutomationObject.h"

using namespace mv;

namespace {
// A layer description as far as the tests need one: parameters by name, and the argument the
// natural-key list was asked with.
class TFakeDescription : public TAutomationObject<TFakeDescription> {
 public:
  // One table serves all instances: it is built on the first call and kept in a local static, and
  // the handlers capture nothing, taking the object they work on as their first argument.
  static const TAutomationTable<TFakeDescription>& AutomationMembers() {
    // Every member the interface declares is bound here, even those the tests never call, because
    // an object whose table leaves one out cannot be made. Only names are given; the dispatch IDs
    // come from the type library. "Params" is bound twice, once for reading and once for writing.
    static const auto table =
        TAutomationTable<TFakeDescription>("ILayerDescription")
            .Member("Manager", [](TFakeDescription&, TAutomationArgs) { return Variant(); })
            .Member("Fields", [](TFakeDescription&, TAutomationArgs) { return Variant(); })
            .Member("Params",
                    [](TFakeDescription& self, TAutomationArgs args) { return self.params_[args[0].AsString()]; })
            .Put("Params",
                 [](TFakeDescription& self, TAutomationArgs args) { self.params_[args[0].AsString()] = args[1]; })
            .Member("Pump", [](TFakeDescription&, TAutomationArgs args) {
              // An ordinary C++ exception, which callers by ID see as E_FAIL with this text as the
              // message. It is raised for an argument that is present but empty; a call with no
              // argument is refused before the handler runs.
              if (args[0].IsNullOrEmpty()) throw std::runtime_error("Не задан источник");
            })
            .Member("Data", [](TFakeDescription&, TAutomationArgs) { return Variant(); })
            .Member("Clone", [](TFakeDescription&, TAutomationArgs) { return Variant(); })
            .Member("ResetNaturalKey", [](TFakeDescription& self, TAutomationArgs) { self.params_.clear(); })
            .Member("GetNaturalKeyStoreList",
                    [](TFakeDescription&, TAutomationArgs args) {
                      // Echoes the type and value the handler received, so a test can tell what a
                      // left-out argument was turned into, as in "Boolean:False".
                      return std::string(VarTypeName(args[0].Type())) + ":" + args[0].AsString();
                    })
            .Member("GetNaturalKeyList", [](TFakeDescription&, TAutomationArgs) { return std::string("Код"); })
            .Member("IsDefineNaturalKey", [](TFakeDescription&, TAutomationArgs) { return true; });
    return table;
  }

 private:
  // Reading goes through operator[], so asking for a name that was never written stores an Empty
  // value under it and answers that.
  std::map<std::string, Variant> params_;
};

// An interface that extends another: the members of both, the by-reference answers of the base's.
class TFakeScriptHandler : public TAutomationObject<TFakeScriptHandler> {
 public:
  static const TAutomationTable<TFakeScriptHandler>& AutomationMembers() {
    // Built inside a lambda called at once, since several members share one empty body and are
    // bound in a loop. Binding order doesn't set the IDs: "OnGetValue" is bound sixth yet answers
    // to 3.
    static const auto table = [] {
      TAutomationTable<TFakeScriptHandler> t("IAblParamEventsHandler");
      for (const char* name : {"OnEditButtonClick", "Init", "OnSetValue", "OnGetResult", "OnSetCheckState"})
        t.Member(name, [](TFakeScriptHandler&, TAutomationArgs) {});
      // The answer is not a return value: it is written into the second argument, which the caller
      // reads back from its own argument list.
      t.Member("OnGetValue", [](TFakeScriptHandler& self, TAutomationArgs args) { args[1] = Variant(self.path_); });
      t.Member("InitPath", [](TFakeScriptHandler& self, TAutomationArgs args) { self.path_ = args[0].AsString(); });
      return t;
    }();
    return table;
  }

 private:
  std::string path_;
};

// Binds two members and leaves out Disconnect, Project and LayersManager. This compiles; the gap
// shows only when an object is made.
class THalfDone : public TAutomationObject<THalfDone> {
 public:
  static const TAutomationTable<THalfDone>& AutomationMembers() {
    static const auto table = TAutomationTable<THalfDone>("ILayersMan_AutoObject")
                                  .Member("Connect", [](THalfDone&, TAutomationArgs) { return 0; })
                                  .Member("Workplace", [](THalfDone&, TAutomationArgs) {});
    return table;
  }
};

// Makes the call by ID, where a failure comes back as a code and not as an exception. The error
// info is taken straight after the call, so the message belongs to this call and not to a later
// one.
HRESULT FailureOf(IDispatchById& object, int32_t dispid, DispatchKind kind, std::vector<Variant> args,
                  std::string* message = nullptr) {
  Variant result;
  HRESULT hr = object.InvokeById(dispid, kind, args, result);
  ErrorInfo info = TakeErrorInfo();
  if (message) *message = info.description;
  return hr;
}
}  // namespace

TEST(AutomationObject, MembersAnswerByNameAndByTheirDispatchIds) {
  auto description = MakeCom<TFakeDescription>();
  ComPtr<IDispatchById> object = description.As<IDispatchById>();
  ASSERT_TRUE(object);
  // The name is in lower case while the table binds "GetNaturalKeyList": lookup by name ignores
  // case.
  EXPECT_EQ(DispatchIdOf(*object, "getnaturalkeylist"), 9);
  EXPECT_EQ(DispatchIdOf(*object, "Params"), 3);

  // A property written by ID and read back by name; a method with a result.
  InvokeDispatchId(*object, 3, DispatchKind::PropertyPut, {Variant("Режим"), Variant(5)});
  // The put above passed the index first and the new value last, so the handler stored 5 under
  // args[0]. The read passes the index alone and must find that 5.
  std::vector<Variant> index{Variant("Режим")};
  EXPECT_EQ(object->Invoke("PARAMS", DispatchKind::MethodOrPropertyGet, index).AsInt32(), 5);
  EXPECT_EQ(InvokeDispatchId(*object, 9, DispatchKind::Method).AsString(), "Код");
  EXPECT_TRUE(InvokeDispatchId(*object, 10, DispatchKind::PropertyGet).AsBool());
  // A member without a result answers Empty.
  EXPECT_TRUE(InvokeDispatchId(*object, 7, DispatchKind::Method).IsEmpty());

  // The library interface's own ID reaches the same object.
  void* raw = nullptr;
  // A successful query hands back a reference that has to be released by hand, as is done below.
  // The failed one further down leaves nothing to release.
  ASSERT_EQ(description->QueryInterface(layers_tlb::FindInterface("ILayerDescription")->iid, &raw), S_OK);
  EXPECT_EQ(static_cast<IDispatch*>(raw), static_cast<IDispatch*>(object.Get()));
  static_cast<IDispatch*>(raw)->Release();
  EXPECT_EQ(description->QueryInterface(layers_tlb::FindInterface("ILayer")->iid, &raw), E_NOINTERFACE);
}

TEST(AutomationObject, OmittedArgumentsArriveAsTheirDeclaredDefaults) {
  // The handler behind ID 8 reports what it was given, so these checks show that the default is
  // filled in before the handler runs.
  auto object = MakeCom<TFakeDescription>().As<IDispatchById>();
  // VARIANT_BOOL with default 0: False, whether left out or passed as missing.
  EXPECT_EQ(InvokeDispatchId(*object, 8, DispatchKind::Method).AsString(), "Boolean:False");
  // A missing marker takes up a place in the argument list, yet must end as the same False as a
  // call with no arguments.
  EXPECT_EQ(InvokeDispatchId(*object, 8, DispatchKind::Method, {Variant::Missing()}).AsString(), "Boolean:False");
  EXPECT_EQ(InvokeDispatchId(*object, 8, DispatchKind::Method, {Variant(true)}).AsString(), "Boolean:True");
}

TEST(AutomationObject, InheritedMembersAndByReferenceAnswers) {
  auto object = MakeCom<TFakeScriptHandler>().As<IDispatchById>();
  EXPECT_EQ(DispatchIdOf(*object, "InitPath"), 7);
  EXPECT_EQ(DispatchIdOf(*object, "OnGetValue"), 3);
  InvokeDispatchId(*object, 7, DispatchKind::Method, {Variant("Модуль.Процедура")});
  // The second slot starts Empty. The handler fills it with the path stored by InitPath, and
  // Invoke must carry that value back into this very vector.
  std::vector<Variant> args{Variant(), Variant()};
  object->Invoke("OnGetValue", DispatchKind::Method, args);
  EXPECT_EQ(args[1].AsString(), "Модуль.Процедура");
  // Both interfaces of the chain are answered.
  for (const char* name : {"IAblParamEventsHandler", "IParamEventsHandler"}) {
    // Reset on each pass, because a failed EXPECT doesn't stop the loop and Release may only
    // follow a query that gave a pointer.
    void* raw = nullptr;
    EXPECT_EQ(object->QueryInterface(layers_tlb::FindInterface(name)->iid, &raw), S_OK) << name;
    if (raw) static_cast<IDispatch*>(raw)->Release();
  }
}

TEST(AutomationObject, FailuresBecomeCodesWithTheirMessages) {
  auto object = MakeCom<TFakeDescription>().As<IDispatchById>();
  std::string message;
  struct Case {
    int32_t dispid;
    DispatchKind kind;
    std::vector<Variant> args;
    HRESULT code;
    std::string message;
  };
  // The first two cases differ only in the argument: an empty value reaches Pump's handler, which
  // throws, while no value at all is a wrong count, as that parameter has no default. ID 9 exists
  // but has no put, so writing to it reports a member not found "для записи".
  const std::vector<Case> cases = {
      {4, DispatchKind::Method, {Variant()}, E_FAIL, "Не задан источник"},
      {4, DispatchKind::Method, {}, DISP_E_BADPARAMCOUNT, "Неверное число аргументов при обращении к \"Pump\""},
      {9, DispatchKind::Method, {Variant(1)}, DISP_E_BADPARAMCOUNT,
       "Неверное число аргументов при обращении к \"GetNaturalKeyList\""},
      {9, DispatchKind::PropertyPut, {Variant(1)}, DISP_E_MEMBERNOTFOUND,
       "Интерфейс ILayerDescription: нет члена с номером 9 для записи"},
      {99, DispatchKind::Method, {}, DISP_E_MEMBERNOTFOUND, "Интерфейс ILayerDescription: нет члена с номером 99"},
      {DISPID_UNKNOWN, DispatchKind::Method, {}, DISP_E_MEMBERNOTFOUND,
       "Интерфейс ILayerDescription: нет члена с номером -1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureOf(*object, c.dispid, c.kind, c.args, &message), c.code) << c.dispid;
    EXPECT_EQ(message, c.message);
  }
  // Starts at 0 so that the check for DISPID_UNKNOWN proves the failed lookup wrote to it.
  int32_t dispid = 0;
  EXPECT_EQ(object->GetIDsOfNames("Нет такого", dispid), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(dispid, DISPID_UNKNOWN);
  EXPECT_EQ(TakeErrorInfo().description, "Неизвестное имя \"Нет такого\"");

  // The name-based face raises the same failure again.
  std::vector<Variant> args{Variant()};
  // Called by name, the failure arrives as an exception carrying both the code and the handler's
  // text. FAIL() returns from the test and doesn't throw, so the catch below can't swallow it.
  try {
    object->Invoke("Pump", DispatchKind::Method, args);
    FAIL();
  } catch (const EComError& e) {
    EXPECT_EQ(e.Code(), E_FAIL);
    EXPECT_STREQ(e.what(), "Не задан источник");
  }
  // Asking whether a name exists answers false without raising; only invoking it throws.
  EXPECT_FALSE(object->HasMember("Нет такого"));
  EXPECT_THROW(object->Invoke("Нет такого", DispatchKind::Method, args), EComError);
}

TEST(AutomationObject, ATableMustBindEveryMemberOnceAndOnlyDeclaredOnes) {
  try {
    // The gap is reported on creation, before any member is called, and the message names all the
    // missing members together.
    MakeCom<THalfDone>();
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Интерфейс ILayersMan_AutoObject: нет реализации членов Disconnect, Project, LayersManager");
  }
  auto noop = [](TFakeDescription&, TAutomationArgs) {};
  // These mistakes surface while the table is being built, so no object is needed: an undeclared
  // name, a put for a member that has none, a second binding of the same member, and an unknown
  // interface, where the constructor itself throws.
  EXPECT_THROW(TAutomationTable<TFakeDescription>("ILayerDescription").Member("Нет такого", noop), std::logic_error);
  EXPECT_THROW(TAutomationTable<TFakeDescription>("ILayerDescription").Put("Fields", noop), std::logic_error);
  EXPECT_THROW(TAutomationTable<TFakeDescription>("ILayerDescription").Member("Pump", noop).Member("Pump", noop),
               std::logic_error);
  EXPECT_THROW(TAutomationTable<TFakeDescription>("INoSuchInterface"), std::logic_error);
}
