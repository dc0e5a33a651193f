// The layer buffer as scripts and controllers reach it: made by the object factory's
// "TLayerBuffer" over layers of a throw-away database and driven late-bound by name; its key,
// its rows, its groupings and its merge into a layer under every flag, with the messages the
// callers see.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "engine/layer/uLayerBufferItf.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/belmaro/uDispatchTable.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "sync/tests/uExchangeFixture.h"
#include "sync/uLayerBuffer.h"

using namespace mv;
using namespace mv::testing;
using ::testing::HasSubstr;

namespace {

// These aliases pick the three kinds of key the tests need: prices are keyed by the single field
// "Код", notes have no natural key, and plans are keyed by "Код" and "Год" together. Swapping one
// layer for another in a test changes how its rows are matched, not just its data.
constexpr const char* kPrices = "Тест.Буфер.Цены";
constexpr const char* kNotes = "Тест.Буфер.Заметки";
constexpr const char* kPlans = "Тест.Буфер.Планы";
// The role-4 field "Доп" is not read from the table: it starts empty.
constexpr const char* kPricesAsLoaded = "A=первая/10/-;B=вторая/20/-;C=-/30/-";

// Asks for a method or a property read in one call, so the same helper serves "RecordCount" and
// "CreateRecord". The arguments are held by value in a local vector, which gives the call a list
// of its own for the duration of the invocation.
Variant Call(IDispatch& object, std::string_view name, std::vector<Variant> args = {}) {
  return object.Invoke(name, DispatchKind::MethodOrPropertyGet, args);
}

// NULL becomes "-", so the expected strings keep a missing value apart from an empty text, which
// would show as nothing at all.
std::string Text(const TField& field) { return field.IsNull() ? "-" : field.AsString(); }

// The message of what `action` raises; empty when it raises nothing.
std::string Failure(const std::function<void()>& action) {
  // Turns a raised error into text that a matcher can look into. An assertion macro that fails
  // inside the action only leaves the action's own lambda; it is not an exception and does not
  // show in the returned text.
  try {
    action();
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

// Drives buffers the way their callers do: by name through Call, and through the internal
// interfaces only for what is wanted as C++ objects, the row set, the engine and the merge. The
// Prices and Notes helpers flatten a whole layer into one string, so a single comparison covers
// which rows exist and what they hold.
class LayerBuffer : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    // The script runs on the connection the base class sets up, so the base SetUp has to come
    // first.
    RunSqlScript(db_.Connection(), ReadFileBytes(std::string(MV_TEST_FIXTURE_DIR) + "/layer_buffer_fixture.sql"));
  }

  // The mode is a set of bits: 1 loads the layer's rows, 2 adds the "__SRC_ID__" field, 4 keeps
  // the required-field check. Mode 3 is therefore a loaded buffer with source ids.
  ComPtr<IDispatch> NewBuffer(ILayer* layer, int32_t mode) {
    auto factory = CreateObjectAs<ILayerBufferFactory>(kLayerBufferFactoryName);
    EXPECT_TRUE(factory) << "the exchange registers its buffers";
    return factory->CreateBuffer(layer, mode);
  }
  // Returns a reference into the buffer while the interface pointer used to reach it is released
  // at once. The caller has to hold the buffer for as long as it uses the rows, because the set is
  // freed with it.
  static TStaticSet& Rows(IDispatch& buffer) { return QueryAs<ILayerBufferInternal>(&buffer)->GetDataSet(); }
  // Gives access to the C++ buffer behind the dispatch object, for members that are exercised
  // directly instead of by name, such as ExpandMacros.
  static TLayerBuffer& Engine(IDispatch& buffer) { return QueryAs<ILayerBufferObject>(&buffer)->Buffer(); }
  static void Merge(IDispatch& buffer, ILayer& layer, int32_t flags) {
    QueryAs<ILayerBufferInternal>(&buffer)->GroupFromBuffer(&layer, flags);
  }

  // "Код=Наименование/Сумма/Доп" of the price layer's live rows, in code order.
  static std::string Prices(ILayer& layer) {
    // The map sorts by code, so the result does not depend on the order in which a merge appended
    // rows. Rows sharing a code fall together into the last one read, so a test that must rule out
    // a duplicate also checks RecordCount.
    TStaticSet& data = *layer.GetData();
    std::map<std::string, std::string> rows;
    TPositionGuard keep(data);
    for (data.First(); !data.Eof(); data.Next())
      rows[data.FieldByName("Код").AsString()] =
          Text(data.FieldByName("Наименование")) + "/" + Text(data.FieldByName("Сумма")) + "/" + Text(data.FieldByName("Доп"));
    std::string text;
    // Both branches of the conditional yield `text` itself, so the separator is added before every
    // row but the first: two rows give "A=…;B=…" with no trailing semicolon.
    for (const auto& [code, values] : rows) (text.empty() ? text : text += ";") += code + "=" + values;
    return text;
  }
  // "Группа:Текст:Количество" of the notes' live rows, in text order.
  static std::string Notes(ILayer& layer) {
    TStaticSet& data = *layer.GetData();
    // Notes have no unique key and texts may repeat, so a multimap is used: two rows with the same
    // text both stay visible in the result.
    std::multimap<std::string, std::string> rows;
    TPositionGuard keep(data);
    for (data.First(); !data.Eof(); data.Next())
      rows.emplace(Text(data.FieldByName("Текст")),
                   Text(data.FieldByName("Группа")) + ":" + Text(data.FieldByName("Текст")) + ":" + Text(data.FieldByName("Количество")));
    std::string text;
    for (const auto& [key, row] : rows) (text.empty() ? text : text += ";") += row;
    return text;
  }
  // Makes the buffer row of `code` current.
  static void Go(IDispatch& buffer, const char* code) { ASSERT_TRUE(Call(buffer, "LocateByKeys", {Variant(code)}).AsBool()) << code; }
  // Works on whichever row is current, so the caller has to position the set first, for instance
  // with Go. Post ends the edit, and the set is back in browse state for the next step.
  static void Put(TStaticSet& rows, const char* field, const Variant& value) {
    rows.Edit();
    rows.FieldByName(field).SetValue(value);
    rows.Post();
  }
  // Builds a plain variant array. It serves both as alternating names and values for CreateRecord
  // and as a list of key values for LocateByKeys, where the order is that of the key fields.
  static Variant Pairs(std::vector<Variant> items) { return Variant::MakeArray(std::move(items)); }
};

}  // namespace

