// View descriptions of the hierarchical form: a sample description with every element, the
// attribute readers' defaults and option words, the load errors with the interface and level,
// link fields and column exchange, and hostile texts (entities, deep nesting, huge texts).

#include <gmock/gmock.h>

#include "engine/fields/uLinkedFieldInfo.h"
#include "metaeditors/documents/uDocumentLinkedFieldKinds.h"
#include "metaeditors/documents/uViewInfo.h"

using namespace mv;
using namespace mv::documents;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// The odd values are deliberate, and the expectations below depend on them: Width="wide" and "abc"
// are no numbers, LockAllFields="yes" is not a true value, loIsActiveX only contains an option
// word, Type="Always" is no known kind, and the enumeration column Missing has no grid column.
// Both SelectRoot and SelectDetail are present, so that one text serves the caption test and the
// detail test.
const char* kCaptionXml = R"(<View>
  <DataSet>
    <Field Name="ID" Type="Integer"/>
    <Field Name="Code" Type="String" Size="20" DisplayLabel="Код" Required="true"/>
    <Field Name="Summa" Type="Currency" DisplayLabel="Сумма"/>
    <Field Name="KfsrCode" Type="Integer"/>
    <Field Name="KfsrName" Type="String" Size="255"/>
    <Field Name="Kind" Type="Integer"/>
    <Field Name="Closed" Type="Integer"/>
  </DataSet>
  <Grid>
    <Column FieldName="Code" Width="60"/>
    <Column FieldName="Summa" Title="Итого" Editable="False"/>
    <Column FieldName="KfsrCode" Width="wide"/>
    <Column FieldName="KfsrName" Hidden="TRUE"/>
    <Column FieldName="Kind"/>
  </Grid>
  <CalcTotalFieldNames>Summa, "Sum 2"</CalcTotalFieldNames>
  <SQLScript>
    <Modify>[ModifyData] {update DOCS set CODE = @Code where ID = @ID}</Modify>
    <SelectRoot MainTableAlias="d">[PumpData] {select ID, CODE from DOCS d}</SelectRoot>
    <SelectDetail>[PumpData] {select 1 from Single}</SelectDetail>
  </SQLScript>
  <plugins><plugin Name="x">текст</plugin></plugins>
  <LinkedFields>
    <LinkedField Type="Cls" ParentName="KfsrCode" ClsName="KFSR">
      <Link Kind="Name" Name="KfsrName" Options="loIsActive,loShowDifference"/>
      <Link Kind="Code2" Name="Kind" Options="loIsActiveX loClearReadOnly"/>
    </LinkedField>
  </LinkedFields>
  <ExpandedColumns>
    <ExpandedColumn Name="Kfsr" DisplayLabel="КФСР" ValueFormat="#KfsrCode #KfsrName" Width="abc"
                    InheritColumn="KfsrCode" NeedHideAndSortColumns="True">
      <Column>KfsrCode</Column>
      <Column>KfsrName</Column>
    </ExpandedColumn>
  </ExpandedColumns>
  <Locks UseCache="False">
    <Lock CauseField="Closed" CauseValue="1" LockAllFields="yes" LockInsert="true"><ExceptField>Summa</ExceptField></Lock>
    <Lock CauseField="Kind"/>
  </Locks>
  <DefaultValues>
    <DefaulValue FieldName="Kind" Value="7" Type="init"/>
    <DefaulValue FieldName="Code" Value="A-1"/>
    <DefaulValue FieldName="Summa" Value="0" Type="Always"/>
    <DefaulValue FieldName="Closed" Value="Closed" Type="Post" Source="Caption"/>
  </DefaultValues>
  <EnumColumns>
    <EnumColumn ColName="Kind" EnumName="Виды" Style="CheckPickList"/>
    <EnumColumn ColName="Missing" EnumName="Другие"/>
  </EnumColumns>
  <NotPasteFields>Code,Summa</NotPasteFields>
  <NumberField>Code</NumberField>
  <FacialAccField>KfsrCode</FacialAccField>
  <LockDateField> Closed </LockDateField>
</View>)";

