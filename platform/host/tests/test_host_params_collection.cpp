// Scripts of the host's interpreter reach the host's parameters and their collection by name:
// they read and write a parameter's members, find parameters and insert new ones, and a value
// read through the parameter's result passes its sinks. Forms that know the panel's parameters by
// the host's number read, mark and enable them through the same collection.

#include <gmock/gmock.h>

#include "platform/host/tests/uAblTestSupport.h"
#include "platform/host/uHostParamsCollection.h"

using namespace mv;
using namespace mv::abltest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Answers every result request with the value doubled, as a sink of the parameter's events.
class TDoublingSink : public ComImplements<ComObjectRoot, IDispatchParams> {
 public:
  // Events are asked for under their own interface ID, which the base does not map to this class.
  // The reference given out is counted here, and the cast fixes which interface pointer the
  // untyped out holds.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (iid == kParamEventsIID) {
      AddRef();
      *out = static_cast<IDispatchParams*>(this);
      return S_OK;
    }
    return ComImplements::QueryInterface(iid, out);
  }
  // The answer is given by changing the argument in place: "2026" goes in and "20262026" comes
  // out. Other events pass with their arguments untouched and still report success.
  HRESULT InvokeParams(int32_t dispid, TDispParams& params) override {
    // Arguments arrive last first: the result, then the sender.
    if (dispid == peGetResult) params.args[0].value = Variant(params.args[0].value.AsString() + params.args[0].value.AsString());
    return S_OK;
  }
};

// Holds a collection with the single parameter "Год" of value "2026", which every script receives
// as Пар.
class HostParamsScripts : public TAblTest {
 protected:
  HostParamsScripts() {
    year_ = params_->Insert(0);
    year_->SetName("Год");
    year_->SetValue("2026");
  }
  // Wraps the body in a function whose argument Пар is the year parameter, handed over as a plain
  // object so that its members are found by name. К and Н are spare variables, and what the body
  // puts into Результат is returned.
  Variant RunOn(const std::string& body) {
    std::vector<Variant> args{Variant(ComPtr<IUnknown>(year_.Get()))};
    return Run("П(Пар: вариант): вариант;\nпеременные К, Н: вариант;\nначало\n" + body + "\nконец.", args);
  }
  // The name must exist, since the found parameter is dereferenced at once.
  THostParam& Param(const std::string& name) { return *params_->Find(name); }

  ComPtr<THostParamsCollection> params_ = MakeCom<THostParamsCollection>();
  ComPtr<IParam> year_;
};

TEST_F(HostParamsScripts, AScriptReadsAndWritesAParametersMembersByNameWithoutRegardToCase) {
  // Member names are written in mixed case throughout. Adding "1" to the value joins text, so
  // "2026" becomes "20261" and not 2027, and the numbers 1 and 0 given to the flags are read back
  // below as true and false.
  const Variant read = RunOn(
      "  Пар.caption := \"Год отчёта\";\n"
      "  Пар.VALUE := Пар.Value + \"1\";\n"
      "  Пар.Tag := 7;\n"
      "  Пар.Marked := 1;\n"
      "  Пар.Visible := 0;\n"
      "  Пар.Level := 2;\n"
      "  Пар.EditorKind := 4;\n"
      "  Пар.ValueMode := 16;\n"
      "  Пар.Mask := \"9999\";\n"
      "  Пар.ListOnly := 1;\n"
      "  Пар.Property(\"ValueType\") := 1;\n"
      "  Пар.ClearPickList;\n"
      "  Пар.AddPickListItem(\"Текущий=2026\");\n"
      "  Пар.AddPickListItem(\"Прошлый=2025\");\n"
      "  Результат := Пар.Name + \"|\" + Пар.PickListItem(1) + \"|\" + Пар.Property(\"ValueType\") + \"|\" +\n"
      "    Пар.PickListCount + \"|\" + Пар.Index + \"|\" + Пар.Keep;");
  // Pick list items count from 0, so item 1 is the second one added. The rest is the property just
  // set, two items, index 0 and a flag printed as a word.
  EXPECT_EQ(read.AsString(), "Год|Прошлый=2025|1|2|0|False");
  THostParam& year = Param("Год");
  EXPECT_EQ(year.Caption(), "Год отчёта");
  EXPECT_EQ(year.Value(), "20261");
  EXPECT_EQ(year.Tag(), 7);
  EXPECT_TRUE(year.Marked());
  EXPECT_FALSE(year.Visible());
  EXPECT_EQ(year.Level(), 2);
  EXPECT_EQ(year.EditorKind(), 4);
  EXPECT_EQ(year.ValueMode(), 16);
  EXPECT_EQ(year.Mask(), "9999");
  EXPECT_TRUE(year.ListOnly());
  EXPECT_EQ(year.Property("ValueType").AsInt32(), 1);
  EXPECT_THAT(year.PickList(), ElementsAre("Текущий=2026", "Прошлый=2025"));
}

