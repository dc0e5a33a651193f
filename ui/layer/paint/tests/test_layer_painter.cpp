/*
 * Checks how the painter stores cell colours, fonts and text options, first on a bare painter and
 * then on one made by a layer over a test database. Values go in through a props object and Write,
 * land in a table row found by record and field, and are read back as text by Row or into props by
 * Fetch. LocateCell also moves the table to the row it finds, so many checks read PaintTable
 * straight after a lookup and depend on that order. StartUpdates, ApplyUpdates, CancelUpdates and
 * RestoreRecord are tested by painting over known rows and looking at what survives.
 */
#include <gmock/gmock.h>

#include "engine/layer/tests/uDocumentLinesLayers.h"
#include "engine/layer/uLayer.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "ui/layer/paint/uLayerPainter.h"

using namespace mv;

namespace {

// The paint row of a cell as "bg/text/font/options" ("-" for null), "none" when there is none.
std::string Row(TLayerPainter& painter, int64_t record, const std::string& field) {
  // A successful lookup leaves the table standing on the cell's row, which the column reads below
  // rely on. The table stays there afterwards, so callers may read further columns, such as
  // FieldID, right after Row.
  if (!painter.LocateCell(record, field)) return "none";
  TStaticSet& paint = painter.PaintTable();
  std::string row;
  for (const char* column : {"BgColor", "TextColor", "TextFont", "TextOptions"}) {
    TField& f = paint.FieldByName(column);
    // A null column must show as "-", so that an attribute never painted can be told from one
    // holding 0 or an empty text.
    row += (row.empty() ? "" : "/") + (f.IsNull() ? std::string("-") : f.AsString());
  }
  return row;
}

}  // namespace

TEST(LayerPainter, FontsAndNewFieldIDs) {
  auto painter = MakeCom<TLayerPainter>();
  EXPECT_EQ(painter->Font("Arial"), 1);
  EXPECT_EQ(painter->Font("arial"), 1) << "faces compare without regard to case";
  EXPECT_EQ(painter->Font("Courier"), 2);

  auto props = painter->PropsNew();
  props->Set_BgColor(255);
  painter->Write(7, "A, B", props.Get());
  EXPECT_EQ(Row(*painter, 7, "A"), "255/-/-/-");
  EXPECT_EQ(Row(*painter, 7, "B"), "255/-/-/-");
  // Names get IDs in the order they are first painted: "A" took -1000, "B" takes -1001. The table
  // still stands on B's row because the last Row call located it.
  EXPECT_EQ(painter->PaintTable().FieldByName("FieldID").AsInteger(), -1001) << "new names from -1000 down";
  EXPECT_EQ(Row(*painter, 7, "C"), "none");
  EXPECT_FALSE(painter->LocateCell(7, "C")) << "painting never registers a name";

  // Write split this same text at the comma into two fields, while Read does not. The row it
  // leaves under the single name "A, B" has four nulls, which Row shows as dashes and not as
  // "none".
  painter->Read(7, "A, B", props.Get());
  EXPECT_EQ(Row(*painter, 7, "A, B"), "-/-/-/-") << "Read takes the text whole as one field name";
}

