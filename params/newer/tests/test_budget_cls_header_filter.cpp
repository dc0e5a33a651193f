// The header filter by budget classification over input-form headers with details one and two
// levels deep: which headers stay, fields renamed or dropped per detail layer by the sources rows
// of the form, the form context taken as data, the cancel of the host's progress indicator, a
// run refused inside another, and a header list that saves nothing afterwards.

#include <algorithm>
#include <functional>

#include "params/newer/tests/uPanelsTestSupport.h"
#include "params/newer/uBudgetClsHeaderFilter.h"
#include "platform/host/uHostItf.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;
using namespace mv::testing;

namespace {

using TNames = std::vector<std::string>;
// Listed in byte order because Names sorts what it reads and the vectors are compared element by
// element. A header added to the fixture has to be put in its sorted place here.
const TNames kAll{"Вторая", "Ноль", "Первая", "Пустая"};

// Writes every call of the indicator except Cancelled as text into one list, so a single
// comparison checks the order, the positions and the closing.
class TProgress : public ComImplements<ComObjectRoot, IServerProgress> {
 public:
  void Begin(int32_t mode) override { calls.push_back("Begin " + std::to_string(mode)); }
  void Close() override { calls.push_back("Close"); }
  void SetPosition(int32_t position, int32_t maximum) override {
    // The position is recorded before the callback runs, so it stays in the list even when the
    // callback throws out of the run.
    calls.push_back(std::to_string(position) + "/" + std::to_string(maximum));
    if (onPosition) onPosition(position);
  }
  void SetText(const std::string& text) override { calls.push_back(text); }
  // Answers with a plain flag that a test can change from onPosition, that is, in the middle of a
  // run.
  bool Cancelled() override { return cancelled; }
  std::vector<std::string> calls;
  std::function<void(int32_t)> onPosition;
  bool cancelled = false;
};

class HeaderFilter : public PanelsTest {
 protected:
  // Queued in the constructor because gtest calls SetUp only after construction, so the fixture
  // list is complete by then.
  HeaderFilter() { extraFixtures_.push_back(std::string(MV_TEST_FIXTURE_DIR) + "/newer_rest_fixture.sql"); }

