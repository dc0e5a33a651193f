// Speed of the hierarchical document form on 5,000 documents with three details of 20,000 rows
// each (four per document): the caption opened (with the shown detail of its first row) beside a
// plain select of the caption rows, and a move to another document (its shown detail read)
// beside a plain select of that document's detail rows. Prints the ratios.
//
//   build/bin/bench_hierarchical_form [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <QApplication>

#include "metaeditors/documents/tests/uDocFormsFixtures.h"
#include "metaeditors/documents/uDataPacket.h"
#include "metaeditors/documents/uDocumentLinkedFieldKinds.h"
#include "metaeditors/documents/uRemoteRegistry.h"
#include "metaeditors/qt/uAxHierarchical.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using namespace mv::documents;
using namespace mv::documents::testing;

namespace {

// Each benchmark pair sets a form's read against a matching bare select into a TStaticSet, so the
// ratio shows what the form adds. Shared() builds the database, the in-memory registry and the
// form on its first call, and the benchmarks then work on that one form and its current row. The
// form takes its statements from XML views in the registry, so the rows, the registered query
// manager and the views must all be in place before InitializeItf. The QApplication must exist
// before the first benchmark runs.
constexpr int kDocuments = 5'000;
constexpr int kRowsPerDocument = 4;
// The caption's view embeds this very text and the plain select runs it too, so a change reaches
// both sides. The order by ID makes record N the document with ID N, which the moves below rely
// on.
constexpr const char* kCaptionSelect = "select ID, CODE, SUMMA from DOCS order by ID";
// Columns, condition and order are those DetailXml gives LINES1, with a positional ? in place of
// @_MasterField0. Change one and the other must follow, or the ratio compares different work.
constexpr const char* kDetailSelect = "select ID, CAPTIONREF, SUMMA from LINES1 where CAPTIONREF = ? order by ID";

constexpr const char* kSchema = R"(
set generator G_Shared to 1000000;
create table DOCS (ID integer not null primary key, CODE varchar(20), SUMMA double precision);
create table LINES1 (ID integer not null primary key, CAPTIONREF integer, SUMMA double precision);
create table LINES2 (ID integer not null primary key, CAPTIONREF integer, SUMMA double precision);
create table LINES3 (ID integer not null primary key, CAPTIONREF integer, SUMMA double precision);
create index IX_LINES1 on LINES1 (CAPTIONREF);
create index IX_LINES2 on LINES2 (CAPTIONREF);
create index IX_LINES3 on LINES3 (CAPTIONREF);
)";

std::string CaptionXml() {
  return std::string("<View><DataSet><Field Name=\"ID\" Type=\"Integer\"/><Field Name=\"CODE\" Size=\"20\"/>"
                     "<Field Name=\"SUMMA\" Type=\"Float\"/></DataSet><Grid><Column FieldName=\"CODE\"/>"
                     "<Column FieldName=\"SUMMA\"/></Grid><SQLScript><SelectRoot>[PumpData] {") +
         kCaptionSelect + "}</SelectRoot></SQLScript></View>";
}

// The form resolves @_MasterField0 from the current caption row, so the rows follow the document
// the caption stands on. The table number is pasted into the text: 1 to 3 name LINES1 to LINES3.
std::string DetailXml(int table) {
  return "<View><DataSet><Field Name=\"ID\" Type=\"Integer\"/><Field Name=\"CAPTIONREF\" Type=\"Integer\"/>"
         "<Field Name=\"SUMMA\" Type=\"Float\"/></DataSet><Grid><Column FieldName=\"SUMMA\"/></Grid><SQLScript>"
         "<SelectDetail>[PumpData] {select ID, CAPTIONREF, SUMMA from LINES" +
         std::to_string(table) + " where CAPTIONREF = @_MasterField0 order by ID}</SelectDetail></SQLScript></View>";
}

void Fill(TestDatabase& db) {
  FbTransaction transaction(db.Connection());
  transaction.Begin();
  FbStatement document(transaction, "insert into DOCS (ID, CODE, SUMMA) values (?, ?, ?)");
  for (int d = 1; d <= kDocuments; ++d) {
    document.Bind(0, Variant(d));
    document.Bind(1, Variant("Д-" + std::to_string(d)));
    document.Bind(2, Variant(d * 1.5));
    document.Execute(transaction);
  }
  for (int table = 1; table <= 3; ++table) {
    FbStatement line(transaction, "insert into LINES" + std::to_string(table) + " (ID, CAPTIONREF, SUMMA) values (?, ?, ?)");
    for (int d = 1; d <= kDocuments; ++d)
      for (int r = 0; r < kRowsPerDocument; ++r) {
        // Multiplying by the rows per document keeps the keys apart: document 1 takes 4 to 7,
        // document 2 takes 8 to 11, and document 5,000 ends at 20,003, below the generator's start
        // of 1,000,000.
        line.Bind(0, Variant(d * kRowsPerDocument + r));
        line.Bind(1, Variant(d));
        line.Bind(2, Variant(r * 2.5));
        line.Execute(transaction);
      }
  }
  transaction.End();
}