TEST(LayerPainter, StoreAndFetchFollowTheMasks) {
  auto painter = MakeCom<TLayerPainter>();
  auto props = painter->PropsNew();
  props->Set_BgColor(255);
  props->Set_TextColor(16711680);
  props->Set_TextFont("Arial");
  props->Set_TextOptions("fsBold,fsUnderline");
  painter->Write(1, "A", props.Get());
  // The font is stored as the number of its face, 1 for the first one registered, and the options
  // as a bit sum: fsBold is 1 and fsUnderline is 4, giving 5.
  EXPECT_EQ(Row(*painter, 1, "A"), "255/16711680/1/5");

  auto read = painter->PropsNew();
  // Fetch is given no cell and reads the row the table stands on, here the one found by the Row
  // call above. It turns the stored 1 and 5 back into the face name and the option names.
  painter->Fetch(read.Get());
  EXPECT_EQ(read->Get_TextOptions(), "fsBold,fsUnderline");
  EXPECT_EQ(read->Get_TextFont(), "Arial");
  EXPECT_EQ(read->OptionBits(), 5u);
  EXPECT_EQ(read->NullMask(), 0u);

  // One way of changing a fully assigned props object, with the row expected after it is written a
  // second time.
  struct Case {
    const char* name;
    std::function<void(ILayerPaintProps&)> change;
    const char* expected;
  };
  // Each change begins with Clear(0), which makes every attribute unassigned, so the second write
  // leaves the stored values alone. What follows then marks a single attribute as null: bit 1 is
  // the background and bit 8 the options.
  const Case cases[] = {
      {"Clear(0): only attributes are written", [](ILayerPaintProps& p) { p.Clear(0); }, "255/16711680/1/5"},
      {"Clear(1): the background becomes null", [](ILayerPaintProps& p) { p.Clear(0); p.Clear(1); }, "-/16711680/1/5"},
      {"an empty face makes the font null", [](ILayerPaintProps& p) { p.Clear(0); p.Set_TextFont(""); }, "255/16711680/-/5"},
      {"null options leave the font", [](ILayerPaintProps& p) { p.Clear(0); p.Clear(8); }, "255/16711680/1/-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = painter->PropsNew();
    p->Set_BgColor(255);
    p->Set_TextColor(16711680);
    p->Set_TextFont("Arial");
    p->Set_TextOptions("fsBold,fsUnderline");
    // All cases share the cell (2, "A"). This first write sets all four attributes again, so a
    // null left by the case before cannot affect the next one.
    painter->Write(2, "A", p.Get());
    c.change(*p);
    painter->Write(2, "A", p.Get());
    EXPECT_EQ(Row(*painter, 2, "A"), c.expected);
  }

  auto wrong = painter->PropsNew();
  wrong->Set_BgColor(1);
  // The first name is valid and the second is not. The options column must still end up null, so
  // the valid half of a list is not stored on its own.
  wrong->Set_TextOptions("fsBold,fsShadow");
  try {
    painter->Write(3, "A", wrong.Get());
    ADD_FAILURE() << "an unknown option name";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Неизвестное свойство текста: fsShadow");
  }
  EXPECT_EQ(Row(*painter, 3, "A"), "1/-/-/-") << "what was written before the failure stays";
}

// Follows unsaved rows through a cancel without a snapshot, a restore of one record, a full cancel
// and a cancel after a save.
TEST(LayerPainter, CancelsReturnToTheSnapshot) {
  auto painter = MakeCom<TLayerPainter>();
  auto props = painter->PropsNew();
  props->Set_BgColor(1);
  painter->Write(1, "A", props.Get());
  painter->CancelUpdates();
  EXPECT_EQ(Row(*painter, 1, "A"), "none") << "without a snapshot a cancel drops the unsaved rows";

  painter->Write(1, "A", props.Get());
  painter->Write(2, "A", props.Get());
  // The snapshot now holds background 1 for records 1 and 2. The writes below change both to 2 and
  // add record 3, so a restored value, a kept value and a dropped row can be told apart.
  painter->StartUpdates();
  props->Set_BgColor(2);
  painter->Write(1, "A", props.Get());
  painter->Write(2, "A", props.Get());
  painter->Write(3, "A", props.Get());
  painter->RestoreRecord(1);
  EXPECT_EQ(Row(*painter, 1, "A"), "1/-/-/-") << "one record back to the snapshot";
  EXPECT_EQ(Row(*painter, 2, "A"), "2/-/-/-");
  painter->CancelUpdates();
  EXPECT_EQ(Row(*painter, 2, "A"), "1/-/-/-");
  EXPECT_EQ(Row(*painter, 3, "A"), "none");

  props->Set_BgColor(3);
  painter->Write(2, "A", props.Get());
  // StartUpdates is not called again here. ApplyUpdates itself makes the current rows the new
  // snapshot, so the cancel that follows returns to 3 and not to the older 1.
  painter->ApplyUpdates();
  painter->CancelUpdates();
  EXPECT_EQ(Row(*painter, 2, "A"), "3/-/-/-") << "a save renews the snapshot";
}

// Painting finds cells through an index of their keys, kept apart from the table: after each
// kind of change a cell is found with what the table now holds, and a cell gone is not found.
TEST(LayerPainter, LocatingACellSeesEveryChangeOfTheTable) {
  // Calls a member by name through IDispatch, as a script would. The default kind covers both
  // methods and property reads; a property write must pass PropertyPut.
  auto call = [](IDispatch& object, const char* name, std::vector<Variant> args = {},
                 DispatchKind kind = DispatchKind::MethodOrPropertyGet) { return object.Invoke(name, kind, args); };
  // FieldValue is a property with an index, so the column name comes first and the new value last.
  auto put = [&](IDispatch& rows, const char* column, const Variant& value) {
    call(rows, "FieldValue", {Variant(column), value}, DispatchKind::PropertyPut);
  };
  auto write = [](TLayerPainter& painter, int32_t record, const char* field, int32_t color) {
    auto props = painter.PropsNew();
    props->Set_BgColor(color);
    painter.Write(record, field, props.Get());
  };
  constexpr int64_t kB = -1001;  // the second name painted ("A" gets -1000)
  // A cell to look up and the text Row must give for it; "none" means the cell must no longer be
  // found.
  struct Cell {
    int64_t record;
    const char* field;
    const char* row;
  };
  struct Case {
    const char* name;
    std::function<void(TLayerPainter&)> change;
    std::vector<Cell> expected;
  };
  const Case cases[] = {
      {"a new cell between painted ones", [&](TLayerPainter& p) { write(p, 2, "B", 9); },
       {{2, "B", "9/-/-/-"}, {2, "A", "2/-/-/-"}, {3, "A", "3/-/-/-"}}},
      {"a value written over a painted cell", [&](TLayerPainter& p) { write(p, 2, "A", 7); },
       {{2, "A", "7/-/-/-"}, {3, "A", "3/-/-/-"}}},
      {"an attribute that moves the cell to another record",
       [&](TLayerPainter& p) {
         auto props = p.PropsNew();
         // Write finds the cell by record 2 and then stores 5 in its key column. The row moves
         // with its background 2 intact, so the old key must fail and the new one succeed.
         props->Set_Attribute("RecordID", Variant(5));
         p.Write(2, "A", props.Get());
       },
       {{2, "A", "none"}, {3, "A", "3/-/-/-"}, {5, "A", "2/-/-/-"}}},
      {"a cancel without a snapshot", [](TLayerPainter& p) { p.CancelUpdates(); }, {{1, "A", "none"}, {3, "A", "none"}}},
      {"a cancel back to the snapshot",
       [&](TLayerPainter& p) {
         p.StartUpdates();
         write(p, 2, "A", 7);
         write(p, 2, "B", 8);
         // Looks the new cell up before the cancel, so that anything remembered about it is out of
         // date once its row disappears.
         EXPECT_TRUE(p.LocateCell(2, "B"));
         p.CancelUpdates();
       },
       {{2, "A", "2/-/-/-"}, {2, "B", "none"}, {3, "A", "3/-/-/-"}}},
      {"one record back to the snapshot",
       [&](TLayerPainter& p) {
         p.StartUpdates();
         write(p, 2, "A", 7);
         write(p, 2, "B", 8);
         write(p, 3, "A", 9);
         EXPECT_TRUE(p.LocateCell(2, "B"));
         // Only record 2 goes back: its background returns to 2 and its new "B" cell vanishes,
         // while record 3 keeps the 9 written after the snapshot.
         p.RestoreRecord(2);
       },
       {{2, "A", "2/-/-/-"}, {2, "B", "none"}, {3, "A", "9/-/-/-"}}},
      {"accepted changes, then a cancel",
       [&](TLayerPainter& p) {
         p.StartUpdates();
         write(p, 2, "A", 7);
         // From here the snapshot holds 7 for record 2. The later 8 and the new record 4 are
         // unsaved, and the cancel must remove just those.
         p.ApplyUpdates();
         EXPECT_TRUE(p.LocateCell(2, "A"));
         write(p, 2, "A", 8);
         write(p, 4, "A", 8);
         EXPECT_TRUE(p.LocateCell(4, "A"));
         p.CancelUpdates();
       },
       {{2, "A", "7/-/-/-"}, {4, "A", "none"}}},
      {"a cell appended through the table's script face",
       [&](TLayerPainter& p) {
         auto rows = p.Data();
         // The row is built column by column and counts as a cell only through its RecordID and
         // FieldID, without Write taking part. The lookup must find it all the same.
         call(*rows, "Append");
         put(*rows, "RecordID", Variant(2));
         put(*rows, "FieldID", Variant(kB));
         put(*rows, "BgColor", Variant(6));
         call(*rows, "Post");
       },
       {{2, "B", "6/-/-/-"}, {3, "A", "3/-/-/-"}}},
      {"a cell's key edited through the table's script face",
       [&](TLayerPainter& p) {
         auto rows = p.Data();
         // Searching by RecordID alone is enough, because record 3 has a single cell in the
         // starting rows; only record 1 has two.
         ASSERT_TRUE(call(*rows, "Locate", {Variant("RecordID"), Variant(3)}).AsBool());
         call(*rows, "Edit");
         put(*rows, "FieldID", Variant(kB));
         call(*rows, "Post");
       },
       {{3, "A", "none"}, {3, "B", "3/-/-/-"}}},
      {"a cell deleted through the table's script face",
       [&](TLayerPainter& p) {
         auto rows = p.Data();
         ASSERT_TRUE(call(*rows, "Locate", {Variant("RecordID"), Variant(2)}).AsBool());
         call(*rows, "Delete");
       },
       {{2, "A", "none"}, {3, "A", "3/-/-/-"}}},
      {"a key edited inside an update bracket, which holds the notifications back",
       [&](TLayerPainter& p) {
         TStaticSet& table = p.PaintTable();
         table.BeginUpdate();
         ASSERT_TRUE(table.Locate("RecordID", Variant(3)));
         table.Edit();
         table.FieldByName("FieldID").SetAsInteger(kB);
         table.Post();
         // The lookup has to be right while the bracket is still open, so it cannot wait for the
         // notification that comes with EndUpdate.
         EXPECT_EQ(Row(p, 3, "B"), "3/-/-/-") << "found inside the bracket";
         EXPECT_EQ(Row(p, 3, "A"), "none");
         table.EndUpdate();
       },
       {{3, "A", "none"}, {3, "B", "3/-/-/-"}}},
      {"a field renamed through the field list's script face",
       [&](TLayerPainter& p) {
         auto fields = p.Fields();
         // Paint rows refer to a field by ID and not by name. Renaming one entry of the field list
         // therefore moves the cells of every record to "Z" without touching the paint table.
         ASSERT_TRUE(call(*fields, "Locate", {Variant("FieldName"), Variant("A")}).AsBool());
         call(*fields, "Edit");
         put(*fields, "FieldName", Variant("Z"));
         call(*fields, "Post");
       },
       {{1, "A", "none"}, {1, "Z", "1/-/-/-"}, {3, "Z", "3/-/-/-"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto painter = MakeCom<TLayerPainter>();
    // Starting rows of each case: "A" of records 1 to 3 with the record number as background, and
    // "B" of record 1 with 10. "B" is written last, so the table stands on its row and the next
    // check can confirm kB before the cases use it.
    for (int32_t record = 1; record <= 3; ++record) write(*painter, record, "A", record);
    write(*painter, 1, "B", 10);
    ASSERT_EQ(painter->PaintTable().FieldByName("FieldID").AsInteger(), kB);
    // Every cell asked for once before the change, so that what was found before could be kept.
    for (const Cell& cell : c.expected) Row(*painter, cell.record, cell.field);
    EXPECT_EQ(Row(*painter, 1, "A"), "1/-/-/-");
    c.change(*painter);
    for (const Cell& cell : c.expected)
      EXPECT_EQ(Row(*painter, cell.record, cell.field), cell.row) << cell.record << " " << cell.field;
  }
}

// A clone has its own table and index: a cell painted in either one is not found in the other, and
// a cancel in the original leaves the clone's rows in place.
TEST(LayerPainter, AClonePaintsNothingOfTheOriginal) {
  auto painter = MakeCom<TLayerPainter>();
  auto props = painter->PropsNew();
  props->Set_BgColor(1);
  painter->Write(1, "A", props.Get());
  EXPECT_TRUE(painter->LocateCell(1, "A"));
  auto clone = painter->CloneWithControllers();
  EXPECT_FALSE(clone->LocateCell(1, "A")) << "the clone's table starts empty";
  QueryAs<ILayerPainter>(clone.Get())->Write(1, "A", props.Get());
  EXPECT_TRUE(clone->LocateCell(1, "A"));
  painter->CancelUpdates();
  EXPECT_FALSE(painter->LocateCell(1, "A"));
  EXPECT_TRUE(clone->LocateCell(1, "A")) << "each keeps its own cells";
}

TEST(LayerPainter, PropsKeepThePainterWhoseRowTheyRead) {
  // Declared outside the block, so the props outlive the local painter pointer.
  ComPtr<ILayerPaintProps> props;
  {
    auto painter = MakeCom<TLayerPainter>();
    auto written = painter->PropsNew();
    written->Set_BgColor(255);
    painter->Write(1, "A", written.Get());
    // Places the table on the painted cell. Props made by PropsNew read attributes from that
    // current row, though nothing was assigned to them.
    ASSERT_TRUE(painter->LocateCell(1, "A"));
    props = painter->PropsNew();
  }
  EXPECT_EQ(props->Get_Attribute("BgColor").AsInt32(), 255) << "a script may keep props after the layer let its painter go";
}

TEST(LayerPainter, TheAutomationFaceCallsThePainterWithTheLibrarysDefaults) {
  auto painter = MakeCom<TLayerPainter>();
  // The test keeps this reference for its whole length; the next check, that a second request
  // returns the same face, holds while such a reference exists.
  auto face = painter->GetImplementator().AsInterface<IDispatch>();
  ASSERT_TRUE(face);
  EXPECT_EQ(painter->GetImplementator().AsInterface<IDispatch>().Get(), face.Get()) << "one face while it lives";
  EXPECT_TRUE(SameObject(QueryAs<ILayerPainter>(face.Get()).Get(), static_cast<ILayerPainter*>(painter.Get())))
      << "the engine interface of the face is the painter's";
  auto call = [](IDispatch& object, const char* name, std::vector<Variant> args = {},
                 DispatchKind kind = DispatchKind::MethodOrPropertyGet) { return object.Invoke(name, kind, args); };

  EXPECT_FALSE(call(*face, "Seek").AsBool()) << "record 0 and no field: every record's rows, none without a layer";
  auto props = call(*face, "PropsNew").AsInterface<IDispatch>();
  ASSERT_TRUE(props);
  call(*props, "BgColor", {Variant(255)}, DispatchKind::PropertyPut);
  call(*props, "TextOptions", {Variant("fsItalic")}, DispatchKind::PropertyPut);
  call(*face, "Write", {Variant(7), Variant("A"), Variant(props)});
  // fsItalic is stored as 2, and the two attributes that were never assigned stay null.
  EXPECT_EQ(Row(*painter, 7, "A"), "255/-/-/2");
  call(*props, "Clear");
  call(*props, "BgColor", {Variant(16711680)}, DispatchKind::PropertyPut);
  call(*face, "Write", {Variant(7), Variant("A"), Variant(props)});
  EXPECT_EQ(Row(*painter, 7, "A"), "16711680/-/-/2") << "Clear with its default 0 leaves the options unassigned";

  // Seek puts the painter on the cell first, since Fetch without arguments reads the current row.
  EXPECT_TRUE(call(*face, "Seek", {Variant(7), Variant("A")}).AsBool());
  call(*face, "Fetch");
  auto buffer = call(*face, "PropsBuf").AsInterface<IDispatch>();
  EXPECT_EQ(call(*buffer, "BgColor").AsInt32(), 16711680) << "Fetch without props fills the buffer";
  EXPECT_EQ(call(*buffer, "TextOptions").AsString(), "fsItalic");
  EXPECT_EQ(call(*face, "Font", {Variant("Arial")}).AsInt32(), 1);
  try {
    call(*face, "Write", {Variant(7), Variant("A"), Variant(ComPtr<IUnknown>(painter->PropsNew().Get()))});
    call(*face, "Store", {Variant(face)});
    ADD_FAILURE() << "an object that is no props object must be refused";
  } catch (const EComError& error) {
    // Through the automation face the refusal arrives as EComError, and only part of its text is
    // compared.
    EXPECT_THAT(error.what(), ::testing::HasSubstr("Объект не является свойствами ячейки"));
  }
}

namespace {

// Two documents with IDs 1 and 2, added after the layer descriptions; the tests address them by
// these IDs.
constexpr const char* kDocuments = R"(
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, DocStateRef) VALUES (1, 70, 2025, 1);
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, DocStateRef) VALUES (2, 70, 2026, 1);
)";

// A project, a manager and one layer that is created but not opened, so that a test can look at
// the painter on both sides of Open. The database is declared first and is therefore destroyed
// last, after everything that uses it.
struct PaintedLayer : ::testing::Test {
  TestDatabase db{std::string(mv::testing::kDocumentLinesLayers) + kDocuments};
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  ComPtr<ILayer> layer;
  void SetUp() override {
    project = mv::testing::TestHostProject(db);
    mv::testing::RegisterTestUser(db);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    // Registered before the layer is created, so that the layer can obtain this painter when
    // GetPainter is called.
    RegisterLayerPainter();
    layer = manager->CreateLayer(Variant("Док"));
  }
  void TearDown() override {
    // The layer and the manager are let go before the global objects are freed.
    layer.Reset();
    manager.Reset();
    FreeGlobalVars();
  }
  // Asks the layer anew at each call, which lets a test compare the pointers and see that the
  // painter is made once.
  ComPtr<ILayerPainter> Painter() { return QueryAs<ILayerPainter>(layer->GetPainter().Get()); }
};

}  // namespace

TEST_F(PaintedLayer, TheLayerMakesItsPainterOnceAndItKnowsTheLayersFields) {
  ComPtr<ILayerPainter> painter = Painter();
  ASSERT_TRUE(painter);
  EXPECT_TRUE(layer->HasPainter());
  EXPECT_EQ(Painter().Get(), painter.Get());
  auto props = painter->PropsNew();
  props->Set_BgColor(255);
  EXPECT_THROW(painter->Seek(0, "Год"), EBaseException) << "no records before the layer opens";
  try {
    painter->Seek(0, "Год");
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TLayerPainter::Seek. Нет записей в слое");
  }
  // Unlike Seek, writing to all records of a closed layer raises no error: there are no records to
  // go through, and the table stays empty.
  painter->Write(LayerPainterOpts::AllRecords, "Год", props.Get());
  // The concrete class is needed for LocateCell and PaintTable, which show the stored rows
  // directly.
  auto* internal = dynamic_cast<TLayerPainter*>(painter.Get());
  EXPECT_TRUE(internal->PaintTable().IsEmpty()) << "all records of a closed layer: nothing";

  layer->Open(nullptr, false);
  painter->Write(LayerPainterOpts::AllRecords, "Год", props.Get());
  EXPECT_TRUE(internal->LocateCell(1, "Год"));
  EXPECT_TRUE(internal->LocateCell(2, "Год"));
  // A field the layer describes keeps its own positive ID; the negative numbers from -1000 down
  // are for names the painter has to register itself.
  EXPECT_GT(internal->PaintTable().FieldByName("FieldID").AsInteger(), 0) << "the described field's own ID";

  // "ID" was not painted by the earlier writes, so finding it shows that the star reached more
  // than the one field named before.
  painter->Write(1, "*", props.Get());
  EXPECT_TRUE(internal->LocateCell(1, "ID")) << "every field of the record";

  // The snapshot is taken while the background is 255. Record 2 is then edited in the layer and
  // painted with 1, and the layer's Rollback must undo the paint without a direct call to the
  // painter.
  painter->StartUpdates();
  props->Set_BgColor(1);
  TStaticSet& data = *layer->GetData();
  ASSERT_TRUE(data.Locate("ID", Variant(2)));
  data.Edit();
  data.FieldByName("Год").SetAsInteger(2030);
  data.Post();
  painter->Write(2, "Год", props.Get());
  layer->Rollback(false);
  // Must come before the colour check, as it puts the table on the cell of record 2.
  ASSERT_TRUE(internal->LocateCell(2, "Год"));
  EXPECT_EQ(internal->PaintTable().FieldByName("BgColor").AsInteger(), 255) << "the layer's cancel restores the snapshot";
}