TEST_F(LayerBuffer, ModeBitsShapeTheBufferAndItsRows) {
  ComPtr<ILayer> prices = Opened(kPrices);
  // Makes one field of the layer required before any buffer exists, so that the cases can show
  // whether the mode carries this into the buffer or drops it.
  prices->GetData()->FieldByName("Код").SetRequired(true);
  struct Case {
    int32_t mode;
    int rows;
    bool sourceIds;
    bool required;
  };
  // Bit 1 accounts for the three rows, bit 2 for the source ids and bit 4 for the required check.
  // Mode 4 without bit 1 shows that the check does not bring rows with it.
  for (const Case& c : std::vector<Case>{{0, 0, false, false}, {1, 3, false, false}, {3, 3, true, false}, {4, 0, false, true}}) {
    ComPtr<IDispatch> buffer = NewBuffer(prices.Get(), c.mode);
    TStaticSet& rows = Rows(*buffer);
    EXPECT_EQ(Call(*buffer, "RecordCount").AsInt32(), c.rows) << c.mode;
    // The buffer has the layer's fields plus three service fields, and "__SRC_ID__" as a fourth
    // when bit 2 is set.
    EXPECT_EQ(rows.FieldCount(), prices->GetData()->FieldCount() + (c.sourceIds ? 4 : 3)) << c.mode;
    for (const char* name : {"_DeleteRecord_", "__BUF_ID__", "__IsSrc__"}) EXPECT_TRUE(rows.FindField(name)) << name;
    EXPECT_EQ(rows.FieldByName("Код").Required(), c.required) << c.mode;
    EXPECT_EQ(rows.HasOption(SetOptions::CheckRequired), c.required) << c.mode;
    // Modes 0 and 4 leave the buffer empty, so there is no loaded text to compare.
    if (c.rows == 0) continue;
    std::string loaded;
    for (rows.First(); !rows.Eof(); rows.Next())
      loaded += rows.FieldByName("Код").AsString() + rows.FieldByName("__IsSrc__").AsString() +
                (c.sourceIds ? rows.FieldByName("__SRC_ID__").AsString() : "") + Text(rows.FieldByName("__BUF_ID__"));
    // In "A11-" the parts are code A, source mark 1, source id 1 and a NULL buffer id; B and C
    // follow with source ids 2 and 3. Without bit 2 the id is left out, giving "A1-".
    EXPECT_EQ(loaded, c.sourceIds ? "A11-B12-C13-" : "A1-B1-C1-") << c.mode;
  }
}

// Checks that a descending sort reverses the values but not the place of NULL: rows without a
// value lead in both directions, at each level of a compound sort. The search by key must use the
// same rule, or it would look in the wrong part of the sorted rows.
TEST_F(LayerBuffer, ItsSortsPutRowsWithoutAValueFirstEitherWay) {
  ComPtr<IDispatch> buffer = NewBuffer(Opened(kPrices).Get(), 0);
  TStaticSet& rows = Rows(*buffer);
  auto add = [&rows](const char* code, const Variant& name, const Variant& amount) {
    rows.Append();
    rows.FieldByName("Код").SetAsString(code);
    rows.FieldByName("Наименование").SetValue(name);
    rows.FieldByName("Сумма").SetValue(amount);
    rows.Post();
  };
  // The six rows cover NULL in the name, in the amount, in both and in neither, with "x" repeated
  // and NULL names repeated so that the second sort field has something to decide.
  const Variant none = Variant::Null();
  add("A", none, Variant(10.0));
  add("B", Variant("x"), none);
  add("C", none, none);
  add("D", Variant("x"), Variant(5.0));
  add("E", Variant("y"), Variant(7.0));
  add("F", none, Variant(20.0));
  // Reads the codes in the order of the index now set, so the returned string is the sort order
  // itself.
  auto codes = [&rows] {
    std::string order;
    for (rows.First(); !rows.Eof(); rows.Next()) order += rows.FieldByName("Код").AsString();
    return order;
  };
  // A key search follows the same order: every row's own key values find a row holding them.
  auto everyKeyFound = [&rows](const std::vector<std::string>& keyFields) {
    // The keys are collected before any search, because FindKey moves the current row and would
    // upset a walk still in progress.
    std::vector<std::vector<Variant>> keys;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      keys.emplace_back();
      for (const std::string& name : keyFields) keys.back().push_back(rows.FieldByName(name).Value());
    }
    for (const auto& key : keys) {
      // The values of the row found are compared, not its code, since several rows may hold the
      // same key. Under "-Сумма" both B and C have a NULL amount, and either is a correct answer.
      if (!rows.FindKey(key)) return false;
      for (size_t i = 0; i < key.size(); ++i)
        if (rows.FieldByName(keyFields[i]).Value().Compare(key[i]) != 0) return false;
    }
    return true;
  };
  const std::vector<std::string> nameAndAmount{"Наименование", "Сумма"};
  for (const auto& [index, expected] : std::vector<std::pair<const char*, const char*>>{
           {"Наименование;Сумма", "CAFBDE"},
           {"-Наименование;-Сумма", "CFAEBD"},
           {"-Наименование;Сумма", "CAFEBD"},
           {"Наименование;-Сумма", "CFABDE"},
           {"-Сумма", "BCFAED"}}) {
    // For "-Наименование;-Сумма" the NULL names come first, as C (NULL amount), F (20), A (10);
    // then "y" with E; then "x" with B (NULL) before D (5). That reads "CFAEBD".
    rows.SetIndexFieldNames(index);
    EXPECT_EQ(codes(), expected) << index;
    // The number of key values has to fit the index: "-Сумма" is searched by the amount alone, the
    // other indexes by name and amount.
    EXPECT_TRUE(everyKeyFound(std::string(index) == "-Сумма" ? std::vector<std::string>{"Сумма"} : nameAndAmount))
        << index;
  }
  rows.SetIndexFieldNames("-Сумма");
  // In descending order 6 would lie between E with 7 and D with 5, so the search ends among real
  // rows and must still report that nothing was found.
  EXPECT_FALSE(rows.FindKey({Variant(6.0)})) << "a value no row holds";
  add("G", none, none);  // placed among the sorted rows as it is posted
  // G has a NULL amount like B and C and lands after them, ahead of F with 20: rows with equal
  // keys stay in the order they were added.
  EXPECT_EQ(codes(), "BCGFAED");
}

