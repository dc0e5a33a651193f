// The metadata editor library as the host sees it: a file whose four entry points are found by
// name, registered into the class registry of a throw-away project and loaded by the host's
// server loader, in one process with the engine's library.

#include <gmock/gmock.h>

#include <filesystem>
#include <map>
#include <memory>

#include "engine/fields/uLinkedFieldInfoFactory.h"
#include "engine/fields/uOrgClsLinkedFields.h"
#include "engine/manager/uLayersManager.h"
#include "metaeditors/documents/uBudgetLinkedFields.h"
#include "metaeditors/documents/uDocumentLinkedFieldKinds.h"
#include "metaeditors/documents/uHandBookLinkedField.h"
#include "metaeditors/qt/uAxEnums.h"
#include "metaeditors/qt/uAxLayers.h"
#include "engine/layer/uLayerItf.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "metaeditors/uAxFormItf.h"
#include "metaeditors/uLayersComServer.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/com/tests/uServerLibrary.h"
#include "platform/com/uClassFactory.h"
#include "platform/host/uClassRegistry.h"
#include "platform/host/uHostProject.h"
#include "platform/host/uServerLoader.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

constexpr GUID kUnknownClass = GuidLiteral("{00000000-1111-2222-3333-444444444444}");
// A class of another library, registered before this one: the registry is not empty.
constexpr GUID kOtherClass = GuidLiteral("{7A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");


// Every node below `node` by path, with its value as text.
void Dump(IRegistryNode& node, std::map<std::string, std::string>& out) {
  // A null value is written as "<null>" so that a node with no value and a node holding an empty
  // text do not look alike when two dumps are compared.
  const Variant value = node.Value();
  out[node.Path()] = value.IsNull() ? "<null>" : value.AsString();
  for (const ComPtr<IRegistryNode>& child : node.Children()) Dump(*child, out);
}

std::map<std::string, std::string> Dump(IRegistryNode& root) {
  std::map<std::string, std::string> out;
  Dump(root, out);
  return out;
}

// The database, the project and the opened library are shared by the suite, while each test gets a
// class registry node of its own that holds one foreign entry. What a test writes to the database
// therefore stays for the tests after it; what it writes to the class registry does not.
class LayersServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The one row here is what BothLibrariesSeeTheOneObjectFactory later reads back as the
    // enumeration "Виды".
    db_ = std::make_unique<TestDatabase>("insert into Enums (ID, Name) values (1, 'Виды');");
    THostProjectOptions options;
    options.connection = db_->Settings();
    options.login = "tester";
    project_ = MakeCom<THostProject>(std::move(options));
    const std::string failure = lib_.Open(MV_LAYERS_LIBRARY);
    ASSERT_EQ(failure, "");
  }
  // Releases in the reverse of the order of making: the host's hold on a registry node first, then
  // the library, then the project, and last the database whose connection settings the project was
  // given.
  static void TearDownTestSuite() {
    SetHostClassRegistry({});
    lib_.Close();
    project_.Reset();
    db_.reset();
  }
  void SetUp() override {
    // If the suite's setup could not load the library, each test stops here instead of calling
    // through entry points that were not found.
    ASSERT_TRUE(lib_.HasEntries());
    registry_ = project_->Root()->CreateNode("РеестрКлассов");
    // The foreign entry must survive registering and unregistering this library; no test here
    // creates its class, so its server file need not exist.
    TClassEntry other;
    other.clsid = kOtherClass;
    other.name = "Другой";
    other.progId = "Другая.Библиотека";
    other.serverPath = "/где-то/libДругая.so";
    WriteClassEntry(*registry_, other);
    SetHostClassRegistry(registry_);
  }
  void TearDown() override {
    SetHostClassRegistry({});
    registry_->Remove();
  }

  static inline std::unique_ptr<TestDatabase> db_;
  static inline ComPtr<THostProject> project_;
  static inline mv::testing::TServerLibrary lib_;
  ComPtr<IRegistryNode> registry_;
};

}  // namespace