  // The entries become the context the layer opens with, and the header filter takes its settings
  // from there. Tests that build entry names at run time add them later through GetContextParams,
  // before they call Filter.
  ComPtr<ILayer> OpenHeaders(std::initializer_list<std::pair<const char*, Variant>> entries) {
    auto context = CoVariables::Create();
    for (const auto& [name, value] : entries) context->Set(name, value);
    ComPtr<ILayer> headers = manager_->CreateLayer(Variant("Тест.ФормыВвода"));
    headers->Open(context.Get(), false);
    return headers;
  }
  // Runs the filter by its registered name with the layer as its one argument. Nothing is
  // returned: the outcome is read from the layer's own data set with Names.
  static void Filter(ILayer* headers) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", ComPtr<ILayer>(headers));
    CreateObjectAs<IController>(kHeaderFilterName)->Execute(params.Get());
  }
  // Walks the data set from the first row and leaves its cursor at the end. Sorting makes the
  // comparison independent of the order in which the layer loaded its rows.
  static TNames Names(ILayer* headers) {
    TNames names;
    TStaticSet& rows = *headers->GetData();
    for (rows.First(); !rows.Eof(); rows.Next()) names.push_back(rows.FieldByName("Имя").AsString());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Opens a second layer with an empty context, so the names come from what is stored and not from
  // the data set the filter has worked on.
  TNames StoredNames() {
    TNames names;
    ComPtr<ILayer> headers = OpenHeaders({});
    return Names(headers.Get());
  }
  void Publish(TProgress* progress) {
    // The cast selects the IServerProgress base, so the pointer handed over matches the IID.
    // Withdraw makes the same cast and so names the same pointer.
    project_->PublishInterface(IServerProgress::IID, static_cast<IServerProgress*>(progress));
  }
  void Withdraw(TProgress* progress) {
    project_->WithdrawInterface(IServerProgress::IID, static_cast<IServerProgress*>(progress));
  }
};

TEST_F(HeaderFilter, HeadersStayWhenALineOfTheirDetailPathPassesTheMappedRestrictions) {
  // With the path "Строки", КБК 0102 alone keeps Ноль and Первая. Adding КЭСР 211 keeps just Ноль,
  // since Первая has no single line that meets both. In the two-level rows КЭСР 999 changes
  // nothing, because that field does not reach the section lines, while Сумма, which the lines
  // lack, drops all headers.
  struct Case {
    const char* what;
    const char* path;
    const char* form;
    std::vector<std::pair<const char*, const char*>> fields;
    TNames kept;
  } cases[] = {
      {"one level", "Строки", "Смета", {{"КБК", "0102"}}, {"Ноль", "Первая"}},
      {"one level, two fields on one line", "Строки", "Смета", {{"КБК", "0102"}, {"КЭСР", "211"}}, {"Ноль"}},
      {"with an operation", "Строки", "Смета", {{"КБК", "02"}, {"КБК.Ограничение", "starting"}}, {"Вторая"}},
      {"two levels, the code kept as «Код»", "Разделы.Строки", "Смета", {{"КБК", "0104"}}, {"Вторая"}},
      {"two levels, «КЭСР» not in the section lines", "Разделы.Строки", "Смета",
       {{"КБК", "0102"}, {"КЭСР", "999"}}, {"Первая"}},
      {"rows of every form apply without a form", "Разделы.Строки", "", {{"КБК", "0102"}}, {"Первая"}},
      {"the form context is data, not filter text", "Разделы.Строки", "Другая' or Контекст='Другая",
       {{"КБК", "0104"}}, {"Вторая"}},
      {"a field the lines lack fails every header", "Разделы.Строки", "Смета", {{"Сумма", "40"}}, {}},
  };
  for (const Case& c : cases) {
    auto context = CoVariables::Create();
    ComPtr<ILayer> headers =
        OpenHeaders({{"$BudgetClsFilter", Variant(int32_t{1})},
                     {"$BudgetClsFilter.ПутьКДетализации", Variant(c.path)},
                     {"$BudgetClsFilter.КонтекстФормВвода", Variant(c.form)}});
    // The restriction goes in under a prefixed name. A field such as "КБК.Ограничение" gives the
    // operation for КБК: "02" with "starting" is matched as a beginning instead of as a whole
    // code.
    for (const auto& [field, value] : c.fields)
      headers->GetContextParams()->Set(std::string("$BudgetClsField.") + field, Variant(value));
    Filter(headers.Get());
    EXPECT_EQ(Names(headers.Get()), c.kept) << c.what;
    // Headers that left the list must not count as edits, or the layer would offer them for
    // saving.
    EXPECT_FALSE(headers->GetUpdatesPending()) << c.what;
  }
}

TEST_F(HeaderFilter, WithoutAnActiveFilterOrAPathTheHeadersStay) {
  // Three ways to be inactive: no switch entry, a switch of 0, and a switch of 1 with an empty
  // path. A field is chosen in all three, so a full list shows that the switch or the path stopped
  // the filter, not a lack of restrictions.
  for (const auto& [on, path] : {std::pair{Variant(), "Строки"}, {Variant(int32_t{0}), "Строки"},
                                 {Variant(int32_t{1}), ""}}) {
    ComPtr<ILayer> headers = OpenHeaders({{"$BudgetClsFilter.ПутьКДетализации", Variant(path)},
                                          {"$BudgetClsField.КБК", Variant("0102")}});
    // For the first case the entry is left out altogether, which is a different situation from an
    // entry holding 0.
    if (!on.IsNullOrEmpty()) headers->GetContextParams()->Set("$BudgetClsFilter", on);
    Filter(headers.Get());
    EXPECT_EQ(Names(headers.Get()), kAll) << path;
  }
  // The reverse case: switch and path are set, but without a field there is nothing to test the
  // headers against.
  ComPtr<ILayer> headers = OpenHeaders({{"$BudgetClsFilter", Variant(int32_t{1})},
                                        {"$BudgetClsFilter.ПутьКДетализации", Variant("Строки")}});
  Filter(headers.Get());
  EXPECT_EQ(Names(headers.Get()), kAll) << "no field chosen";
}

TEST_F(HeaderFilter, FailingHeadersLeaveTheListWithoutAChangeACommitWouldSave) {
  ComPtr<ILayer> headers = OpenHeaders({{"$BudgetClsFilter", Variant(int32_t{1})},
                                        {"$BudgetClsFilter.ПутьКДетализации", Variant("Строки")},
                                        {"$BudgetClsField.КБК", Variant("0203")}});
  Filter(headers.Get());
  // An assertion, because the commit below proves nothing unless headers have left the list first.
  ASSERT_EQ(Names(headers.Get()), TNames{"Вторая"}) << "the header with ID 0 failed too";
  // Had the three missing headers been marked as deleted rows, this commit would delete them from
  // the database and StoredNames would come back shorter.
  headers->CommitUpdates(false);
  EXPECT_EQ(StoredNames(), kAll);
}

TEST_F(HeaderFilter, TheProgressIndicatorShowsTheRunAndItsCancelStopsTheWalk) {
  auto progress = MakeCom<TProgress>();
  // The capture is by reference: a copied ComPtr inside the object's own callback would make the
  // object keep itself alive. The flag turns true at position 2 of 4, after two headers have been
  // walked.
  progress->onPosition = [&](int32_t position) { progress->cancelled = position == 2; };
  Publish(progress.Get());
  ComPtr<ILayer> headers = OpenHeaders({{"$BudgetClsFilter", Variant(int32_t{1})},
                                        {"$BudgetClsFilter.ПутьКДетализации", Variant("Строки")},
                                        {"$BudgetClsField.КБК", Variant("0203")}});
  Filter(headers.Get());
  Withdraw(progress.Get());
  // A full run with 0203 leaves Вторая alone. Here Пустая stays as well, because the walk ended
  // before reaching it: a cancel keeps the removals already decided and leaves the unvisited
  // headers in place.
  EXPECT_EQ(Names(headers.Get()), (TNames{"Вторая", "Пустая"})) << "the two headers walked and failed left";
  EXPECT_EQ(progress->calls, (TNames{"Begin 1", "Фильтрация данных по бюджетной классификации", "0/4", "1/4", "2/4",
                                     "Close"}));
}

TEST_F(HeaderFilter, ARunStartedInsideAnotherIsRefusedAndTheOuterRunEndsCleanly) {
  auto progress = MakeCom<TProgress>();
  ComPtr<ILayer> headers = OpenHeaders({{"$BudgetClsFilter", Variant(int32_t{1})},
                                        {"$BudgetClsFilter.ПутьКДетализации", Variant("Строки")},
                                        {"$BudgetClsField.КБК", Variant("0203")}});
  progress->onPosition = [&](int32_t position) {
    // The inner run is started from within the outer one's position report. Its exception
    // therefore passes through SetPosition and ends the outer run too, which is why the outer call
    // is the one wrapped in try.
    if (position == 1) Filter(headers.Get());
  };
  Publish(progress.Get());
  try {
    Filter(headers.Get());
    ADD_FAILURE() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "Фильтрация заголовков по бюджетной классификации уже выполняется");
  }
  // The indicator has to be closed on the error path as well, otherwise the host would go on
  // showing a run that has ended.
  EXPECT_EQ(progress->calls.back(), "Close");
  // Without this the next run would start a nested one again and fail in the same way.
  progress->onPosition = nullptr;
  // Unlike a cancel, an error removes nothing, not even the header walked before position 1 was
  // reported.
  EXPECT_EQ(Names(headers.Get()), kAll) << "nothing left the list";
  // Succeeds only if the failed run has given up its mark of being in progress.
  Filter(headers.Get());
  Withdraw(progress.Get());
  EXPECT_EQ(Names(headers.Get()), TNames{"Вторая"}) << "the next run works";
}

}  // namespace
