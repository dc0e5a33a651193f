// The library as the host sees it: a file loaded with dlopen and four entry points found by name.
// Registration goes into a class registry of a throw-away project; factories, their errors and
// the answer to "may the library be unloaded" are asked through the entry points only.

#include <gmock/gmock.h>

#include <filesystem>
#include <unistd.h>
#include <memory>

#include "engine/manager/uLayersManagerRegistrations.h"
#include "platform/com/tests/uServerLibrary.h"
#include "platform/com/uClassFactory.h"
#include "platform/host/uAblScriptLibraryItf.h"
#include "platform/com/uDispatch.h"
#include "platform/host/uClassRegistry.h"
#include "platform/host/uHostProject.h"
#include "platform/host/uServerLoader.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// The IDs are written out here because the library is reached only through its entry points. The
// first three and kEncoding identify classes, while kLayersLibrary identifies the type library.
constexpr GUID kLayersMan = GuidLiteral("{FDEE601E-C3DE-4E55-AAD8-22C664FE12DC}");
constexpr GUID kLayersManAutoObject = GuidLiteral("{6079A3D9-A666-45EE-8ED4-F7D4B545DD9C}");
constexpr GUID kViewWafer = GuidLiteral("{12F5694B-B347-4D5E-B25E-138C2A673534}");
constexpr GUID kLayersLibrary = GuidLiteral("{EDE44E31-0ADA-415B-BD0B-A1D50B103652}");
constexpr GUID kEncoding = GuidLiteral("{2158BA57-6E2C-4846-ABA7-1BDA10A4C4C7}");


// The database, project and loaded library are shared by all the tests of the suite. The answer to
// canUnloadNow covers the whole library, so a test that leaves an object or a lock behind breaks
// the tests after it.
class ComServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = std::make_unique<TestDatabase>();
    THostProjectOptions options;
    options.connection = db_->Settings();
    options.login = "tester";
    project_ = MakeCom<THostProject>(std::move(options));
    const std::string failure = lib_.Open(MV_MARVESTA_LIBRARY);
    ASSERT_EQ(failure, "");
  }
  // Undone from the outside in: the class registry is taken away first, since it is a node of the
  // project, then the library is closed, the project released and its database dropped last.
  static void TearDownTestSuite() {
    SetHostClassRegistry({});
    lib_.Close();
    project_.Reset();
    db_.reset();
  }
  // The tests call straight through the entry points, so each of them stops here if these were not
  // found.
  void SetUp() override {
    ASSERT_TRUE(lib_.HasEntries());
  }

  static ComPtr<IRegistryNode> ClassRegistry() { return project_->Root()->CreateNode("РеестрКлассов"); }

  static ComPtr<IClassFactory> Factory(const GUID& clsid) {
    void* out = nullptr;
    // A failure is noted without leaving the function, which has to return a value, so the caller
    // may receive a null pointer.
    EXPECT_EQ(lib_.getClassObject(&clsid, &IClassFactory::IID, &out), S_OK) << GuidToString(clsid);
    return ComPtr<IClassFactory>::Attach(static_cast<IClassFactory*>(out));
  }

  static inline std::unique_ptr<TestDatabase> db_;
  static inline ComPtr<THostProject> project_;
  static inline mv::testing::TServerLibrary lib_;
};