// First in this file: nothing has called into the library yet. Its first entry point makes the
// document forms' linked-field kinds known; nobody else registers them.
TEST_F(LayersServer, TheLibrarysFirstEntryPointMakesTheDocumentKindsKnown) {
  const char* kinds[] = {"Organization", "FacialAcc", "BuhOperationCls", "BudTree", "Cls",
                         "HandBook",     "Layer",     "User",            "ExecuterUser"};
  // Holds only while no earlier test has called an entry point: SetUp checks that the entries
  // exist but calls none. Moving a test that calls the library above this one, or running the
  // suite in shuffled order, would make this expectation fail.
  EXPECT_FALSE(documents::CreateDocumentLinkedFieldFactory(true)->CreateHandler("HandBook"))
      << "known before the library was asked anything";
  // Asking whether the library may unload creates no object, yet it is an entry point like the
  // others and is enough to register the kinds.
  EXPECT_EQ(lib_.canUnloadNow(), S_OK);
  ComPtr<ILinkedFieldHandlerFactory> forms = documents::CreateDocumentLinkedFieldFactory(true);
  for (const char* kind : kinds) EXPECT_TRUE(forms->CreateHandler(kind)) << kind;
  EXPECT_TRUE(dynamic_cast<documents::TClsLinkedFieldInfo*>(forms->CreateHandler("Cls").Get()));
  EXPECT_TRUE(dynamic_cast<documents::TOrgLinkedFieldInfo*>(forms->CreateHandler("Organization").Get()));

  // A layer's factory serves the engine's handbook handlers first: those names keep the engine's.
  auto layers = MakeCom<TLinkedFieldInfoFactory>();
  // The engine's two names are registered before the forms' kinds, and the checks below expect a
  // later registration under a taken name not to replace the earlier one. "HandBook" is not among
  // the first two, so it gets the forms' handler.
  layers->RegisterHandlers({{"Organization", "", "TOrgLinkedFieldInfo"}, {"Cls", "", "TClsLinkedFieldInfo"}});
  layers->RegisterHandlers(documents::HierarchicalFormKinds());
  EXPECT_TRUE(dynamic_cast<mv::TClsLinkedFieldInfo*>(layers->CreateHandler("Cls").Get()));
  EXPECT_TRUE(dynamic_cast<mv::TOrgLinkedFieldInfo*>(layers->CreateHandler("Organization").Get()));
  EXPECT_TRUE(dynamic_cast<documents::THBLinkedFieldInfo*>(layers->CreateHandler("HandBook").Get()));
}

TEST_F(LayersServer, RegisteringWritesTheBuiltFormsAndUnregisteringLeavesTheRegistryAsItWas) {
  // Taken with the foreign entry already in place, so the comparison after unregistering shows
  // both that this library's nodes are gone and that the other library's are untouched.
  const auto before = Dump(*registry_);
  ASSERT_EQ(lib_.registerServer(), S_OK) << TakeErrorInfo().description;
  for (const auto& [clsid, name] : {std::pair{CLSID_TaxLayers, "TaxLayers"}, std::pair{CLSID_TaxLayerHandBook, "TaxLayerHandBook"},
                                    std::pair{CLSID_TaxEnums, "TaxEnums"}, std::pair{CLSID_TaxLayerTasks, "TaxLayerTasks"},
                                    std::pair{CLSID_RozAzedevOvarer, "RozAzedevOvarer"}}) {
    SCOPED_TRACE(name);
    std::optional<TClassEntry> entry = ReadClassEntry(*registry_, clsid);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, name);
    EXPECT_EQ(entry->threadingModel, "Single");
    // Compares the files and not the spelling of their paths: an entry may name the library
    // through another path and still be right.
    EXPECT_TRUE(std::filesystem::equivalent(entry->serverPath, MV_LAYERS_LIBRARY)) << entry->serverPath;
    EXPECT_EQ(FindClassByProgId(*registry_, std::string("Layers.") + name), clsid);
    EXPECT_TRUE(entry->control);
    EXPECT_FALSE(entry->typeLibrary) << "the library has no type library of its own";
  }
  EXPECT_FALSE(registry_->FindNode("TypeLib"));
  EXPECT_EQ(LayersComServer().ServerName(), "zelmar");
  EXPECT_EQ(LayersComServer().ServerKey(), "InprocServer32");

  // Two registrations are followed by a single unregistration, which must still remove it all:
  // entries are rewritten, not counted.
  ASSERT_EQ(lib_.registerServer(), S_OK) << "registering again rewrites the same entries";
  ASSERT_EQ(lib_.unregisterServer(), S_OK) << TakeErrorInfo().description;
  EXPECT_EQ(Dump(*registry_), before);

  // With no class registry set, registration has nowhere to write. TakeErrorInfo fetches the text
  // that the failed call left beside its result code.
  SetHostClassRegistry({});
  EXPECT_EQ(lib_.registerServer(), E_FAIL) << "no registry of the host, no registration";
  EXPECT_THAT(TakeErrorInfo().description, HasSubstr("реестр классов"));
}

