// The folder and open-file dialog controllers answered by the headless dialog service, and the
// registration of the controllers and of the view resources' picture lists.

#include <gtest/gtest.h>

#include "engine/components/tests/uScriptHostTest.h"
#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/uController.h"
#include "ui/framework/uDialogControllers.h"
#include "ui/framework/uViewResources.h"

using namespace mv;

namespace {

// Runs the folder and open-file dialog controllers without a screen and checks what the view
// resources register. Each fixture test queues answers in dialogs_, creates a controller by name,
// executes it on a parameter object and reads the results from that same object. The controllers
// reach the headless service through the object registered as "TLayersManager", so an answer must
// be queued before Execute is called. Registrations go into global factories, hence SetUp makes
// them for each test and TearDown calls FreeGlobalVars. The view resources test stands outside the
// fixture and does both itself.
class DialogControllers : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so dialogs_ starts with no queued answers and no
  // recorded requests.
  void SetUp() override {
    // The layers manager's project is the dialog service itself.
    ObjectFactory()->RegisterObject("TLayersManager",
                                    MakeCom<scripttest::TManagerStub>(ComPtr<IUnknown>(static_cast<IDialogService*>(dialogs_.Get()))));
    auto registrator = ControllersFactory()->Registrator();
    registrator->RegisterInstance(kShowDirDialogName, ComPtr<IController>(MakeCom<TShowDirDialog>()));
    registrator->RegisterInstance(kShowOpenFileDialogName, ComPtr<IController>(MakeCom<TShowOpenFileDialog>()));
  }
  void TearDown() override { FreeGlobalVars(); }

  // Fills the six inputs of the open-file controller and none of its outputs. What a test later
  // reads from "ИмяФайла", "СписокФайлов" or "НомерПримененногоФильтра" was therefore written by
  // the controller.
  static ComPtr<IParamValues> FileParams(bool multiple) {
    ComPtr<IParamValues> params = MakeCom<TParamValues>();
    params->Set_AsString("РасширениеПоУмолчанию", "csv");
    params->Set_AsString("Фильтр", "Таблицы|*.csv|Все файлы|*.*");
    params->Set_AsString("НачальнаяДиректория", "/tmp");
    params->Set_AsString("ЗаголовокОкна", "Загрузка");
    params->Set_AsBoolean("ФайлДолженСуществовать", true);
    params->Set_AsBoolean("МножественныйВыбор", multiple);
    return params;
  }
  // Unwraps a list of boxed values into plain strings. A null list ends the loop before its first
  // pass and also gives an empty vector, so a caller that must tell an empty list from an absent
  // one checks HasValue first.
  static std::vector<std::string> Texts(IParamValues* params, const char* name) {
    auto list = QueryAs<IList>(params->Get_AsObject(name));
    std::vector<std::string> texts;
    for (int32_t i = 0; list && i < list->Size(); ++i) texts.push_back(QueryAs<IValueBox>(list->Get(i))->Value().AsString());
    return texts;
  }

  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
};

}  // namespace

TEST_F(DialogControllers, TheFolderDialogWritesThePathConfirmedOrNot) {
  // Answers are used in the order they are queued: the first Execute gets the folder, the second
  // the cancel.
  dialogs_->ExpectFolder("/home/budget/exports");
  dialogs_->ExpectFolderCancelled();
  auto controller = CreateController(kShowDirDialogName);
  auto params = MakeCom<TParamValues>();
  controller->Execute(params.Get());
  EXPECT_EQ(params->Get_AsString("Путь"), "/home/budget/exports");
  // The old text is planted so that the empty string read below can only come from the second run
  // overwriting it.
  params->Set_AsString("Путь", "старое значение");
  controller->Execute(params.Get());
  ASSERT_TRUE(params->HasValue("Путь")) << "a cancel still writes the path";
  EXPECT_EQ(params->Get_AsString("Путь"), "");
}