// Registration comes before the factory is created and is repeated with every load, so it has to
// tolerate repeated calls. Callers pass Factory().Get() straight into LoadDescription; the
// temporary ComPtr lives until the end of that full expression, which covers the load but nothing
// after it.
ComPtr<ILinkedFieldHandlerFactory> Factory() {
  RegisterDocumentLinkedFieldClasses();
  return CreateDocumentLinkedFieldFactory(false);
}

// Builds a small description that loads: ID plus three fields without a Type, and a grid in the
// same order. The extra text goes after Grid, inside the root element. The order ID, A, B, C and
// the count of four are relied on by the column exchange and control result tests.
std::string Minimal(const std::string& more = {}) {
  return "<V><DataSet><Field Name=\"ID\" Type=\"Integer\"/><Field Name=\"A\"/><Field Name=\"B\"/>"
         "<Field Name=\"C\"/></DataSet><Grid><Column FieldName=\"ID\"/><Column FieldName=\"A\"/>"
         "<Column FieldName=\"B\"/><Column FieldName=\"C\"/></Grid>" +
         more + "</V>";
}

// Turns a failed load into its message. Exceptions of other types pass through and fail the test.
// The name Вид3 and the default level 1 reappear in the prefix the callers expect, so they can
// only be changed together.
std::string LoadError(TSingleViewInfo& view, const std::string& xml, int level = 1) {
  try {
    view.LoadDescription(3, 0, {}, Factory().Get(), level, xml, "Вид3");
  } catch (const EBaseException& e) {
    return e.what();
  }
  // An empty text means the load succeeded; it fails the callers' StartsWith check, so a
  // description accepted by mistake is reported.
  return {};
}

}  // namespace