TEST_F(LayersServer, EveryBuiltFormHasAFactoryAndOtherClassesAreNotAvailable) {
  for (const GUID& clsid : {CLSID_TaxLayers, CLSID_TaxLayerHandBook, CLSID_TaxEnums, CLSID_TaxLayerTasks, CLSID_RozAzedevOvarer}) {
    void* out = nullptr;
    ASSERT_EQ(lib_.getClassObject(&clsid, &IClassFactory::IID, &out), S_OK) << GuidToString(clsid);
    // Attach takes over the reference getClassObject returned without adding another. An extra
    // reference would never be released, and the S_OK check after the loop would fail.
    auto factory = ComPtr<IClassFactory>::Attach(static_cast<IClassFactory*>(out));
    EXPECT_EQ(lib_.canUnloadNow(), S_FALSE) << "a factory held by the caller lives in the library";
  }
  EXPECT_EQ(lib_.canUnloadNow(), S_OK);

  for (const GUID& clsid : {kUnknownClass}) {
    // Starts as a non-null value so that the null seen afterwards proves the refused call cleared
    // it.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(lib_.getClassObject(&clsid, &IClassFactory::IID, &out), CLASS_E_CLASSNOTAVAILABLE) << GuidToString(clsid);
    EXPECT_EQ(out, nullptr);
  }
  const GUID notAFactoryInterface = GuidLiteral("{11111111-2222-3333-4444-555555555555}");
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(lib_.getClassObject(&CLSID_TaxEnums, &notAFactoryInterface, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(lib_.canUnloadNow(), S_OK) << "refused requests leave nothing alive";
}

TEST_F(LayersServer, TheHostMakesAFormByClassIdAndTheLibraryStaysWhileItLives) {
  RegisterServerLibrary("libLayers.so");  // a bare name: the library beside the host's own
  ComPtr<IAxForm> form = CreateRegisteredObject(*registry_, CLSID_TaxLayerHandBook).As<IAxForm>();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->GetAxInfo(), CLSID_TaxLayerHandBook);
  EXPECT_NE(form->WindowHandle(), 0);
  EXPECT_EQ(lib_.canUnloadNow(), S_FALSE) << "a form lives";
  form.Reset();
  EXPECT_EQ(lib_.canUnloadNow(), S_OK);
  // Each form is released at the end of its round, so by the check after the loop none is alive to
  // keep the library loaded.
  for (const GUID& clsid : {CLSID_TaxLayerTasks, CLSID_RozAzedevOvarer}) {
    ComPtr<IAxForm> made = CreateRegisteredObject(*registry_, clsid).As<IAxForm>();
    ASSERT_TRUE(made) << GuidToString(clsid);
    EXPECT_EQ(made->GetAxInfo(), clsid);
    EXPECT_NE(made->WindowHandle(), 0);
  }
  EXPECT_EQ(lib_.canUnloadNow(), S_OK);

  void* out = nullptr;
  ASSERT_EQ(lib_.getClassObject(&CLSID_TaxEnums, &IClassFactory::IID, &out), S_OK);
  auto factory = ComPtr<IClassFactory>::Attach(static_cast<IClassFactory*>(out));
  // The lock is counted for the library and not for the factory object: it is taken through one
  // factory, survives that factory's release, and is given back through a second one from another
  // request.
  EXPECT_EQ(factory->LockServer(true), S_OK);
  factory.Reset();
  EXPECT_EQ(lib_.canUnloadNow(), S_FALSE) << "a lock outlives the factory it was taken through";
  ASSERT_EQ(lib_.getClassObject(&CLSID_TaxEnums, &IClassFactory::IID, &out), S_OK);
  factory = ComPtr<IClassFactory>::Attach(static_cast<IClassFactory*>(out));
  EXPECT_EQ(factory->LockServer(false), S_OK);
  factory.Reset();
  EXPECT_EQ(lib_.canUnloadNow(), S_OK);
}

TEST_F(LayersServer, ACopyOfTheLibraryInAnotherFolderIsRefused) {
  // The copy has the same content and the same file name as the real library; only the folder
  // differs, so the refusal has to come from where the file lies.
  const std::filesystem::path folder = MakeUniqueTempFolder("layers-copy");
  const std::filesystem::path copy = folder / "libLayers.so";
  std::filesystem::copy_file(MV_LAYERS_LIBRARY, copy);
  TClassEntry entry;
  entry.clsid = CLSID_TaxEnums;
  entry.name = "TaxEnums";
  entry.serverPath = copy.string();
  WriteClassEntry(*registry_, entry);
  try {
    CreateRegisteredObject(*registry_, CLSID_TaxEnums);
    // Records the failure without leaving the test, so the temporary folder is still removed
    // below.
    ADD_FAILURE() << "a library outside the host's folder was loaded";
  } catch (const EComError& e) {
    EXPECT_EQ(e.Code(), E_ACCESSDENIED);
  }
  std::filesystem::remove_all(folder);
}

// The forms take the engine's objects from the object factory the engine's library fills: one
// factory in the process, whichever library asks.
TEST_F(LayersServer, BothLibrariesSeeTheOneObjectFactory) {
  ComPtr<ILayersManager> manager = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  ASSERT_TRUE(manager);
  // Asking the object factory by name has to return the very manager that GetLayersManager gave
  // for the project, so the pointers are compared and not the contents.
  EXPECT_EQ(CreateObjectAs<ILayersManager>("TLayersManager").Get(), manager.Get());

  ASSERT_EQ(lib_.registerServer(), S_OK) << TakeErrorInfo().description;
  ComPtr<IAxForm> form = CreateRegisteredObject(*registry_, CLSID_TaxEnums).As<IAxForm>();
  ASSERT_TRUE(form);
  form->InitializeItf(static_cast<IRegistry*>(project_.Get()));
  auto* enums = dynamic_cast<TaxEnums*>(form.Get());
  ASSERT_NE(enums, nullptr) << "the form is the linked library's own";
  EXPECT_EQ(&enums->Queries(), manager->GetQueryManager().Get()) << "the engine's query manager, found by name";
  ASSERT_EQ(enums->ssCaption().RecordCount(), 1);
  EXPECT_EQ(enums->ssCaption().FieldByName("NAME").AsString(), "Виды");
}

// What the layers editor writes is a layer description the engine reads: a layer made in the
// editor opens by its alias through an engine built afresh over a connection of its own.
TEST_F(LayersServer, ALayerCreatedInTheEditorOpensByItsAliasThroughTheEngine) {
  // The new layer below refers to this row by its ID, 1010000, in LAYERTYPE.
  RunSqlScript(db_->Connection(), "insert into LayerTypes (ID, Name) values (1010000, 'Бюджетные');");
  ASSERT_EQ(lib_.registerServer(), S_OK) << TakeErrorInfo().description;
  {
    ComPtr<ILayersManager> manager = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    ComPtr<IAxForm> form = CreateRegisteredObject(*registry_, CLSID_TaxLayers).As<IAxForm>();
    ASSERT_TRUE(form);
    form->InitializeItf(static_cast<IRegistry*>(project_.Get()));
    auto* editor = dynamic_cast<TaxLayers*>(form.Get());
    ASSERT_NE(editor, nullptr);
    TStaticSet& layers = editor->ssCaption();
    layers.Append();
    layers.FieldByName("NAME").SetAsString("Новый слой");
    layers.FieldByName("LAYERTYPE").SetValue(Variant(1010000));
    layers.FieldByName("TABLENAME").SetAsString("LayerData");
    layers.FieldByName("Alias").SetAsString("Бюджет.СделанВРедакторе");
    layers.Post();
    TStaticSet& fields = editor->ssDetail();
    struct Field {
      const char* name;
      const char* dbName;
      int type;
      int role;
    };
    // Each row pairs a field's name with a column of the layer's table: "Код" is kept in
    // STRFIELD00 and "Сумма" in FLOATFIELD00, while ID maps to the column of the same name.
    for (const Field& f : {Field{"ID", "ID", 1, 0}, Field{"Код", "STRFIELD00", 3, 1}, Field{"Сумма", "FLOATFIELD00", 4, 2}}) {
      fields.Append();
      fields.FieldByName("FIELDNAME").SetAsString(f.name);
      fields.FieldByName("DBNAME").SetAsString(f.dbName);
      fields.FieldByName("FIELDTYPE").SetValue(Variant(f.type));
      fields.FieldByName("FIELDROLE").SetValue(Variant(f.role));
      fields.Post();
    }
    editor->ApplyAll();
  }

  THostProjectOptions options;
  options.connection = db_->Settings();
  options.login = "tester";
  auto fresh = MakeCom<THostProject>(std::move(options));
  ComPtr<ILayersManager> engine = GetLayersManager(static_cast<IRegistry*>(fresh.Get()));
  engine->RefreshCache();
  // The alias is given in lower case while the editor stored "Бюджет.СделанВРедакторе": the lookup
  // ignores case, and the description still returns the stored spelling.
  ComPtr<ILayer> layer = engine->CreateLayer(Variant("бюджет.сделанвредакторе"));
  ASSERT_TRUE(layer);
  ComPtr<ILayerDescription> description = layer->GetDescription();
  EXPECT_EQ(description->Get_Alias(), "Бюджет.СделанВРедакторе");
  for (const char* name : {"ID", "Код", "Сумма"}) EXPECT_TRUE(description->Fields()->Find(name)) << name;
  layer->Open(nullptr, false);
  EXPECT_EQ(layer->GetData()->RecordCount(), 0);
}