TEST_F(DialogControllers, TheFileDialogIsAskedWhatTheParametersSayAndAnswersTheFiles) {
  // The three parts are the confirmation, the chosen files and the filter number. The 2 comes back
  // below as "НомерПримененногоФильтра"; the second answer is a cancel with no files and filter 1.
  dialogs_->ExpectOpenFiles({true, {"/tmp/a.csv", "/tmp/b.csv"}, 2});
  dialogs_->ExpectOpenFiles({false, {}, 1});
  auto controller = CreateController(kShowOpenFileDialogName);
  auto chosen = FileParams(true);
  controller->Execute(chosen.Get());
  // A fatal check, because the next line takes front() of this container.
  ASSERT_EQ(dialogs_->OpenFileRequests().size(), 1u);
  // Everything read through this name is read before the second Execute, which records another
  // request.
  const TOpenFileRequest& request = dialogs_->OpenFileRequests().front();
  EXPECT_EQ(request.defaultExtension, "csv");
  EXPECT_EQ(request.filter, "Таблицы|*.csv|Все файлы|*.*");
  EXPECT_EQ(request.initialFolder, "/tmp");
  EXPECT_EQ(request.title, "Загрузка");
  EXPECT_TRUE(request.fileMustExist);
  EXPECT_TRUE(request.multiSelect);
  EXPECT_EQ(chosen->Get_AsInteger("НомерПримененногоФильтра"), 2);
  // With several files chosen, the single name is the first of them, while the list holds them all
  // in order.
  EXPECT_EQ(chosen->Get_AsString("ИмяФайла"), "/tmp/a.csv");
  EXPECT_EQ(Texts(chosen.Get(), "СписокФайлов"), (std::vector<std::string>{"/tmp/a.csv", "/tmp/b.csv"}));

  // A fresh parameter object, so nothing left from the first run can pass for the result of the
  // cancelled one.
  auto cancelled = FileParams(false);
  controller->Execute(cancelled.Get());
  EXPECT_FALSE(dialogs_->OpenFileRequests().back().multiSelect);
  EXPECT_EQ(cancelled->Get_AsString("ИмяФайла"), "");
  ASSERT_TRUE(cancelled->HasValue("СписокФайлов"));
  EXPECT_TRUE(Texts(cancelled.Get(), "СписокФайлов").empty());
  EXPECT_EQ(cancelled->Get_AsInteger("НомерПримененногоФильтра"), 1);
}

TEST_F(DialogControllers, AMissingParameterFailsBeforeAnyDialog) {
  auto params = FileParams(false);
  // Starting from a full set and taking out the title leaves one possible reason for the
  // exception. The empty request log then shows that the check came before the service was asked.
  params->RemoveValue("ЗаголовокОкна");
  EXPECT_THROW(CreateController(kShowOpenFileDialogName)->Execute(params.Get()), EIllegalArgumentException);
  EXPECT_TRUE(dialogs_->OpenFileRequests().empty());
}

TEST(ViewResources, ThreeListsAndTheModuleAreRegisteredByName) {
  RegisterViewResources();
  // The module must stay referenced while the table below is in use, since the table keeps raw
  // pointers taken from its fields.
  auto module = CreateObjectAs<IUnknown>(kViewResourcesName);
  auto* resources = dynamic_cast<TViewResources*>(module.Get());
  ASSERT_TRUE(resources);
  const struct {
    const char* name;
    TImageList* list;
    int count, width, height;
  } lists[] = {{kRecordImagesName, resources->ilRecordImages.Get(), 5, 12, 16},
               {kToolbarImagesName, resources->ilToolbar.Get(), 30, 16, 16},
               {kUrmDocStatusImagesName, resources->ilUrmDocStatus.Get(), 5, 16, 16}};
  for (const auto& l : lists) {
    auto registered = CreateObjectAs<IImageList>(l.name);
    ASSERT_TRUE(registered) << l.name;
    // The cast brings both sides to the same interface type, so the comparison is of object
    // identity and not of equal contents.
    EXPECT_EQ(registered.Get(), static_cast<IImageList*>(l.list)) << "the module's own list";
    EXPECT_EQ(registered->Count(), l.count) << l.name;
    EXPECT_EQ(registered->Picture(0).size(), QSize(l.width, l.height));
    // Samples the middle of the first picture, pixel (6, 8) for the 12 by 16 record images; a
    // picture left blank would be transparent there.
    EXPECT_NE(registered->Picture(0).pixel(l.width / 2, l.height / 2), QColor(Qt::transparent).rgba()) << "drawn";
    // Valid indexes run from 0 to count - 1, and the first one past the end gives a null image
    // instead of an error.
    EXPECT_TRUE(registered->Picture(l.count).isNull());
  }
  FreeGlobalVars();
}
