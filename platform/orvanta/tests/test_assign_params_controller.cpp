/*
 * Checks how TAssignParamsController::Execute takes its event out of a parameter collection and
 * hands it to the protected AssignParams hook. The tests store a value under "ОписаниеПередачи",
 * call Execute and read what a recording subclass kept. The two refusals are told apart by their
 * messages: one for a parameter that is absent, one for a value that is not an IAssignParamsEvent.
 */
#include <gtest/gtest.h>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uAssignParamsController.h"

using namespace mv;

namespace {

// An event that carries a variant only.
class TVariantOnlyEvent : public ComImplements<ComObjectRoot, IAssignParamsEvent> {
 public:
  ComPtr<IVariables> GetSourceParams() override { return {}; }
  ComPtr<IVariables> GetTargetParams() override { return {}; }
  ComPtr<IObject> GetObject() override { return {}; }
  int32_t GetAssignVariant() override { return 5; }
  void SetSourceParams(ComPtr<IVariables>) override {}
  void SetTargetParams(ComPtr<IVariables>) override {}
  void SetObject(ComPtr<IObject>) override {}
  void SetAssignVariant(int32_t) override {}
  std::optional<std::vector<std::string>> GetRenameMapping() override { return {}; }
  void SetRenameMapping(const std::string&) override {}
  std::string MapName(const std::string& name) override { return name; }
};

class TVariantRecorder : public ComImplements<TAssignParamsController> {
 public:
  // The event answers 5, so -1 marks a controller whose AssignParams has not run.
  int32_t seen = -1;

 protected:
  void AssignParams(IAssignParamsEvent* event) override { seen = event->GetAssignVariant(); }
};

TEST(AssignParamsController, HandsTheEventOfTheParametersToItsAssignment) {
  auto controller = MakeCom<TVariantRecorder>();
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("ОписаниеПередачи", ComPtr<IAssignParamsEvent>(MakeCom<TVariantOnlyEvent>()));
  controller->Execute(params.Get());
  EXPECT_EQ(controller->seen, 5);
}

TEST(AssignParamsController, RefusesParametersWithoutAnEvent) {
  auto controller = MakeCom<TVariantRecorder>();
  auto params = MakeCom<TParamValues>();
  try {
    controller->Execute(params.Get());
    FAIL() << "no error";
  } catch (const EIllegalArgumentException& e) {
    EXPECT_EQ(e.Message(), "Не задан обязательный параметр \"ОписаниеПередачи\"");
    EXPECT_EQ(e.Sender(), controller->ClassName());
  }
  // Now the name holds a plain number: the parameter is present, so the refusal comes from the
  // type check and carries the other message.
  params->Set_Value("ОписаниеПередачи", 7);
  try {
    controller->Execute(params.Get());
    FAIL() << "no error";
  } catch (const EIllegalArgumentException& e) {
    EXPECT_EQ(e.Message(), "TAssignParamsController.Execute: Params[ОписаниеПередачи] <> IAssignParamsEvent");
  }
  // Neither refused call got as far as AssignParams.
  EXPECT_EQ(controller->seen, -1);
}

}  // namespace