// Plays the host: it hands out the memory registry and answers the other calls with null, false or
// nothing, so no handbook or organisation work enters the timings.
class TBenchProject : public ComImplements<TBaseObject, IRegistry, IHandBookCollection> {
 public:
  ComPtr<TMemoryNode> root = MakeCom<TMemoryNode>("", "");
  ComPtr<IRegistryNode> Root() override { return root; }
  ComPtr<IHandBook> GetHandBook(const std::string&) override { return {}; }
  ComPtr<IOrganizationsService> Organizations() override { return {}; }
  Variant GetSetting(int32_t) override { return Variant::Null(); }
  bool SelectOrganizationAndAccount(const std::string&, int64_t&, int64_t&) override { return false; }
  void SelectClsCodes(const std::string&, int32_t, const std::string&, std::string&, const std::string&, bool&) override {}
};

struct Bench {
  TestDatabase db{kSchema};
  ComPtr<IQueryManager> queries;
  ComPtr<TBenchProject> project = MakeCom<TBenchProject>();
  ComPtr<TaxHierarchical> form;

  Bench() {
    Fill(db);
    RegisterDocumentLinkedFieldClasses();
    queries = ComPtr<IQueryManager>(MakeCom<TQueryManager>(db.Settings()).Get());
    ObjectFactory()->RegisterObject(kFormsQueryManager, ComPtr<IUnknown>(static_cast<IQueryManager*>(queries.Get())));
    TStaticSet structure;
    MakeStructure(structure, {{0, "Документ", 3, 0, -1}, {1, "Первая", 0, 1, 0}, {2, "Вторая", 0, 2, 0}, {3, "Третья", 0, 3, 0}});
    // The details are linked by CAPTIONREF.
    for (structure.First(); !structure.Eof(); structure.Next()) {
      structure.Edit();
      structure.FieldByName("DetailField").SetAsString("CAPTIONREF");
      structure.Post();
    }
    structure.CommitUpdates();
    WriteRegistryStream(*project->root, kInterfacesKey, kStructureValueName, WriteDataPacket(structure));
    // The number in the name ties a view to its structure row: 0 is the caption, 1 to 3 the
    // details.
    SetText("Вид0", CaptionXml());
    for (int d = 1; d <= 3; ++d) SetText("Вид" + std::to_string(d), DetailXml(d));
    form = MakeCom<TaxHierarchical>();
    form->InitializeItf(static_cast<IRegistry*>(project.Get()));
  }

  void SetText(const std::string& name, const std::string& text) {
    ComPtr<IRegistryNode> node = project->root->CreateNode(std::string(kInterfacesKey) + "\\" + name);
    node->SetValueType(8);
    node->SetValue(Variant(text));
  }
};

// Built on first use, hence after main has made the QApplication, and never deleted, so the form
// is not torn down after the QApplication has gone.
Bench& Shared() {
  static Bench* bench = new Bench();
  return *bench;
}

void BM_FormOpensTheCaption(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) b.form->DoPrimary();
  state.SetItemsProcessed(state.iterations() * kDocuments);
}
BENCHMARK(BM_FormOpensTheCaption)->Unit(benchmark::kMillisecond);

void BM_PlainSelectOfTheCaption(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    TStaticSet rows;
    b.queries->FetchInto(kCaptionSelect, {}, rows);
    benchmark::DoNotOptimize(rows.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kDocuments);
}
BENCHMARK(BM_PlainSelectOfTheCaption)->Unit(benchmark::kMillisecond);

void BM_FormMovesToAnotherDocument(benchmark::State& state) {
  Bench& b = Shared();
  TStaticSet& caption = b.form->ssCaption();
  int next = 0;
  // Visits records 1, 98, 195 and so on up to 1 + 49 * 97 = 4,754, inside the 5,000 rows, then
  // starts again at 1. Neighbouring steps differ, so each step after the first changes the
  // document and makes the form read its shown detail.
  for (auto _ : state) caption.SetRecNo(1 + (next++ % 50) * 97);
}
BENCHMARK(BM_FormMovesToAnotherDocument)->Unit(benchmark::kMillisecond);

void BM_PlainSelectOfADocumentsDetail(benchmark::State& state) {
  Bench& b = Shared();
  int next = 0;
  for (auto _ : state) {
    TStaticSet rows;
    // The move benchmark's record numbers serve as document IDs here, so both sides ask for the
    // same 50 documents with four rows each.
    b.queries->FetchInto(kDetailSelect, {Variant(1 + (next++ % 50) * 97)}, rows);
    benchmark::DoNotOptimize(rows.RecordCount());
  }
}
BENCHMARK(BM_PlainSelectOfADocumentsDetail)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin when QApplication is built, so the variable is set first; a value
  // given from outside is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_FormOpensTheCaption", "BM_PlainSelectOfTheCaption");
    reporter.PrintRatio("BM_FormMovesToAnotherDocument", "BM_PlainSelectOfADocumentsDetail");
  });
}