TEST_F(ComServer, RegistrationWritesEveryClassAndTheTypeLibraryIntoTheHostRegistryAndRemovesThem) {
  // Another test of the suite also sets a registry, so it is cleared explicitly instead of relying
  // on the order of the tests.
  SetHostClassRegistry({});
  EXPECT_EQ(lib_.registerServer(), E_UNEXPECTED) << "no registry of the host, no registration";
  EXPECT_THAT(TakeErrorInfo().description, HasSubstr("реестр классов"));

  ComPtr<IRegistryNode> registry = ClassRegistry();
  SetHostClassRegistry(registry);
  ASSERT_EQ(lib_.registerServer(), S_OK) << TakeErrorInfo().description;

  struct Expected {
    GUID clsid;
    const char* name;
    const char* threading;
    const char* description;
    bool control;
  };
  const Expected classes[] = {
      {kLayersMan, "LayersMan", "Apartment", "LayersMan Object (obsolete)", false},
      {kLayersManAutoObject, "LayersMan_AutoObject", "Free", "", false},
      {kViewWafer, "ViewWafer", "Single", "", true},
      {kEncoding, "Encoding", "Single", "", false},
  };
  for (const Expected& expected : classes) {
    SCOPED_TRACE(expected.name);
    std::optional<TClassEntry> entry = ReadClassEntry(*registry, expected.clsid);
    // The entry is dereferenced below, so a missing class ends the test here.
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, expected.name);
    EXPECT_EQ(entry->threadingModel, expected.threading);
    EXPECT_EQ(entry->description, expected.description);
    // Asks whether both paths lead to the same file, so a different spelling of the path, or a
    // link, does not matter.
    EXPECT_TRUE(std::filesystem::equivalent(entry->serverPath, MV_MARVESTA_LIBRARY)) << entry->serverPath;
    // The program name is the library's name, a dot and the class name, as in "Layers.ViewWafer",
    // and it must lead back to the same ID.
    EXPECT_EQ(FindClassByProgId(*registry, std::string("Layers.") + expected.name), expected.clsid);
    EXPECT_EQ(entry->control, expected.control);
    // These fields are checked for controls alone; of the four classes that is ViewWafer.
    if (expected.control) {
      EXPECT_EQ(entry->toolboxBitmap, 1);
      EXPECT_EQ(entry->miscStatus, 0x12000);
      EXPECT_EQ(entry->typeLibrary, kLayersLibrary);
    }
  }
  std::optional<TTypeLibraryEntry> library = ReadTypeLibraryEntry(*registry, kLayersLibrary, "1.0");
  ASSERT_TRUE(library);
  EXPECT_EQ(library->name, "Layers");
  EXPECT_EQ(library->helpString, "Marvesta Library");
  EXPECT_TRUE(std::filesystem::equivalent(library->path, MV_MARVESTA_LIBRARY));

  ASSERT_EQ(lib_.registerServer(), S_OK) << "registering again rewrites the same entries";
  // One removal is enough after two registrations, because entries are rewritten, not counted.
  ASSERT_EQ(lib_.unregisterServer(), S_OK) << TakeErrorInfo().description;
  for (const Expected& expected : classes) {
    EXPECT_FALSE(ReadClassEntry(*registry, expected.clsid)) << expected.name;
    // The lookup by name is checked separately from the entry, since a leftover name would point
    // to a class that is gone.
    EXPECT_FALSE(FindClassByProgId(*registry, std::string("Layers.") + expected.name)) << expected.name;
  }
  EXPECT_FALSE(ReadTypeLibraryEntry(*registry, kLayersLibrary, "1.0"));
}