// Loads the sample as a caption at level 0 and then checks it group by group: data fields, grid
// columns, SQL, linked fields, expanded columns, locks, defaults and the single-value elements.
// The ASSERT lines guard the indexed or dereferenced access that follows them.
TEST(ViewInfo, SampleDescriptionLoadsEveryElementWithItsDefaults) {
  TStaticSet data;
  TCaptionViewInfo view(nullptr, data, "cgCaptions");
  // The second argument, 5, is the state number that StateNumber() returns below.
  view.LoadDescription(0, 5, {}, Factory().Get(), 0, kCaptionXml, "Заголовок");

  EXPECT_TRUE(view.IsRoot());
  EXPECT_EQ(view.StateNumber(), 5);
  EXPECT_EQ(data.FieldByName("Code").Size(), 20);
  EXPECT_EQ(data.FieldByName("Code").DisplayLabel(), "Код");
  EXPECT_TRUE(data.FieldByName("Code").Required());
  EXPECT_EQ(data.FieldByName("Summa").DataType(), FieldType::Currency);

  TDocColumnSet& columns = view.Columns();
  // At least five rather than exactly five: Items(0) to Items(3) are read by position, in the
  // order of the Column elements, and further columns would do no harm.
  ASSERT_GE(columns.Count(), 5);
  // A grid column's name is the prefix given to the constructor followed by the field name:
  // "cgCaptions" + "Code".
  EXPECT_EQ(columns.Items(0).grid.name, "cgCaptionsCode");
  EXPECT_EQ(columns.Items(0).grid.caption, "Код") << "the field's label without a Title";
  EXPECT_EQ(columns.Items(0).grid.width, 60);
  EXPECT_EQ(columns.Items(1).grid.caption, "Итого");
  // This column has Editable="False", which shows as a cleared lowest bit; the Hidden="TRUE" of
  // the column at index 3 shows as bit 0x80 set.
  EXPECT_EQ(columns.Items(1).grid.options & 1u, 0u);
  EXPECT_EQ(columns.Items(2).grid.width, 100) << "a width that is no number";
  EXPECT_EQ(columns.Items(3).grid.options & 0x80u, 0x80u);

  // The quoted name keeps its inner blank and loses its quotes, and the blank after the comma is
  // dropped.
  EXPECT_THAT(view.TotalFieldNames(), ElementsAre("Summa", "Sum 2"));
  // Nothing in the sample asks for an order, so ID is what a plain load sets.
  EXPECT_EQ(data.IndexFieldNames(), "ID");
  // The SQL of a caption joins the Modify part with SelectRoot; the text of SelectDetail must stay
  // out, which the word Single reveals.
  EXPECT_THAT(data.SQL(), HasSubstr("update DOCS"));
  EXPECT_THAT(data.SQL(), HasSubstr("from DOCS d"));
  EXPECT_THAT(data.SQL(), Not(HasSubstr("Single")));
  EXPECT_EQ(view.MainTableAlias(), "d");
  EXPECT_EQ(view.Plugins(), "текст");

  ASSERT_EQ(view.LinkedFields().size(), 1u);
  // The view hands out handlers by interface, while the links and their flags are reachable only
  // through the concrete class, hence the cast.
  auto* handler = dynamic_cast<TLinkedFieldInfo*>(view.LinkedFields()[0].second.Get());
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->GetMainFieldName(), "KfsrCode");
  ASSERT_EQ(handler->Links().size(), 2u);
  // 0x09 is 0x01 for loIsActive plus 0x08 for loShowDifference. The second link gives 0x41: 0x01
  // because loIsActiveX contains loIsActive, plus 0x40 for loClearReadOnly, with a blank instead
  // of a comma between the words.
  EXPECT_EQ(handler->Links()[0]->flags, 0x09);
  EXPECT_EQ(handler->Links()[1]->flags, 0x41) << "option words are found anywhere in the text";

  ASSERT_EQ(view.ExpandedColumns().Count(), 1);
  const TExpandedColumnInfo& expanded = view.ExpandedColumns().Items(0);
  EXPECT_EQ(expanded.width, 100);
  // The sample gives neither a field size nor a classifier mark for this column, so -1 and false
  // are the defaults.
  EXPECT_EQ(expanded.fieldSize, -1);
  EXPECT_TRUE(expanded.needHideAndSortColumns);
  EXPECT_FALSE(expanded.clsField);

  EXPECT_TRUE(view.HasLocks());
  // Lock rules look at the values of the current record, so the set has to be open and hold a
  // record before they are asked. Closed = 1 meets CauseValue="1" and makes the first rule active.
  data.Open();
  data.Append();
  data.FieldByName("Closed").SetAsInteger(1);
  // LockAllFields="yes" reads false: the rule locks only the fields it lists.
  EXPECT_FALSE(view.Locks()->IsFieldLocked("Code"));
  // Summa stands in an ExceptField element. With LockAllFields false the list turns round: it
  // names the fields to lock instead of those to spare.
  EXPECT_TRUE(view.Locks()->IsFieldLocked("Summa"));
  EXPECT_FALSE(view.Locks()->IsInsertLocked()) << "a cause of the own level never stops insertion";
  data.Cancel();
  data.Close();

  // The sample holds four entries and three remain. Their order is not that of the document:
  // Closed, written last with an explicit Post, comes before Code, which has no Type. The
  // lower-case "init" of Kind is accepted.
  ASSERT_EQ(view.DefaultValues().size(), 3u) << "a type other than Init and Post is skipped";
  EXPECT_EQ(view.DefaultValues()[0].defType, kDefaultOnInit);
  EXPECT_EQ(view.DefaultValues()[0].fieldName, "Kind");
  EXPECT_EQ(view.DefaultValues()[1].fieldName, "Closed");
  EXPECT_EQ(view.DefaultValues()[1].source, "Caption");
  EXPECT_EQ(view.DefaultValues()[2].fieldName, "Code");
  EXPECT_EQ(view.DefaultValues()[2].defType, kDefaultOnPost) << "no Type: a Post default";

  // Both entries are kept, even the one for Missing; whether a grid column exists matters only
  // later, in CreateEnums.
  EXPECT_EQ(view.EnumColumns().size(), 2u);
  EXPECT_EQ(view.EnumStyles().at("Kind"), "CheckPickList");
  EXPECT_THAT(view.NotPasteFields(), ElementsAre("Code", "Summa"));
  EXPECT_EQ(view.NumberField(), "Code");
  EXPECT_EQ(view.FacialAccField(), "KfsrCode");
  // The blanks around the name in the element's text are trimmed.
  EXPECT_EQ(view.LockDateField(), "Closed");
}