// Shows what makes up the buffer's key. The layer's natural key is the base, context parameters
// can append fields to it, and a header can take its own field away. A layer without a natural key
// keeps an empty key whatever the context says.
TEST_F(LayerBuffer, TheKeyComesFromTheNaturalKeyTheHeaderAndTheContext) {
  struct Case {
    const char* alias;
    std::vector<std::pair<const char*, Variant>> context;
    const char* keys;
  };
  const std::vector<Case> cases = {
      {kPrices, {}, "Код"},
      {kNotes, {}, ""},
      {kPlans, {}, "Код,Год"},
      {kPlans, {{"$BudgetRef", Variant("-1")}}, "Код,Год,BudgetRef"},
      {kPlans, {{"$BudgetRef", Variant("5")}}, "Код,Год"},
      {kPlans, {{"$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant(1)}}, "Код,Год,UpdateGroupIndex"},
      {kPlans, {{"$Version.ВыбратьБезОграничений", Variant("")}}, "Код,Год"},
      {kPlans,
       {{"$Version.ВыбратьБезОграничений", Variant("1")}, {"$BudgetRef", Variant(int32_t{-1})}},
       "Код,Год,BudgetRef,LayerVersion"},
      {kNotes, {{"$BudgetRef", Variant("-1")}}, ""},
  };
  for (const Case& c : cases) {
    ComPtr<ILayer> layer = Opened(c.alias);
    // The parameters are set before the buffer is made, so the cases cover only a context already
    // in place at creation. "$BudgetRef" adds its field for -1, as text or as a number, and not
    // for "5"; the version parameter adds one for "1" but not for an empty text.
    for (const auto& [name, value] : c.context) layer->GetContextParams()->Set(name, value);
    EXPECT_EQ(Call(*NewBuffer(layer.Get(), 0), "GetKeys").AsString(), c.keys) << c.alias;
  }
  // A detail opened from its header is keyed within the header; standalone the owner's key leads.
  ComPtr<ILayer> lines = Opened(kLines);
  ComPtr<ILayer> documents = Opened(kDocuments);
  // The header must stand on a document before its detail is requested, since the detail is opened
  // for the current header row.
  ASSERT_TRUE(documents->GetData()->Locate("ID", Variant(1)));
  ComPtr<ILayer> detail = documents->GetDetail("Строки", false, false);
  EXPECT_EQ(Call(*NewBuffer(detail.Get(), 0), "GetKeys").AsString(), "Строка");
  EXPECT_EQ(Call(*NewBuffer(lines.Get(), 0), "GetKeys").AsString(), "НомерВладельца,Строка");
}

// A loaded row has two keys, the one it came with and the one it holds now. The test changes "Год"
// in the buffer and checks which of the two each call uses.
TEST_F(LayerBuffer, KeysLocateRowsAndKeepTheirLoadedValues) {
  ComPtr<ILayer> plans = Opened(kPlans);
  ComPtr<IDispatch> buffer = NewBuffer(plans.Get(), 3);
  EXPECT_TRUE(Call(*buffer, "LocateByKeys", {Pairs({Variant("к1"), Variant(2025)})}).AsBool()) << "texts without regard to case";
  EXPECT_FALSE(Call(*buffer, "LocateByKeys", {Pairs({Variant("К1"), Variant(2026)})}).AsBool());
  // A key of two fields needs an array with both values. A single value is refused with the
  // expected fields named, whereas the one-field key of the price layer accepts it, as Go relies
  // on.
  EXPECT_THAT(Failure([&] { Call(*buffer, "LocateByKeys", {Variant("К1")}); }), HasSubstr("Ожидался массив ключей (Код,Год)"));
  ASSERT_TRUE(Call(*buffer, "LocateByKeys", {Pairs({Variant("К1"), Variant(2025)})}).AsBool());
  // From here the row's current key is К1/2030 while its loaded key stays К1/2025. GetKeyValues
  // returns the first for false and the second for true.
  Put(Rows(*buffer), "Год", Variant(2030));
  EXPECT_EQ(Call(*buffer, "GetKeyValues", {Variant(false)}).Array().At(1).AsInt32(), 2030);
  EXPECT_EQ(Call(*buffer, "GetKeyValues", {Variant(true)}).Array().At(1).AsInt32(), 2025);
  EXPECT_EQ(Call(*buffer, "Attribute", {Variant("Сумма")}).AsDouble(), 100);
  // The merge finds the layer row by the loaded key and leaves its key alone.
  Put(Rows(*buffer), "Сумма", Variant(150.0));
  // Flag 0 searches by the loaded key 2025, finds the layer's only row and writes 150 into
  // "Сумма". The buffer's 2030 is not copied to "Год": key fields serve to find the row and are
  // not updated.
  Merge(*buffer, *plans, 0);
  ASSERT_EQ(plans->GetData()->RecordCount(), 1);
  EXPECT_EQ(plans->GetData()->FieldByName("Год").AsInteger(), 2025);
  EXPECT_EQ(plans->GetData()->FieldByName("Сумма").AsFloat(), 150);
  // Without the loaded key the changed key is a new row.
  Merge(*buffer, *plans, 2);
  // Flag 2 searches by the current key К1/2030, which the layer does not hold, so a second row is
  // appended beside the one for 2025.
  EXPECT_EQ(plans->GetData()->RecordCount(), 2);
}

// Covers the five values of the second argument. 0 finds a row or adds one and leaves a found row
// alone; 1 adds without regard to a match; 2 writes nothing; 3 overwrites a found row or adds one;
// 4 overwrites a found row and adds none.
TEST_F(LayerBuffer, CreateRecordFindsOrWritesOneRow) {
  struct Case {
    const char* alias;
    Variant values;
    int32_t alwaysCreate;
    std::string error;
    // Tells whether the key was absent, not whether a row was written. With 2 and 4 the result for
    // D is true though nothing is added, and with 1 the result for B is false though a second B
    // appears.
    bool isNew;
    std::string rows;  // "Код=Наименование" of the buffer after the call
  };
  // Builds the other accepted form of FieldValues, a set of named variables, to show that it is
  // treated like the array of alternating names and values.
  auto byName = [](std::vector<std::pair<const char*, Variant>> pairs) {
    ComPtr<IVariables> variables = CoVariables::Create();
    for (const auto& [name, value] : pairs) variables->Set(name, value);
    return Variant(variables);
  };
  const std::string loaded = "A=первая;B=вторая;C=-";
  const std::vector<Case> cases = {
      {kPrices, Pairs({Variant("Код"), Variant("D"), Variant("Наименование"), Variant("новая")}), 0, "", true, loaded + ";D=новая"},
      {kPrices, Pairs({Variant("Код"), Variant("b"), Variant("Наименование"), Variant("новая")}), 0, "", false, loaded},
      {kPrices, byName({{"Код", Variant("B")}, {"Наименование", Variant("новая")}}), 3, "", false, "A=первая;B=новая;C=-"},
      {kPrices, Pairs({Variant("Код"), Variant("D"), Variant("Наименование"), Variant("новая")}), 3, "", true, loaded + ";D=новая"},
      {kPrices, Pairs({Variant("Код"), Variant("D"), Variant("Наименование"), Variant("новая")}), 4, "", true, loaded},
      {kPrices, Pairs({Variant("Код"), Variant("B"), Variant("Наименование"), Variant("новая")}), 4, "", false, "A=первая;B=новая;C=-"},
      {kPrices, Pairs({Variant("Код"), Variant("B"), Variant("Наименование"), Variant("ещё")}), 1, "", false, loaded + ";B=ещё"},
      {kPrices, Pairs({Variant("Код"), Variant("D"), Variant("Наименование"), Variant("новая")}), 2, "", true, loaded},
      {kPrices, Pairs({Variant("Код"), Variant("D"), Variant("Наименование")}), 0,
       "TLayerBuffer::CreateRecord: в FieldValues ожидается либо IVariables, либо вариантный массив с поочередными именем/значением",
       false, loaded},
      {kPrices, Variant("Код=D"), 0, "в FieldValues ожидается либо IVariables", false, loaded},
      {kPrices, Pairs({Variant("Код"), Variant("D"), Variant("Нет"), Variant(1)}), 0, "Нет", false, loaded},
      {kPrices, Pairs({Variant("ID"), Variant(2), Variant("Наименование"), Variant("по ID")}), 3, "", false, "A=первая;B=по ID;C=-"},
  };
  for (const Case& c : cases) {
    // Each case starts from a freshly loaded buffer, because the calls change it and the expected
    // rows are counted from the three loaded ones.
    ComPtr<IDispatch> buffer = NewBuffer(Opened(c.alias).Get(), 1);
    Variant result;
    EXPECT_THAT(Failure([&] { result = Call(*buffer, "CreateRecord", {c.values, Variant(c.alwaysCreate)}); }), HasSubstr(c.error))
        << c.alwaysCreate << " " << c.rows;
    // The result variable is filled only when the call returns, so it is compared only in cases
    // that expect no error.
    if (c.error.empty()) {
      EXPECT_EQ(result.AsBool(), c.isNew) << c.alwaysCreate << " " << c.rows;
    }
    TStaticSet& rows = Rows(*buffer);
    // Holds after the failing cases too: an unknown field name must not leave an appended row
    // pending, and the row list below must still be the loaded three.
    EXPECT_EQ(rows.State(), DataSetState::Browse);
    std::string text;
    for (rows.First(); !rows.Eof(); rows.Next())
      (text.empty() ? text : text += ";") += rows.FieldByName("Код").AsString() + "=" + Text(rows.FieldByName("Наименование"));
    EXPECT_EQ(text, c.rows) << c.alwaysCreate;
  }
  // Without a natural key a row is found by its ID only.
  ComPtr<IDispatch> notes = NewBuffer(Opened(kNotes).Get(), 1);
  EXPECT_THAT(Failure([&] { Call(*notes, "CreateRecord", {Pairs({Variant("Текст"), Variant("x")}), Variant(0)}); }),
              HasSubstr("TLayerBuffer::CreateRecord: Отсутствует натуральный ключ в слое. Либо передавайте в параметрах ID для "
                        "сопоставления, либо всегда добавляйте запись с AlwaysCreate==1."));
  // Row 12 is found by the ID given among the values, and 3 lets the new text overwrite it. The
  // record found becomes current, which is why Attribute on the next line can read "x" without
  // locating it.
  EXPECT_FALSE(Call(*notes, "CreateRecord", {Pairs({Variant("ID"), Variant(12), Variant("Текст"), Variant("x")}), Variant(3)}).AsBool());
  EXPECT_EQ(Call(*notes, "Attribute", {Variant("Текст")}).AsString(), "x");
  // A key left empty takes the field's default for the lookup and for the new row.
  ComPtr<IDispatch> plans = NewBuffer(Opened(kPlans).Get(), 0);
  // "Код" is not passed at all, so its default "К0" is used both to look for the row and to fill
  // it. The buffer is empty, hence a new row.
  EXPECT_TRUE(Call(*plans, "CreateRecord", {Pairs({Variant("Год"), Variant(2025)}), Variant(0)}).AsBool());
  EXPECT_EQ(Call(*plans, "Attribute", {Variant("Код")}).AsString(), "К0");
  // An empty text counts as no value, so "Код" again becomes "К0". Together with 2025 that is the
  // row just created, and the call reports it as found.
  EXPECT_FALSE(Call(*plans, "CreateRecord", {Pairs({Variant("Код"), Variant(""), Variant("Год"), Variant(2025)}), Variant(0)}).AsBool());
}

TEST_F(LayerBuffer, EachMergeFlagDecidesWhatReachesTheLayer) {
  // The buffer holds the layer's rows: A delete-marked, B renamed with a new role-4 value, and a new D.
  struct Case {
    // 32 lets changes of existing rows through, 64 new rows and 128 deletions; several can be
    // combined, and with none of the three every kind passes. 1024 also carries role-4 fields, 4
    // posts rows that do not differ, and 256 makes the merge obey the layer's edit rights.
    int32_t flags;
    const char* prices;
  };
  const std::vector<Case> cases = {
      {0, "B=новая/20/-;C=-/30/-;D=четвёртая/40/-"},
      {32, "A=первая/10/-;B=новая/20/-;C=-/30/-"},
      {64, "A=первая/10/-;B=вторая/20/-;C=-/30/-;D=четвёртая/40/-"},
      {128, "B=вторая/20/-;C=-/30/-"},
      {32 | 64, "A=первая/10/-;B=новая/20/-;C=-/30/-;D=четвёртая/40/-"},
      {1024, "B=новая/20/z;C=-/30/-;D=четвёртая/40/-"},
      {4, "B=новая/20/-;C=-/30/-;D=четвёртая/40/-"},
      {256, kPricesAsLoaded},  // the layer's edit mode refuses
  };
  for (const Case& c : cases) {
    ComPtr<ILayer> prices = Opened(kPrices);
    // The edit mode is set on the layer before the merge, since flag 256 reads the rights there.
    // The other cases keep the mode the layer was opened with.
    if (c.flags == 256) prices->GetCustomizer()->SetEditMode(0);
    ComPtr<IDispatch> buffer = NewBuffer(prices.Get(), 1);
    TStaticSet& rows = Rows(*buffer);
    Go(*buffer, "A");
    // Deleting through the buffer's row set only marks the row. It has to stay so that the merge
    // can later find its counterpart in the layer and delete that.
    rows.Delete();
    Go(*buffer, "B");
    rows.Edit();
    rows.FieldByName("Наименование").SetAsString("новая");
    rows.FieldByName("Доп").SetAsString("z");
    rows.Post();
    Call(*buffer, "CreateRecord", {Pairs({Variant("Код"), Variant("D"), Variant("Наименование"), Variant("четвёртая"),
                                          Variant("Сумма"), Variant(40.0)}),
                                   Variant(1)});
    EXPECT_EQ(Call(*buffer, "RecordCount").AsInt32(), 4) << "a deleted row stays in the buffer";
    int posts = 0;
    // Attached just before the merge and removed right after it, so only the merge's own
    // notifications are counted. The listener refers to a local counter and must not outlive this
    // pass of the loop.
    const int listener = prices->GetData()->AddNotifyListener([&posts](TStaticSet&, int kind) {
      if (kind == SetNotify::RecordChanged) ++posts;
    });
    Merge(*buffer, *prices, c.flags);
    prices->GetData()->RemoveNotifyListener(listener);
    EXPECT_EQ(Prices(*prices), c.prices) << c.flags;
    if (c.flags == 0 || c.flags == 4) {
      // Three buffer rows differ from the layer, A by its delete mark, B by its name and D by
      // being new, which gives 3 with flag 0. C is equal and skipped unless flag 4 asks for it,
      // which gives 4.
      EXPECT_EQ(posts, c.flags == 4 ? 4 : 3) << "flag 4 posts the unchanged row C too";
    }
  }
  // With an edit mode that allows edits, the rights let everything through.
  ComPtr<ILayer> prices = Opened(kPrices);
  prices->GetCustomizer()->SetEditMode(1);
  ComPtr<IDispatch> buffer = NewBuffer(prices.Get(), 1);
  Go(*buffer, "C");
  Put(Rows(*buffer), "Наименование", Variant("третья"));
  Merge(*buffer, *prices, 256);
  EXPECT_EQ(Prices(*prices), "A=первая/10/-;B=вторая/20/-;C=третья/30/-");
}

// Rows later in the buffer find what the same merge did before them: a key it appended is
// updated rather than appended twice, and a row it deleted is not found again.
TEST_F(LayerBuffer, LaterRowsSeeWhatTheMergeDidBeforeThem) {
  // Builds a buffer of seven rows: A marked as deleted, B, C, two rows for D and two more for A.
  // The extra ones are added with AlwaysCreate 1, as the key search would otherwise stop the
  // second of each pair.
  ComPtr<ILayer> prices = Opened(kPrices);
  ComPtr<IDispatch> buffer = NewBuffer(prices.Get(), 1);
  Go(*buffer, "A");
  Rows(*buffer).Delete();
  for (const char* name : {"четвёртая", "четвёртая!"})
    Call(*buffer, "CreateRecord", {Pairs({Variant("Код"), Variant("D"), Variant("Наименование"), Variant(name)}), Variant(1)});
  // The last A passes over the deleted row of its key to the one appended after it.
  for (const char* name : {"снова", "ещё раз"})
    Call(*buffer, "CreateRecord", {Pairs({Variant("Код"), Variant("A"), Variant("Наименование"), Variant(name)}), Variant(1)});
  // The merge goes through the rows in buffer order: A is deleted, D is appended and then updated
  // to "четвёртая!", A is appended as "снова" and then updated to "ещё раз".
  Merge(*buffer, *prices, 0);
  // A's amount is NULL and no longer 10, which shows a new row rather than the deleted one brought
  // back.
  EXPECT_EQ(Prices(*prices), "A=ещё раз/-/-;B=вторая/20/-;C=-/30/-;D=четвёртая!/-/-");
  // The string above would hide a second row with the same code, so the count is checked as well.
  EXPECT_EQ(prices->GetData()->RecordCount(), 4);
}

// A key field left NULL is sought by its default, a text even for a number field: the row it
// names is found, among the layer's rows and among those the merge appended.
TEST_F(LayerBuffer, AKeyDefaultOfAnotherTypeFindsItsRow) {
  // The plan layer already holds К1 for 2025. The three buffer rows leave "Год" NULL, so each must
  // be matched through the default year: one against the layer and two against each other.
  ComPtr<ILayer> plans = Opened(kPlans);
  ComPtr<IDispatch> buffer = NewBuffer(plans.Get(), 0);
  TStaticSet& rows = Rows(*buffer);
  for (const auto& [code, amount] : std::vector<std::pair<const char*, double>>{{"К1", 175}, {"К2", 5}, {"К2", 6}}) {
    rows.Append();
    rows.FieldByName("Код").SetAsString(code);
    rows.FieldByName("Год").Clear();
    rows.FieldByName("Сумма").SetAsFloat(amount);
    rows.Post();
  }
  Merge(*buffer, *plans, 0);
  TStaticSet& data = *plans->GetData();
  // A multiset keeps repeated entries, so a second К2 row appended by mistake would be seen.
  std::multiset<std::string> merged;
  for (data.First(); !data.Eof(); data.Next())
    merged.insert(data.FieldByName("Код").AsString() + "/" + data.FieldByName("Год").AsString() + "/" +
                  data.FieldByName("Сумма").AsString());
  // К1 finds the layer's row and changes its amount to 175. The first К2 is appended with the
  // default year 2025, and the second finds that row and replaces 5 with 6.
  EXPECT_EQ(merged, (std::multiset<std::string>{"К1/2025/175", "К2/2025/6"}));
}

TEST_F(LayerBuffer, MatchingByIDOrByNothing) {
  // Notes have no natural key, so the merge is given flag 1 and pairs rows by ID: 12 is updated,
  // 13 is deleted through its mark, and the created row is appended.
  ComPtr<ILayer> notes = Opened(kNotes);
  ComPtr<IDispatch> buffer = NewBuffer(notes.Get(), 1);
  TStaticSet& rows = Rows(*buffer);
  ASSERT_TRUE(rows.Locate("ID", Variant(12)));
  Put(rows, "Текст", Variant("два!"));
  ASSERT_TRUE(rows.Locate("ID", Variant(13)));
  rows.Delete();
  Call(*buffer, "CreateRecord", {Pairs({Variant("Группа"), Variant(3), Variant("Текст"), Variant("четыре")}), Variant(1)});
  Merge(*buffer, *notes, 1);
  EXPECT_EQ(Notes(*notes), "1:два!:3;1:раз:2;3:четыре:-");

  // Without matching every row is new; a delete mark on a source row cannot be served.
  ComPtr<ILayer> prices = Opened(kPrices);
  ComPtr<IDispatch> copy = NewBuffer(prices.Get(), 1);
  Merge(*copy, *prices, 2048);
  // The three loaded rows are appended next to the three the layer already has. The count is
  // needed here, since Prices would show only one row per code.
  EXPECT_EQ(prices->GetData()->RecordCount(), 6);
}

// A merge writes a float only when it differs from the layer's value by more than 1e-7. Both signs
// are tried, so the difference has to be taken as an absolute one.
TEST_F(LayerBuffer, FloatsDifferBeyondOneTenMillionth) {
  struct Case {
    double delta;
    double stored;
  };
  for (const Case& c : std::vector<Case>{{1e-8, 10}, {-1e-8, 10}, {1e-6, 10 + 1e-6}, {-1e-6, 10 - 1e-6}}) {
    ComPtr<ILayer> prices = Opened(kPrices);
    ComPtr<IDispatch> buffer = NewBuffer(prices.Get(), 1);
    Go(*buffer, "A");
    Put(Rows(*buffer), "Сумма", Variant(10 + c.delta));
    Merge(*buffer, *prices, 0);
    ASSERT_TRUE(prices->GetData()->Locate("Код", Variant("A")));
    // The comparison is exact on purpose: the layer holds either its untouched 10 or the very
    // value from the buffer, such as 10 + 1e-6, with no rounding in between.
    EXPECT_EQ(prices->GetData()->FieldByName("Сумма").AsFloat(), c.stored) << c.delta;
    // A difference that is ignored must also leave the row unmodified, otherwise the layer would
    // have a change to save without any value having changed.
    EXPECT_EQ(prices->GetData()->GetUpdateStatus() == UpdateStatus::Modified, c.stored != 10) << c.delta;
  }
}

// A NULL in the buffer is not written over a layer value by itself; the field must also be listed
// as cleared. ClearFields keeps such lists for single rows and for the buffer as a whole, and the
// cases show which list applies.
TEST_F(LayerBuffer, ClearedFieldsCarryTheirNullIntoTheLayer) {
  // Row B's and C's names are NULL in the buffer; A's is "первая-2".
  struct Case {
    const char* name;
    std::function<void(IDispatch&)> clear;
    const char* prices;
  };
  // Binds the arguments of one ClearFields call for later use. The code selects the reach: 0 the
  // current row, 1 every row, 2 a list held for all rows; adding 16 also sets the fields to NULL
  // in the rows concerned.
  auto clear = [](const char* names, bool revert, int32_t code) {
    return [=](IDispatch& buffer) { Call(buffer, "ClearFields", {Variant(names), Variant(revert), Variant(code)}); };
  };
  // Makes B current before the step, because code 0 acts on the current row. B is the row whose
  // NULL name hides a layer value, so it is where a clear becomes visible.
  auto onB = [](std::function<void(IDispatch&)> then) {
    return [then](IDispatch& buffer) {
      Go(buffer, "B");
      then(buffer);
    };
  };
  // In the case with "*", A keeps "первая-2" and all amounts stay: a listed field loses its layer
  // value only where the buffer holds NULL. In the case of the two lists, B has its own list with
  // "Доп", so the general one naming "Наименование" is not consulted for it.
  const std::vector<Case> cases = {
      {"nothing cleared", [](IDispatch&) {}, "A=первая-2/10/-;B=вторая/20/-;C=-/30/-"},
      {"current row", onB(clear("Наименование", false, 0)), "A=первая-2/10/-;B=-/20/-;C=-/30/-"},
      {"current row, another field", onB(clear("Доп", false, 0)), "A=первая-2/10/-;B=вторая/20/-;C=-/30/-"},
      {"cleared and reverted", onB([&](IDispatch& b) {
         clear("Наименование", false, 0)(b);
         clear("наименование", true, 0)(b);
       }),
       "A=первая-2/10/-;B=вторая/20/-;C=-/30/-"},
      {"every row", clear("Наименование", false, 1), "A=первая-2/10/-;B=-/20/-;C=-/30/-"},
      {"listed for all rows", clear("Наименование", false, 2), "A=первая-2/10/-;B=-/20/-;C=-/30/-"},
      {"all fields for all rows", clear("*", false, 2), "A=первая-2/10/-;B=-/20/-;C=-/30/-"},
      {"listed and reverted", [&](IDispatch& b) {
         clear("Наименование", false, 2)(b);
         clear("Наименование", true, 2)(b);
       },
       "A=первая-2/10/-;B=вторая/20/-;C=-/30/-"},
      {"the row's own list wins over the list for all rows", onB([&](IDispatch& b) {
         clear("Доп", false, 0)(b);
         clear("Наименование", false, 2)(b);
       }),
       "A=первая-2/10/-;B=вторая/20/-;C=-/30/-"},
      {"set NULL in every row too", clear("Наименование,Доп", false, 1 | 16), "A=-/10/-;B=-/20/-;C=-/30/-"},
      {"set NULL in the current row", onB(clear("Доп", false, 0 | 16)), "A=первая-2/10/-;B=вторая/20/-;C=-/30/-"},
  };
  for (const Case& c : cases) {
    ComPtr<ILayer> prices = Opened(kPrices);
    ComPtr<IDispatch> buffer = NewBuffer(prices.Get(), 3);
    Go(*buffer, "A");
    // A gets a real new name, which shows that clearing leaves ordinary updates alone unless 16
    // wipes the buffer value first.
    Put(Rows(*buffer), "Наименование", Variant("первая-2"));
    Go(*buffer, "B");
    // Sets the NULL without listing the field, which is the starting point that each case builds
    // on.
    Put(Rows(*buffer), "Наименование", Variant::Null());
    c.clear(*buffer);
    Merge(*buffer, *prices, 0);
    EXPECT_EQ(Prices(*prices), c.prices) << c.name;
  }
}

TEST_F(LayerBuffer, GroupDataInternalKeepsEachGroupsFirstRow) {
  for (bool remove : {false, true}) {
    ComPtr<ILayer> notes = Opened(kNotes);
    ComPtr<IDispatch> buffer = NewBuffer(notes.Get(), 1);
    // Groups the buffer by "Группа" within itself: the first row of a group receives the sums, and
    // the second argument decides whether the others are removed or only marked as deleted.
    Call(*buffer, "GroupDataInternal", {Variant("keys=Группа; Количество=sum(Количество)"), Variant(remove)});
    TStaticSet& rows = Rows(*buffer);
    std::string text;
    for (rows.First(); !rows.Eof(); rows.Next())
      text += rows.FieldByName("ID").AsString() + ":" + rows.FieldByName("Количество").AsString() + ":" +
              rows.FieldByName("_DeleteRecord_").AsString() + ":" + Text(rows.FieldByName("__BUF_ID__")) + " ";
    // Rows 11 and 12 share group 1, so 11 gets 2 + 3 = 5. Row 12 is either gone or still there
    // with its own 3 and delete mark 1; row 13 is alone in its group and keeps 5.
    EXPECT_EQ(text, remove ? "11:5:0:- 13:5:0:- " : "11:5:0:- 12:3:1:- 13:5:0:- ") << remove;
    // The merge by ID deletes the surplus row and keeps the group's values.
    Merge(*buffer, *notes, 1);
    // With removal the layer still has row 12, although row 11 already carries the sum of both. A
    // row missing from the buffer is no instruction to delete; only a delete mark is, so marking
    // is the choice when the layer is to be collapsed too.
    EXPECT_EQ(Notes(*notes), remove ? "1:два:3;1:раз:5;2:три:5" : "1:раз:5;2:три:5") << remove;
  }
}

TEST_F(LayerBuffer, CheckForDuplicatesReportsMarksOrRemovesTheLaterRows) {
  struct Case {
    // 0 only reports the duplicates, 1 marks the later rows as deleted, and 2 takes them out of
    // the buffer. In each case the first row of a key is the one that stays.
    int32_t action;
    const char* mapping;
    const char* buffer;  // "Код/Сумма/_DeleteRecord_" after the check
  };
  const std::vector<Case> cases = {
      {0, "", "A/1/0 B/2/0 A/3/0 "},
      {1, "", "A/1/0 B/2/0 A/3/1 "},
      {2, "", "A/1/0 B/2/0 "},
      {1, "Сумма=sum(Сумма)", "A/4/0 B/2/0 A/3/1 "},
  };
  for (const Case& c : cases) {
    ComPtr<IDispatch> buffer = NewBuffer(Opened(kPrices).Get(), 0);
    EXPECT_TRUE(Call(*buffer, "CheckForDuplicates", {Variant(c.action), Variant(c.mapping)}).IsNullOrEmpty()) << "empty buffer";
    // AlwaysCreate 1 is needed to get a second A into the buffer, since the usual lookup by key
    // would find the first.
    for (auto [code, amount] : {std::pair{"A", 1.0}, std::pair{"B", 2.0}, std::pair{"A", 3.0}})
      Call(*buffer, "CreateRecord", {Pairs({Variant("Код"), Variant(code), Variant("Сумма"), Variant(amount)}), Variant(1)});
    Variant surplus = Call(*buffer, "CheckForDuplicates", {Variant(c.action), Variant(c.mapping)});
    // The rows found come back as a data set adapter inside the variant. The pointer taken from it
    // is used while `surplus` is still in scope and holding the adapter.
    TStaticSet* found = DataSetOfAdapter(surplus.IfUnknown());
    ASSERT_TRUE(found) << c.action;
    ASSERT_EQ(found->RecordCount(), 1);
    found->First();
    // The reported row shows its own amount 3 even when the mapping adds it to the first row,
    // which then holds 1 + 3 = 4.
    EXPECT_EQ(found->FieldByName("Код").AsString() + "/" + found->FieldByName("Сумма").AsString(), "A/3") << c.action;
    TStaticSet& rows = Rows(*buffer);
    std::string text;
    for (rows.First(); !rows.Eof(); rows.Next())
      text += rows.FieldByName("Код").AsString() + "/" + rows.FieldByName("Сумма").AsString() + "/" +
              rows.FieldByName("_DeleteRecord_").AsString() + " ";
    EXPECT_EQ(text, c.buffer) << c.action << " " << c.mapping;
  }
}

TEST_F(LayerBuffer, FailuresCarryTheirMessages) {
  struct Case {
    const char* name;
    std::function<void()> action;
    std::string message;
  };
  // The two layers are shared by all cases while each action makes its own buffer. What one case
  // does to a layer is seen by the next, so the order of the cases matters: after the one that
  // deletes C, later buffers load only A and B.
  ComPtr<ILayer> prices = Opened(kPrices);
  ComPtr<ILayer> notes = Opened(kNotes);
  auto loaded = [&](ILayer* layer) { return NewBuffer(layer, 1); };
  const std::vector<Case> cases = {
      {"duplicates without a key", [&] { Call(*loaded(notes.Get()), "CheckForDuplicates"); },
       "TLayerBuffer::CheckForDuplicates - у слоя отсутствует натуральный ключ, проверка дубликатов невозможна. "},
      {"a key field the layer lacks", [&] { Merge(*loaded(prices.Get()), *notes, 0); },
       "TLayerBuffer::GroupDataFromBuffer: в слое-приёмнике не найдено ключевое поле Код"},
      {"updatable fields missing",
       [&] {
         // Two of the three listed names do not exist and "Наименование" does. The message must
         // name just the two, in the order they were added.
         ComPtr<IDispatch> buffer = loaded(prices.Get());
         Call(*Call(*buffer, "UpdatableFields").AsInterface<IDispatch>(), "Add", {Variant("Нет")});
         Call(*Call(*buffer, "UpdatableFields").AsInterface<IDispatch>(), "Add", {Variant("Наименование")});
         Call(*Call(*buffer, "UpdatableFields").AsInterface<IDispatch>(), "Add", {Variant("Тоже")});
         Merge(*buffer, *prices, 0);
       },
       "TLayerBuffer::GroupDataFromBuffer: в слое-приёмнике или в буфере отсутствуют следующие обновляемые поля: Нет,Тоже\r\n"
       "Либо скорректируйте список обновляемых полей, либо отключите проверку их наличия"},
      {"a delete mark without matching",
       [&] {
         // The first loaded row gets a delete mark. Flag 2048 turns matching off, so the merge
         // cannot tell which layer row is meant and raises instead.
         ComPtr<IDispatch> buffer = loaded(prices.Get());
         Rows(*buffer).Delete();
         Merge(*buffer, *prices, 2048);
       },
       "В слое отсутствует натуральный ключ, удаление записи произвести невозможно. Используйте сопоставление по ID."},
      {"a row to delete that is gone",
       [&] {
         ComPtr<IDispatch> buffer = loaded(prices.Get());
         Go(*buffer, "C");
         Rows(*buffer).Delete();
         // The layer's C is deleted only after the buffer has loaded and marked its own copy. The
         // merge then has a deletion without a target, and the message quotes the row's key so
         // that it can be found.
         ASSERT_TRUE(prices->GetData()->Locate("Код", Variant("C")));
         prices->GetData()->Delete();
         Merge(*buffer, *prices, 0);
       },
       "TLayerBuffer::GroupDataFromBuffer: ошибка при загрузке данных буфера в слой. \r\nНе найдена запись для удаления\r\n\r\n"
       "Запись: \tКод: C\r\n"},
      {"a grouping source that holds no rows",
       [&] { Call(*loaded(prices.Get()), "GroupData", {Variant(ComPtr<IVariables>(CoVariables::Create())), Variant("keys=*")}); },
       "GetDataSetFromIUnknown: В Src передан неподходящий объект"},
      {"an unknown attribute", [&] { Call(*loaded(prices.Get()), "Attribute", {Variant("Нет")}); }, "Нет"},
  };
  for (const Case& c : cases) EXPECT_THAT(Failure(c.action), HasSubstr(c.message)) << c.name;
  // The updatable-fields check is skipped with flag 8.
  ComPtr<IDispatch> buffer = loaded(prices.Get());
  // The same missing name that fails above is listed again, so the only difference is flag 8, and
  // the merge must finish without a message.
  Call(*Call(*buffer, "UpdatableFields").AsInterface<IDispatch>(), "Add", {Variant("Нет")});
  EXPECT_EQ(Failure([&] { Merge(*buffer, *prices, 8); }), "");
}

// The merge is not all or nothing: rows posted before a failure remain in the layer, and only the
// row that failed is given up. A caller that needs the layer unchanged after an error has to
// arrange that itself.
TEST_F(LayerBuffer, AMergeFailingOnItsFifthRowKeepsFourWholeRows) {
  ComPtr<ILayer> prices = Opened(kPrices);
  // The handler makes one value fail at the layer rather than in the buffer, so the error arises
  // in the middle of the merge. Only H carries that value, and it comes last.
  prices->GetData()->FieldByName("Наименование").OnValidate = [](TField& field) {
    if (field.AsString() == "плохо") throw EBaseException("Тест", "недопустимое наименование");
  };
  ComPtr<IDispatch> buffer = NewBuffer(prices.Get(), 0);
  for (const char* code : {"D", "E", "F", "G", "H"})
    Call(*buffer, "CreateRecord",
         {Pairs({Variant("Код"), Variant(code), Variant("Наименование"), Variant(std::string(code) == "H" ? "плохо" : "хорошо")}),
          Variant(1)});
  const std::string message = Failure([&] { Merge(*buffer, *prices, 0); });
  EXPECT_THAT(message, HasSubstr("ошибка при загрузке данных буфера в слой. \r\n"));
  // The original reason is kept inside the merge's message, followed by the key of the row being
  // written when it was raised.
  EXPECT_THAT(message, HasSubstr("недопустимое наименование\r\n\r\nЗапись: \tКод: H\r\n"));
  EXPECT_EQ(prices->GetData()->State(), DataSetState::Browse) << "no pending half row";
  // The three loaded rows are followed by D to G complete with their names, and there is no trace
  // of H.
  EXPECT_EQ(Prices(*prices), std::string(kPricesAsLoaded) + ";D=хорошо/-/-;E=хорошо/-/-;F=хорошо/-/-;G=хорошо/-/-");
}

TEST_F(LayerBuffer, TheRequiredCheckIsOffOnlyWhileFlag16Merges) {
  ComPtr<ILayer> prices = Opened(kPrices);
  TStaticSet& data = *prices->GetData();
  // The check takes both the option on the set and the mark on the field. With both in place, a
  // buffer row holding only a code breaks the rule for "Наименование".
  data.SetOptions(data.Options() | SetOptions::CheckRequired);
  data.FieldByName("Наименование").SetRequired(true);
  // Flag 0 runs first and must fail without leaving D behind; flag 16 then takes E on the same
  // layer.
  for (int32_t flags : {0, 16}) {
    ComPtr<IDispatch> buffer = NewBuffer(prices.Get(), 0);
    Call(*buffer, "CreateRecord", {Pairs({Variant("Код"), Variant(flags == 0 ? "D" : "E")}), Variant(1)});
    EXPECT_EQ(Failure([&] { Merge(*buffer, *prices, flags); }).empty(), flags == 16) << flags;
    // After the merge with 16 the option has to be on again, or later edits of the layer would
    // silently go unchecked.
    EXPECT_TRUE(data.HasOption(SetOptions::CheckRequired)) << flags;
  }
  EXPECT_EQ(Prices(*prices), std::string(kPricesAsLoaded) + ";E=-/-/-");
}

TEST_F(LayerBuffer, ListsAndTheDataAdapterAreLiveViews) {
  ComPtr<ILayer> prices = Opened(kPrices);
  ComPtr<IDispatch> buffer = NewBuffer(prices.Get(), 1);
  // Kept for the whole test so that later changes made through the buffer can be looked for in
  // this same list object.
  auto system = Call(*buffer, "SystemFields").AsInterface<IDispatch>();
  EXPECT_EQ(Call(*system, "CommaText").AsString(), "AttachedFiles,ControlMessage,ControlResult,ID,LayerRef,NaturalKey");
  // Names are matched without regard to case, the blank after the comma is ignored, and a name
  // that is not in the list does no harm.
  Call(*buffer, "SystemFields_Remove", {Variant("id, Нет")});
  EXPECT_EQ(Call(*system, "CommaText").AsString(), "AttachedFiles,ControlMessage,ControlResult,LayerRef,NaturalKey");
  EXPECT_EQ(Call(*Call(*buffer, "SystemFields").AsInterface<IDispatch>(), "Count").AsInt32(), 5) << "the same list";
  // Macro names are case sensitive: the lower-case spelling stays in the text as it is, while the
  // two macros written exactly are replaced, together giving "Код=Код; ".
  EXPECT_EQ(Engine(*buffer).ExpandMacros("keys=%layernkfields%; %SumSelfMap%%KeySelfMap%"), "keys=%layernkfields%; Код=Код; ");
  EXPECT_EQ(Engine(*buffer).ExpandMacros("keys=%LayerNKFields%;%sumselfmap%"), "keys=Код;%sumselfmap%");

  auto data = Call(*buffer, "Data").AsInterface<IDispatch>();
  EXPECT_EQ(data.Get(), Call(*buffer, "Data").AsInterface<IDispatch>().Get()) << "made once";
  EXPECT_EQ(Call(*data, "RecordCount").AsInt32(), 3);
  // Unlike a delete through the row set, which leaves a marked row, RemoveRecord takes the current
  // row out altogether. The adapter obtained earlier shows the new count at once.
  Call(*buffer, "RemoveRecord");
  EXPECT_EQ(Call(*data, "RecordCount").AsInt32(), 2) << "a removed row leaves the buffer";
  // Drops the last reference to the buffer while the adapter is still held. The adapter outlives
  // the rows and has to answer with an error, not reach for a set that is gone.
  buffer.Reset();
  EXPECT_THAT(Failure([&] { Call(*data, "RecordCount"); }), HasSubstr("Набор данных уже освобождён"));
}

TEST_F(LayerBuffer, AppendDataAndGroupDataTakeRowsOfOtherSets) {
  ComPtr<ILayer> prices = Opened(kPrices);
  ComPtr<IDispatch> buffer = NewBuffer(prices.Get(), 3);
  // The source is the same layer the buffer was loaded from, so each incoming row has a
  // counterpart with the same ID and the effect of matching can be seen in the count.
  ComPtr<IDispatch> source = GetDataSetAdapter(nullptr, *prices->GetData());
  Call(*buffer, "AppendData", {Variant(source), Variant(1)});
  EXPECT_EQ(Call(*buffer, "RecordCount").AsInt32(), 3) << "matched by ID";
  // With 0 instead of 1 the rows are not matched, so the three are added although their IDs are
  // already present.
  Call(*buffer, "AppendData", {Variant(source), Variant(0)});
  TStaticSet& rows = Rows(*buffer);
  std::string ids;
  for (rows.First(); !rows.Eof(); rows.Next()) ids += rows.FieldByName("__SRC_ID__").AsString() + rows.FieldByName("__IsSrc__").AsString();
  // The text is read in pairs of source id and source mark: 11, 21, 31 for the loaded rows and 41,
  // 51, 61 for the appended ones.
  EXPECT_EQ(ids, "112131415161") << "source ids stay and new rows get the next ones";
  // A grouping through an engine layer keeps every row's source id.
  Call(*buffer, "GroupData", {Variant(prices), Variant("keys=ID; Сумма=Сумма")});
  ids.clear();
  for (rows.First(); !rows.Eof(); rows.Next()) ids += rows.FieldByName("__SRC_ID__").AsString();
  // All six rows are still there with ids 1 to 6, although the layer given as the source has only
  // three rows.
  EXPECT_EQ(ids, "123456");
}

TEST_F(LayerBuffer, TheFactoryCollapsesAnAutomationLayersOwnRows) {
  // The members of an automation layer that the collapse uses.
  class TAutomationLayer : public TDispatchable<TAutomationLayer> {
   public:
    explicit TAutomationLayer(ComPtr<ILayer> layer) : layer_(std::move(layer)) {}
    // One static table serves all instances, which is why each handler receives the object as a
    // parameter instead of capturing it. The handlers only pass on to the buffer factory and the
    // internal merge; the collapse itself is done by the factory called below.
    static const TDispatchTable<TAutomationLayer>& DispatchMembers() {
      static const auto table =
          TDispatchTable<TAutomationLayer>()
              .Method("CreateBuffer", 1, 1,
                      [](TAutomationLayer& a, std::span<Variant> args) {
                        return Variant(CreateObjectAs<ILayerBufferFactory>(kLayerBufferFactoryName)->CreateBuffer(a.layer_.Get(), args[0].AsInt32()));
                      })
              .Property("LayerData", 0,
                        [](TAutomationLayer& a, std::span<Variant>) { return Variant(GetDataSetAdapter(nullptr, *a.layer_->GetData())); })
              .Method("GroupDataFromBuffer", 2, 2, [](TAutomationLayer& a, std::span<Variant> args) {
                QueryAs<ILayerBufferInternal>(args[0].IfUnknown())->GroupFromBuffer(a.layer_.Get(), args[1].AsInt32());
                return Variant();
              });
      return table;
    }

   private:
    ComPtr<ILayer> layer_;
  };
  ComPtr<ILayer> notes = Opened(kNotes);
  auto layer = MakeCom<TAutomationLayer>(notes);
  auto factory = CreateObjectAs<ILayerBufferFactory>(kLayerBufferFactoryName);
  // Here the grouping is asked of the factory and applied to the layer itself. There is no buffer
  // in the test's hands, so the result is read from the layer.
  factory->GroupDataInternal(layer.Get(), "keys=Группа; Количество=sum(Количество)");
  // The row with the smallest ID of each group stays, with the group's values (a plain field from
  // the group's last row, as groupings take it).
  EXPECT_EQ(Notes(*notes), "1:два:5;2:три:5");
  ASSERT_TRUE(notes->GetData()->Locate("Текст", Variant("два")));
  EXPECT_EQ(notes->GetData()->FieldByName("ID").AsInteger(), 11);

  // Rows sharing an ID: nothing is collapsed and the layer stays as it was.
  ComPtr<ILayer> twice = Opened(kNotes);
  TStaticSet& data = *twice->GetData();
  // The ID field does not accept writes in an opened layer, so this is lifted to let the test give
  // a new row the ID 11, which another note already has.
  data.FieldByName("ID").SetReadOnly(false);
  data.Append();
  data.FieldByName("ID").SetAsInteger(11);
  data.FieldByName("Группа").SetAsInteger(2);
  data.FieldByName("Текст").SetAsString("копия");
  data.Post();
  // Taken after the extra row is posted, so the final comparison covers that row too and shows
  // that the refusal came before anything was changed.
  const std::string before = Notes(*twice);
  EXPECT_EQ(Failure([&] { factory->GroupDataInternal(MakeCom<TAutomationLayer>(twice).Get(), "keys=Группа; Количество=sum(Количество)"); }),
            "ILayerBuffer: В переданных данных есть записи с повторяющимися или незаполненными ID. Внутренняя группировка невозможна");
  EXPECT_EQ(Notes(*twice), before);
}

// Follows the whole path from edits in one layer to stored rows of another. The source has one
// deletion, one rename and one new row, and the controller must carry all three over.
TEST_F(LayerBuffer, TheGroupAndSaveControllerCarriesOneLayersChangesIntoAnother) {
  ComPtr<ILayer> prices = Opened(kPrices);
  TStaticSet& data = *prices->GetData();
  ASSERT_TRUE(data.Locate("Код", Variant("A")));
  data.Delete();
  ASSERT_TRUE(data.Locate("Код", Variant("B")));
  data.Edit();
  data.FieldByName("Наименование").SetAsString("новая");
  data.Post();
  data.Append();
  data.FieldByName("Код").SetAsString("D");
  data.FieldByName("Сумма").SetAsFloat(40);
  data.Post();
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(prices));
  params->Set_AsString("Приемник", "Тест.Буфер.КопияЦен");
  // Asks the controller to store the result. Without it the check below could not see the changes,
  // as it reads the target through a newly opened layer.
  params->Set_AsBoolean("СохранитьВБД", true);
  CreateController("Платформа.Слои.СохранитьДанныеПоДаннымДругогоСлоя")->Execute(params.Get());
  // A is gone, B has its new name, C is as it was, and D has a NULL name because only its code and
  // amount were filled in.
  EXPECT_EQ(Prices(*Opened("Тест.Буфер.КопияЦен")), "B=новая/20/-;C=-/30/-;D=-/40/-");
}