TEST_F(ComServer, EveryClassHasAFactoryAndAnUnknownClassIsNotAvailable) {
  // Each factory is released at the end of its check, so none is alive when canUnloadNow is asked
  // below.
  for (const GUID& clsid : {kLayersMan, kLayersManAutoObject, kViewWafer}) EXPECT_TRUE(Factory(clsid));

  const GUID unknown = GuidLiteral("{00000000-1111-2222-3333-444444444444}");
  // Starts as a non-null value, so the check below proves that the refusal cleared it.
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(lib_.getClassObject(&unknown, &IClassFactory::IID, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(lib_.canUnloadNow(), S_OK) << "a refused request leaves nothing alive";

  const GUID notAFactoryInterface = GuidLiteral("{11111111-2222-3333-4444-555555555555}");
  EXPECT_EQ(lib_.getClassObject(&kLayersMan, &notAFactoryInterface, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // With nowhere to put the answer, the call reports the null pointer and counts no reference.
  EXPECT_EQ(lib_.getClassObject(&kLayersMan, &IClassFactory::IID, nullptr), E_POINTER);
}

// The parameter panels build on the layers manager, so the manager cannot name their
// registrations; the server puts them into its table before it makes its first object.
TEST_F(ComServer, AFactoryRequestInstallsThePanelRegistrationsIntoTheManagersTable) {
  // The factory is dropped at once. It is the request itself, not an object made through the
  // factory, that fills the table.
  Factory(kLayersMan);
  for (const char* name : {"RegisterConstraintParamsDefs", "RegisterConstraintParamsControllers",
                           "RegisterParamsConstraintFactory", "RegisterParamsConstraintDefs"}) {
    bool installed = false;
    // An entry with the right name is not enough: its procedure must be set as well. A name
    // missing from the table leaves the flag false.
    for (const TRegistrationProcedure& procedure : RegistrationProcedures())
      if (std::string(procedure.name) == name) installed = procedure.run != nullptr;
    EXPECT_TRUE(installed) << name;
  }
}

TEST_F(ComServer, TheViewWaferIsMadeAsASectionAndFactoriesRefuseAggregation) {
  ComPtr<IClassFactory> factory = Factory(kViewWafer);
  ASSERT_TRUE(factory);
  void* out = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IHostItem::IID, &out), S_OK) << TakeErrorInfo().description;
  auto wafer = ComPtr<IHostItem>::Attach(static_cast<IHostItem*>(out));
  bool can = false;
  EXPECT_EQ(wafer->CanAction(105, Variant(), can), S_OK);
  EXPECT_TRUE(can) << "the interface name is taken before the project is set";
  wafer.Reset();
  out = reinterpret_cast<void*>(0x1);
  // The factory serves as the outer object simply because it is a non-null one at hand; the
  // refusal depends on its presence, not on its kind.
  EXPECT_EQ(Factory(kLayersMan)->CreateInstance(factory.Get(), IUnknown::IID, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
}

TEST_F(ComServer, TheLayersManagerClassesAreMadeAndAnswerTheirInterfaces) {
  const GUID iLayersMan = GuidLiteral("{A9E0BDB6-B729-44D0-8BFF-D24315E26536}");
  const GUID iAutoObject = GuidLiteral("{9EB1FE0D-A373-477C-8201-5B4AB303C742}");
  for (auto [clsid, iid] : {std::pair{kLayersMan, iLayersMan}, std::pair{kLayersManAutoObject, iAutoObject}}) {
    void* out = nullptr;
    ASSERT_EQ(Factory(clsid)->CreateInstance(nullptr, iid, &out), S_OK) << TakeErrorInfo().description;
    // The pointer was answered for the class's own interface, so this cast relies on both
    // interfaces being derived from IDispatch.
    auto object = ComPtr<IDispatch>::Attach(static_cast<IDispatch*>(out));
    EXPECT_EQ(lib_.canUnloadNow(), S_FALSE);
    EXPECT_TRUE(object.As<IHostItem>()) << "both are bound to projects by the host item protocol";
    // Released by hand, as the check that follows expects the library to be free while the
    // variable is still in scope.
    object.Reset();
    EXPECT_EQ(lib_.canUnloadNow(), S_OK);
  }
}

TEST_F(ComServer, UnloadingIsRefusedWhileAnObjectLivesOrALockIsHeld) {
  // The starting point has to be clean, or the later S_FALSE answers would not show what caused
  // them.
  ASSERT_EQ(lib_.canUnloadNow(), S_OK);
  ComPtr<IClassFactory> factory = Factory(kLayersManAutoObject);
  EXPECT_EQ(lib_.canUnloadNow(), S_FALSE) << "a factory held by the caller lives in the library";
  factory.Reset();
  EXPECT_EQ(lib_.canUnloadNow(), S_OK);

  factory = Factory(kViewWafer);
  EXPECT_EQ(factory->LockServer(true), S_OK);
  factory.Reset();
  EXPECT_EQ(lib_.canUnloadNow(), S_FALSE) << "a lock outlives the factory it was taken through";
  factory = Factory(kViewWafer);
  // Cancels the lock taken through the earlier factory. Locks belong to the library, so they can
  // be released through a different factory.
  EXPECT_EQ(factory->LockServer(false), S_OK);
  EXPECT_EQ(factory->LockServer(false), S_OK) << "an unmatched unlock is ignored";
  EXPECT_EQ(factory->LockServer(true), S_OK);
  factory.Reset();
  // The lock count goes 1, 0, stays at 0 for the extra unlock, then 1. Had it dropped to -1, the
  // new lock would have brought it back to 0 and the library would seem free.
  EXPECT_EQ(lib_.canUnloadNow(), S_FALSE) << "the unmatched unlock did not cancel the new lock";
  factory = Factory(kViewWafer);
  EXPECT_EQ(factory->LockServer(false), S_OK);
  factory.Reset();
  EXPECT_EQ(lib_.canUnloadNow(), S_OK);
}

// The code and message of what `create` raised.
template <class Create>
std::pair<HRESULT, std::string> Refusal(Create create) {
  // If nothing is raised the answer is S_OK with an empty text, which fails the caller's checks.
  // An exception of another type is not caught here and fails the test.
  try {
    create();
  } catch (const EComError& e) {
    return {e.Code(), e.what()};
  }
  return {S_OK, ""};
}

TEST_F(ComServer, TheHostCreatesRegisteredClassesByIdOrNameThroughTheLoadedLibrary) {
  ComPtr<IRegistryNode> registry = ClassRegistry();
  SetHostClassRegistry(registry);
  ASSERT_EQ(lib_.registerServer(), S_OK) << TakeErrorInfo().description;

  // The object is a temporary that ends with this line, as does the one on the next, so the check
  // after them sees only what the host itself may have kept.
  EXPECT_TRUE(CreateRegisteredObject(*registry, kLayersMan).As<IDispatch>());
  EXPECT_TRUE(CreateRegisteredObject(*registry, std::string("Layers.ViewWafer")).As<IHostItem>());
  EXPECT_EQ(lib_.canUnloadNow(), S_OK) << "the host let go of the factory";

  // The explicit std::string picks creation by program name; the calls that pass a GUID create by
  // class ID.
  ComPtr<IScriptLibrary> encoding = CreateRegisteredObject(*registry, std::string("Layers.Encoding")).As<IScriptLibrary>();
  ASSERT_TRUE(encoding) << "a script library is created by its program name";
  uint16_t libraryId = 0;
  EXPECT_EQ(encoding->GetLibraryId(libraryId), S_OK);
  EXPECT_EQ(libraryId, 20015);
  EXPECT_EQ(lib_.canUnloadNow(), S_FALSE) << "the library object lives in the server";
  // The script library was the last live object, so letting it go is enough to free the server.
  encoding.Reset();
  EXPECT_EQ(lib_.canUnloadNow(), S_OK);

  auto [code, message] = Refusal([&] { CreateRegisteredObject(*registry, std::string("Layers.Нет")); });
  EXPECT_EQ(code, REGDB_E_CLASSNOTREG);
  EXPECT_THAT(message, HasSubstr("Layers.Нет"));

  const GUID moved = GuidLiteral("{2D6E5A0C-3F4B-4C7D-9E8F-A0B1C2D3E4F5}");
  // Only the ID, name and path are filled in. The entry is written by hand, because registerServer
  // would record the real path of the library.
  TClassEntry movedEntry;
  movedEntry.clsid = moved;
  movedEntry.name = "Переехавший";
  movedEntry.serverPath = "/нет/такой/libMarvesta.so";
  WriteClassEntry(*registry, movedEntry);
  // Reuses the two variables bound above, replacing both the code and the message with those of
  // the new refusal.
  std::tie(code, message) = Refusal([&] { CreateRegisteredObject(*registry, moved); });
  EXPECT_EQ(code, E_FAIL);
  // The message names the path that was tried, so a stale registration can be recognised from the
  // text alone.
  EXPECT_THAT(message, StartsWith("Не удалось загрузить библиотеку /нет/такой/libMarvesta.so"));

  // A registered path may only name a library beside the host's own: a copy elsewhere is refused
  // before it is loaded.
  const std::filesystem::path elsewhere = std::filesystem::temp_directory_path() / ("mv-foreign-" + std::to_string(getpid()));
  std::filesystem::create_directories(elsewhere);
  // A full copy of the working library, so it could be loaded if it were tried: the refusal below
  // can come only from where it lies.
  std::filesystem::copy_file(MV_MARVESTA_LIBRARY, elsewhere / "libMarvesta.so", std::filesystem::copy_options::overwrite_existing);
  movedEntry.serverPath = (elsewhere / "libMarvesta.so").string();
  WriteClassEntry(*registry, movedEntry);
  std::tie(code, message) = Refusal([&] { CreateRegisteredObject(*registry, moved); });
  // Removed right after the attempt and before the results are checked, so the copy does not stay
  // behind when a check fails.
  std::filesystem::remove_all(elsewhere);
  EXPECT_EQ(code, E_ACCESSDENIED);
  EXPECT_THAT(message, HasSubstr("лежит вне папки библиотек рабочего места"));
  // This entry was added by the test under an ID of its own, so the test removes it itself.
  RemoveClassEntry(*registry, moved);

  ASSERT_EQ(lib_.unregisterServer(), S_OK);
  // The library is still loaded at this point, yet the class cannot be created: the host goes by
  // the registry, not by what is in memory.
  std::tie(code, message) = Refusal([&] { CreateRegisteredObject(*registry, kLayersManAutoObject); });
  EXPECT_EQ(code, REGDB_E_CLASSNOTREG);
}

}  // namespace