// The default counts only for an absent attribute. One that is present with any text other than
// "true" reads false even when the default is true, as a and b show.
TEST(ViewInfo, BooleanReaderTakesTrueInAnyCaseOnly) {
  TXmlDocument document = TXmlDocument::LoadFromText(
      R"(<L a="false" b="yes" c="TRUE" d="True"/>)", "test");
  const TXmlNode lock = document.DocumentElement();
  EXPECT_FALSE(XmlBoolean(lock, "a", true));
  EXPECT_FALSE(XmlBoolean(lock, "b", true));
  EXPECT_TRUE(XmlBoolean(lock, "c", false));
  EXPECT_TRUE(XmlBoolean(lock, "d", false));
  EXPECT_TRUE(XmlBoolean(lock, "missing", true));
  // Unlike the boolean reader, the integer reader falls back to the given default for a text it
  // cannot read: "false" gives 100.
  EXPECT_EQ(XmlInteger(lock, "a", 100), 100);
  EXPECT_EQ(LinkOptionBits("loIsActive,loShowDifference"), 0x09);
  EXPECT_EQ(LinkOptionBits("loisactive"), 0) << "option words are case-sensitive";
}

// Loads the caption's sample into a detail view, where SelectDetail is chosen instead of
// SelectRoot, and then loads a second description into the same view to show that nothing of the
// first survives.
TEST(ViewInfo, DetailTakesSelectDetailAndModifyAloneIsOneLine) {
  TStaticSet data;
  TDetailViewInfo view(2, nullptr, data, "cgDetail3");
  view.LoadDescription(7, 0, {}, Factory().Get(), 1, kCaptionXml, "Вид7");
  EXPECT_THAT(data.SQL(), HasSubstr("from Single"));
  EXPECT_EQ(view.DetailIndex(), 2);
  EXPECT_EQ(view.Columns().Items(0).grid.name, "cgDetail3Code");

  // This description has no select and no Locks element, so the SQL and locks from the first load
  // would show up if they were not replaced.
  view.LoadDescription(7, 0, {}, Factory().Get(), 1,
                       Minimal("<SQLScript><Modify>[DeleteData] {delete from T where ID = @ID}</Modify></SQLScript>"),
                       "Вид7");
  // Exact equality: without a select part nothing is added to the Modify text, not even a line
  // break.
  EXPECT_EQ(data.SQL(), "[DeleteData] {delete from T where ID = @ID}");
  EXPECT_FALSE(view.HasLocks());
  // Locks() is not null even here, so HasLocks() is the way to ask whether the description defined
  // locks.
  EXPECT_NE(view.Locks(), nullptr) << "an empty locks object without a Locks element";
}