TEST_F(HostParamsScripts, AScriptFindsAndInsertsParametersThroughTheCollection) {
  // Inserting at 0 puts "Код" in front of the year, whose index moves from 0 to 1, the last part
  // of the expected text. The year is then found as "год", in another case than its name.
  const Variant read = RunOn(
      "  К := Пар.Owner;\n"
      "  Н := К.Insert(0);\n"
      "  Н.Name := \"Код\";\n"
      "  Н.Value := \"0102\";\n"
      "  К.ParamByName(\"год\").Value := \"2025\";\n"
      "  Результат := К.ParamValue(\"Код\") + \"|\" + К.Exists(\"Код\") + \"|\" + К.Exists(\"Нет\") + \"|\" + Пар.Index;\n"
      "  К.BeginUpdate;\n"
      "  К.Delete(\"Код\");\n"
      "  К.EndUpdate;");
  EXPECT_EQ(read.AsString(), "0102|True|False|1");
  EXPECT_EQ(params_->Count(), 1);
  EXPECT_EQ(Param("Год").Value(), "2025");
  // BeginUpdate and EndUpdate are counted in pairs, so the script has to leave the depth at 0.
  EXPECT_EQ(params_->UpdateDepth(), 0);
  // The fixture's own pointer keeps the deleted parameter alive, so the script can still ask it
  // for an owner. After this the collection no longer holds "Год" and Param must not be asked for
  // it.
  EXPECT_TRUE(RunOn("  К := Пар.Owner;\n  К.Delete(\"Год\");\n  Результат := Пар.Owner;").IsNull())
      << "a deleted parameter has no collection";
}

TEST_F(HostParamsScripts, AResultReadByAScriptPassesTheSinksAndMistakesAreReported) {
  // The pointer made here ends with the statement, so the sink lives on only through the reference
  // held by the connection.
  year_->ConnectEvents(static_cast<IDispatchParams*>(MakeCom<TDoublingSink>().Get()));
  EXPECT_EQ(RunOn("  Результат := Пар.ResultText;").AsString(), "20262026");
  // The collection's ParamValue gives the result as the sinks leave it, not the stored "2026".
  EXPECT_EQ(RunOn("  Результат := Пар.Owner.ParamValue(\"Год\");").AsString(), "20262026");
  const auto missing = Caught<EAblRuntimeError>([&] { RunOn("  Пар.Нет := 1;"); });
  EXPECT_THAT(missing.Detail(), HasSubstr("Нет"));
  const auto unknown = Caught<EAblRuntimeError>([&] { RunOn("  Результат := Пар.Owner.ParamByName(\"Нет\");"); });
  EXPECT_THAT(unknown.Detail(), HasSubstr("Параметр \"Нет\" не найден"));
  // No pick list item was added in this test, so index 3 is out of range and becomes a script
  // error.
  EXPECT_THROW(RunOn("  Результат := Пар.PickListItem(3);"), EAblRuntimeError);
}

TEST_F(HostParamsScripts, FormsReachTheParametersTheHostNumberedAndOnlyThose) {
  // This is the same collection seen through the panel's interface, so what is set on the
  // parameters by name shows up here by number.
  ComPtr<ISharedParamsPanel> panel(static_cast<ISharedParamsPanel*>(params_.Get()));
  year_->ConnectEvents(static_cast<IDispatchParams*>(MakeCom<TDoublingSink>().Get()));
  Param("Год").SetNumber(3603);
  // Only this second parameter is marked and it has no sink, so its value comes back unchanged and
  // its check answers true.
  ComPtr<IParam> states = params_->Insert(1);
  states->SetName("Состояния");
  states->SetValue("1,2");
  states->SetMarked(true);
  Param("Состояния").SetNumber(30402);

  EXPECT_EQ(panel->ParamValue(3603), "20262026") << "the value as the sinks give it";
  EXPECT_EQ(panel->ParamValue(30402), "1,2");
  EXPECT_TRUE(panel->ParamCheck(30402));
  EXPECT_FALSE(panel->ParamCheck(3603));
  EXPECT_EQ(panel->ParamValue(20101), "") << "a number the host gave no parameter";
  EXPECT_FALSE(panel->ParamCheck(20101));
  EXPECT_EQ(panel->ParamValue(0), "") << "0 numbers nothing, though every unnumbered parameter holds it";

  panel->HighlightParam(30402);
  // A number that belongs to no parameter is passed over without an error.
  panel->HighlightParam(20101);
  EXPECT_TRUE(Param("Состояния").Highlighted());
  EXPECT_FALSE(Param("Год").Highlighted());
  panel->ResetColors();
  EXPECT_FALSE(Param("Состояния").Highlighted());

  // The unknown 20101 does not stop the known 3603 from being switched off, and a parameter
  // missing from the list keeps its state.
  panel->SetEnabledParams({3603, 20101}, false);
  EXPECT_FALSE(Param("Год").Enabled());
  EXPECT_TRUE(Param("Состояния").Enabled());
  panel->SetEnabledParams({3603}, true);
  EXPECT_TRUE(Param("Год").Enabled());
}

}  // namespace
