// The structure of a hierarchical interface: details in position order, child counts, a missing
// record, and a record declaring more details than it has.

#include <gmock/gmock.h>

#include "metaeditors/documents/tests/uDocFormsFixtures.h"
#include "metaeditors/documents/uInterfaceStruct.h"

using namespace mv;
using namespace mv::documents;
using namespace mv::documents::testing;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

// Offers the hand book collection with empty answers, which is enough for a TInterfaceStruct to be
// created and its structure to be read.
class TProjectWithHandBooks : public ComImplements<TBaseObject, IHandBookCollection> {
 public:
  ComPtr<IHandBook> GetHandBook(const std::string&) override { return {}; }
  ComPtr<IOrganizationsService> Organizations() override { return {}; }
  Variant GetSetting(int32_t) override { return Variant::Null(); }
  bool SelectOrganizationAndAccount(const std::string&, int64_t&, int64_t&) override { return false; }
  void SelectClsCodes(const std::string&, int32_t, const std::string&, std::string&, const std::string&, bool&) override {}
};

// Has a registry but no hand book collection, so creating a TInterfaceStruct with it must fail.
class TBareProject : public ComImplements<TBaseObject, IRegistry> {
 public:
  ComPtr<IRegistryNode> Root() override { return {}; }
};

// A caption with three details stored out of their position order, and one detail of detail 1.
std::vector<TStructRow> Rows(int32_t rootDetailCount) {
  // Each row holds the id, the name, the declared number of details, the position and the id of
  // the owner, -1 for the root. Only the declared number of the root varies; its stored details
  // are always 1, 2 and 3.
  return {{0, "Документ", rootDetailCount, 0, -1}, {3, "Третья", 0, 3, 0}, {1, "Первая", 1, 1, 0},
          {2, "Вторая", 0, 2, 0},                  {4, "Вложенная", 0, 1, 1}};
}

}  // namespace

TEST(InterfaceStruct, DetailsComeInPositionOrderAndAnswerTheirFields) {
  struct Case {
    int32_t id;
    int32_t declared;
    std::vector<int32_t> details;
  };
  // The declared number limits the result after ordering: with 2 declared, the root gives 1 and 2
  // and leaves out 3, though 3 is stored first.
  for (const Case& c : std::vector<Case>{{0, 2, {1, 2}}, {0, 3, {1, 2, 3}}, {1, 1, {4}}, {2, 0, {}}}) {
    SCOPED_TRACE(c.id);
    TStaticSet set;
    std::vector<TStructRow> rows = Rows(c.id == 0 ? c.declared : 3);
    MakeStructure(set, rows);
    TInterfaceStruct structure(MakeCom<TProjectWithHandBooks>().Get(), set);
    EXPECT_THAT(structure.GetDetails(c.id), ElementsAreArray(c.details));
  }
  TStaticSet set;
  MakeStructure(set, Rows(3));
  TInterfaceStruct structure(MakeCom<TProjectWithHandBooks>().Get(), set);
  EXPECT_EQ(structure.GetGUID(structure.GetRootId()), "{GUID-ROOT}");
  EXPECT_EQ(structure.GetName(2), "Вторая");
  EXPECT_EQ(structure.GetInterface(3), "Вид3");
  EXPECT_EQ(structure.GetCaptionId(4), 1);
  EXPECT_EQ(structure.GetStateDetNumber(4), 40);
  EXPECT_EQ(structure.GetMasterField(1), "ID");
  EXPECT_EQ(structure.GetDetailField(1), "CaptionRef");
  EXPECT_EQ(structure.GetChildCount(0), 3);
  EXPECT_EQ(structure.GetChildCount(1), 1);
  EXPECT_EQ(structure.GetChildCount(2), 0);
}

TEST(InterfaceStruct, MissingRecordsMoreDeclaredDetailsAndAProjectWithoutHandBooksRaise) {
  TStaticSet set;
  // Declaring more details than are stored is an error, unlike declaring fewer. It comes up only
  // when the details are asked for, so the structure can be created outside the try block.
  MakeStructure(set, Rows(4));
  TInterfaceStruct structure(MakeCom<TProjectWithHandBooks>().Get(), set);
  try {
    structure.GetDetails(0);
    ADD_FAILURE() << "four details declared, three present";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), HasSubstr("указано 4 детализаций, найдено 3"));
  }
  try {
    // No row has the id 77. The method name in the exception is that of the shared lookup, GotoId,
    // not of the getter called here.
    structure.GetName(77);
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Не удалось найти детализацию с Id = 77");
    EXPECT_EQ(e.MethodName(), "GotoId");
  }
  try {
    // The record set is the same as above, so only the project can cause this failure, and the
    // constructor itself reports it.
    TInterfaceStruct without(MakeCom<TBareProject>().Get(), set);
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), HasSubstr("IHandbookCollection"));
    EXPECT_EQ(e.MethodName(), "Create");
  }
}