// Each description breaks one rule, and the message must carry both the common prefix and the
// particular cause. One view serves all the cases, so a failed load must leave it able to take the
// next.
TEST(ViewInfo, LoadFailuresNameTheInterfaceAndLevel) {
  TStaticSet data;
  TDetailViewInfo view(0, nullptr, data, "cgDetail");
  struct Case {
    std::string xml;
    std::string message;
  };
  // Each case keeps the rest valid so that the intended check is reached: the unknown link type
  // has an existing ParentName, and the missing ParentName comes with the known type Cls. The last
  // text is unfinished XML and fails in the parser.
  const std::vector<Case> cases = {
      {Minimal("<LinkedFields><LinkedField Type=\"Nothing\" ParentName=\"A\"/></LinkedFields>"),
       "uHierarhyClasses:TSingleViewInfo.LoadFromXml: не могу создать Linked поле с типом Nothing"},
      {Minimal("<LinkedFields><LinkedField Type=\"Cls\"/></LinkedFields>"),
       "Отсутствует обязательный атрибут ParentName элемента LinkedField"},
      {Minimal("<Locks><Lock LockInsert=\"True\"/></Locks>"), "Отсутствует обязательный атрибут CauseField элемента Lock"},
      {"<V><Grid/></V>", "В описании нет элемента DataSet"},
      {"<V><DataSet><Field Name=\"A\" Type=\"Complex\"/></DataSet><Grid/></V>", "Неизвестный тип поля \"Complex\""},
      {"<V><DataSet>", "отклонён"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    const std::string message = LoadError(view, c.xml);
    EXPECT_THAT(message, StartsWith("Произошла ошибка загрузки интерфейса Вид3 на уровне 1: "));
    EXPECT_THAT(message, HasSubstr(c.message));
  }
}

// Three texts must be refused with the same wording: one declaring an external entity, one of
// 2,000,000 unclosed nested elements (6,000,000 characters), and one whose single element holds 5
// << 20 = 5,242,880 characters.
TEST(ViewInfo, HostileDescriptionsAreRefusedWithoutReadingAnything) {
  TStaticSet data;
  TDetailViewInfo view(0, nullptr, data, "cgDetail");
  const std::string entity =
      "<?xml version=\"1.0\"?><!DOCTYPE V [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>"
      "<V><DataSet><Field Name=\"ID\" Type=\"Integer\" DisplayLabel=\"&secret;\"/></DataSet><Grid/></V>";
  std::string deep;
  for (int i = 0; i < 2'000'000; ++i) deep += "<a>";
  std::string huge = Minimal("<NotPasteFields>" + std::string(5u << 20, 'x') + "</NotPasteFields>");
  // Pointers spare copying texts of several megabytes into the list.
  for (const std::string* xml : std::vector<const std::string*>{&entity, &deep, &huge}) {
    const std::string message = LoadError(view, *xml);
    EXPECT_THAT(message, StartsWith("Произошла ошибка загрузки интерфейса Вид3 на уровне 1: "));
    EXPECT_THAT(message, HasSubstr("отклонён"));
    // Password files on Unix systems usually begin with "root:", so this text in the message would
    // mean that the entity had been expanded.
    EXPECT_THAT(message, Not(HasSubstr("root:")));
  }
  EXPECT_EQ(data.FieldCount(), 0) << "a refused description leaves no field behind";
}

TEST(ViewInfo, LinkFieldsAndColumnExchange) {
  TStaticSet data;
  TDetailViewInfo view(0, nullptr, data, "cg");
  view.LoadDescription(1, 0, {}, Factory().Get(), 1, Minimal(), "Вид1");
  // Neither Code nor CaptionRef is a field of this description: the lists are split and paired by
  // position, without looking the names up.
  view.SetLinkFields("ID,Code", "CaptionRef,Code");
  EXPECT_THAT(view.MasterFields(), ElementsAre("ID", "Code"));
  EXPECT_THAT(view.DetailFields(), ElementsAre("CaptionRef", "Code"));
  try {
    view.SetLinkFields("ID,Code", "CaptionRef");
    // Reached only if the unequal lists, two names against one, were accepted.
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(),
                 "Ошибка в настройках интерфейса: не совпадает количество полей связи в заголовке и детализации.");
  }
  try {
    // The valid indexes are 0 to 3. The order checked at the end also shows that this refused call
    // moved nothing.
    view.ExchangeColums(5, 2);
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TSingleViewInfo.ExchangeColums : превышен индекс колонки");
  }
  // A swap, not a move: A and C change places and B stays, giving ID, C, B, A. Moving C to index 1
  // would give ID, C, A, B.
  view.ExchangeColums(3, 1);
  std::vector<std::string> order;
  for (int i = 0; i < view.Columns().Count(); ++i) order.push_back(view.Columns().Items(i).grid.fieldName);
  EXPECT_THAT(order, ElementsAre("ID", "C", "B", "A"));
}

// Covers columns that the code adds itself, and enumeration entries whose column is not in the
// grid.
TEST(ViewInfo, ControlResultColumnsAndEnumsOnlyForColumnsThatExist) {
  TStaticSet data;
  TCaptionViewInfo view(nullptr, data, "cg");
  view.LoadDescription(0, 0, {}, Factory().Get(), 0,
                       Minimal("<EnumColumns><EnumColumn ColName=\"Nope\" EnumName=\"E\"/></EnumColumns>"), "Вид0");
  view.AddControlResultColumns();
  // The second call is the point: four columns from the description plus two added ones must make
  // 6, not 8.
  view.AddControlResultColumns();
  EXPECT_FALSE(data.FieldByName("ControlResult").Visible());
  EXPECT_EQ(data.FieldByName("ControlMessage").DisplayLabel(), "Результат бюджетного контроля");
  EXPECT_EQ(view.Columns().Count(), 6) << "added once";
  const TDocColumn* message = view.Columns().FindField("ControlMessage");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->grid.width, 80);
  EXPECT_EQ(message->grid.options & 1u, 0u);
  EXPECT_NO_THROW(view.CreateEnums(nullptr)) << "an enumeration column without a grid column is skipped";
}
