// The dataset adapter as scripts use it: moving, reading, appending and editing rows of a
// TStaticSet by name, and the values the formula compiler keeps for the routines of its library.

#include <gmock/gmock.h>

#include "platform/host/tests/uAblTestSupport.h"
#include "platform/tarvel5/uDataSetAdapter.h"

using namespace mv;
using namespace mv::abltest;
using ::testing::HasSubstr;

namespace {

// Holds a set of two rows, ("А", 1.5) and ("Б", 2.0). Scripts change it through an adapter made
// for each run, and the test then checks the same set directly.
class DataSetAdapter : public TAblTest {
 protected:
  void SetUp() override {
    data.AddField("Код", FieldType::String, 10);
    data.AddField("Сумма", FieldType::Float);
    data.Open();
    for (auto [code, amount] : {std::pair{"А", 1.5}, std::pair{"Б", 2.0}}) {
      data.Append();
      data.FieldByName("Код").SetAsString(code);
      data.FieldByName("Сумма").SetAsFloat(amount);
      data.Post();
    }
  }
  // `body` is only the statements of a routine: it reaches the set as Д, may use Итог as a working
  // variable and answers by assigning Результат.
  Variant RunOver(const std::string& body) {
    std::vector<Variant> args{Variant(GetDataSetAdapter(nullptr, data))};
    return Run("П(Д: СтатическиеДанные): вариант;\nпеременные Итог: вариант;\nначало\n" + body + "\nконец.", args);
  }
  // Given to the adapter by reference, so it stays the fixture's own, unlike the set moved into
  // the adapter in the last test.
  TStaticSet data;
};

}  // namespace

TEST_F(DataSetAdapter, ScriptsReadAppendAndEditRowsByName) {
  EXPECT_DOUBLE_EQ(RunOver("  Итог := 0;\n  Д.First;\n  пока не Д.Eof цикл\n"
                           "    Итог := Итог + Д.FieldValue(\"Сумма\");\n    Д.Next;\n  конец;\n"
                           "  Результат := Итог;")
                       .AsDouble(),
                   3.5);
  // One row is added and the row "А" is changed in place from 1.5 to 10, so the count ends at 3.
  RunOver("  Д.Append;\n  Д.FieldValue(\"Код\") := \"В\";\n  Д.FieldValue(\"Сумма\") := 4;\n  Д.Post;\n"
          "  если Д.Locate(\"Код\", \"А\") тогда\n  начало\n    Д.Edit;\n    Д.FieldValue(\"Сумма\") := 10;\n"
          "    Д.Post;\n  конец;");
  EXPECT_EQ(data.RecordCount(), 3);
  ASSERT_TRUE(data.Locate("Код", Variant("А")));
  EXPECT_DOUBLE_EQ(data.FieldByName("Сумма").AsFloat(), 10);
  EXPECT_EQ(RunOver("  Результат := Д.FieldExists(\"Нет\");").AsBool(), false);
  // FieldExists answers false for a missing field, but reading its value raises, and the error
  // detail has to name the field.
  EXPECT_THAT(Caught<EAblRuntimeError>([&] { RunOver("  Результат := Д.FieldValue(\"Нет\");"); }).Detail(),
              HasSubstr("Нет"));
}

// The expected "Итог:2" joins the name passed as the second argument with the row count of the set
// passed as the first, which the script reads back as "Операции".
TEST_F(DataSetAdapter, TheCompilerGlobalsAreKeptUntilLetGo) {
  // A call with too many arguments fails when it runs, so the compile script's fallback takes over.
  EXPECT_EQ(RunOver("  попытка УстановитьГлобальныеПеременные(Д, \"Итог\", nil, 1);\n"
                    "  неудача УстановитьГлобальныеПеременные(Д, \"Итог\"); конец;\n"
                    "  Результат := ГлобальнаяПеременная(\"ИмяПоля\") + \":\" + "
                    "ГлобальнаяПеременная(\"Операции\").RecordCount;")
                .AsString(),
            "Итог:2");
  // A global that the two-argument call did not fill reads as null or empty, not as an error.
  EXPECT_TRUE(Eval("ГлобальнаяПеременная(\"FieldsDescr\")").IsNullOrEmpty());
  Eval("УстановитьГлобальныеПеременные(nil, \"\")");
  EXPECT_TRUE(Eval("ГлобальнаяПеременная(\"Операции\")").IsNullOrEmpty()) << "let go";
}

TEST_F(DataSetAdapter, AnAdapterGivenItsSetFreesItWithItsLastReference) {
  // Reports its destruction through a flag of the caller, which has to outlive the set; that is
  // how the test sees the moment of freeing.
  struct TWatchedSet : TStaticSet {
    explicit TWatchedSet(bool& freed) : freed_(freed) {}
    ~TWatchedSet() override { freed_ = true; }
    bool& freed_;
  };
  bool freed = false;
  auto owned = std::make_unique<TWatchedSet>(freed);
  owned->AddField("Код", FieldType::String, 10);
  owned->Open();
  // Moving the pointer hands the set over: `owned` is empty afterwards, and the set lives as long
  // as the adapter does.
  std::vector<Variant> args{Variant(GetDataSetAdapter(nullptr, std::move(owned)))};
  EXPECT_EQ(Run("П(Д: СтатическиеДанные): вариант;\nначало\n  Д.Append;\n  Д.FieldValue(\"Код\") := \"А\";\n"
                "  Д.Post;\n  Результат := Д.RecordCount;\nконец.",
                args)
                .AsInt32(),
            1);
  EXPECT_FALSE(freed) << "the script's argument still holds the adapter";
  // Both sides have to let go before the set can be freed: the argument vector here, and the
  // executor, which Reset clears of what it may still hold from the run.
  args.clear();
  executor->Reset();
  EXPECT_TRUE(freed);
}
