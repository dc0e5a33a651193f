// A whole control on a throw-away database: the control layer sums the target's lines by code
// and year through the solver, its rules mark the sums, and the results go back into the
// target's lines that fed each sum.

#include <gmock/gmock.h>

#include "engine/fields/tests/uSolverFixture.h"
#include "engine/fields/uLayerChecker.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using mv::testing::SolverTest;
using ::testing::ElementsAre;

namespace {

// Runs a control from end to end: rules are inserted into the database, a target layer is opened,
// the control layer is calculated against it, and the marks written back into the target's lines
// are compared. Rules must be added before the calculation, which judges the sums by them. The
// helpers are built on the fixture's database and layer manager. Each line is read back as ID,
// result and message joined by colons.
class ControlWithSolver : public SolverTest {
 protected:
  void AddRule(const std::string& rule, const std::string& message, bool soft) {
    MakeCom<TQueryManager>(db_.Settings())
        ->Execute("insert into LayerControlRules (RecordIndex, ControlRule, ControlMessage, SoftControl) values (8, ?, ?, ?)",
                  {Variant(rule), Variant(message), Variant(soft ? 1 : 0)});
  }
  ComPtr<ILayer> Target(int keepOnlyID = 0) {
    ComPtr<ILayer> target = manager_->CreateLayer(Variant("Бюджет.Расходы"));
    target->Open(nullptr, false);
    if (keepOnlyID) {
      TStaticSet& data = *target->GetData();
      // The filter shows the lines to drop, and Clear runs while it is on, so the kept line
      // survives. Switching the filter off before Clear would empty the set.
      data.SetFilter("ID <> " + std::to_string(keepOnlyID));
      data.SetFiltered(true);
      data.Clear();
      data.SetFiltered(false);
    }
    return target;
  }
  bool Control(ILayer& target) {
    auto checker = CreateObjectAs<ILayerChecker>(kLayerCheckerName);
    ComPtr<ILayer> control = manager_->CreateLayer(Variant("Бюджет.Итоги"));
    return checker->CalculateControl(true, &target, control.Get(), nullptr);
  }
  static std::vector<std::string> Results(ILayer& layer) {
    std::vector<std::string> out;
    TStaticSet& data = *layer.GetData();
    for (data.First(); !data.Eof(); data.Next())
      out.push_back(data.FieldByName("ID").AsString() + ":" + data.FieldByName("ControlResult").AsString() + ":" +
                    data.FieldByName("ControlMessage").AsString());
    return out;
  }
};

TEST_F(ControlWithSolver, TheTargetsLinesTakeTheWorstResultOfTheSumsTheyFed) {
  // A rule states what must hold, so a sum of 1600 breaks this one. In the results 1 is a pass, 2
  // a soft failure and 3 a hard one.
  AddRule("Итог < 1000", "много", false);
  AddRule("Итог <= 1600", "очень много", true);
  auto target = Target();
  EXPECT_FALSE(Control(*target));
  // 0701/2025 = 1500 + 100.5 fails both rules; 0701/2026 = 1600 only the hard one.
  EXPECT_THAT(Results(*target), ElementsAre("1:3:много; очень много", "2:1:", "3:3:много", "4:3:много; очень много"));
}

TEST_F(ControlWithSolver, SoftFailuresPass) {
  AddRule("Итог <= 1600", "очень много", true);
  auto target = Target();
  EXPECT_TRUE(Control(*target));
  EXPECT_THAT(Results(*target), ElementsAre("1:2:очень много", "2:1:", "3:1:", "4:2:очень много"));
}

TEST_F(ControlWithSolver, SumsTheTargetDidNotFeedFailOnlyWhenAllRecordsCount) {
  AddRule("Итог < 1000", "много", false);
  auto target = Target(2);
  EXPECT_TRUE(Control(*target));
  EXPECT_THAT(Results(*target), ElementsAre("2:1:"));

  auto everything = Target(2);
  everything->GetContextParams()->Set("$Control.ВычислятьРезультатПоВсемЗаписям", Variant(1));
  EXPECT_FALSE(Control(*everything));
  EXPECT_THAT(Results(*everything), ElementsAre("2:1:"));
}

}  // namespace
