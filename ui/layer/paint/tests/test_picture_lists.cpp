// Picture lists read from the settings registry of a host project over a throw-away database.

#include <gtest/gtest.h>

#include <QBuffer>

#include "engine/components/tests/uScriptHostTest.h"
#include "engine/manager/uLayersManagerRegistrations.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "com/uMarvestaStartup.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "ui/layer/paint/uPictureLists.h"
#include "ui/layer/paint/uSidePictureControllers.h"

namespace mv {
namespace {

// A bitmap stream of a picture filled with `colour`, its bottom-left pixel `corner`.
std::string Bitmap(int width, int height, QRgb colour = qRgb(200, 10, 10), QRgb corner = qRgb(255, 0, 255)) {
  // This format carries no alpha, so transparency found in a loaded picture was added by the list.
  // Image rows count downwards, which makes height - 1 the bottom one.
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(colour);
  picture.setPixel(0, height - 1, corner);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "BMP");
  return bytes.toStdString();
}

// Gives each test an empty project registry to fill with pictures and the factory that builds
// lists from it. Tests store values by path first and then ask for the list, which is kept once
// built.
class PictureListsTest : public ::testing::Test {
 protected:
  // The database member is declared before the project and so exists when the project is made from
  // it. The manager stub is registered around that project's registry, which is where the picture
  // factory finds the stored values.
  PictureListsTest() : project_(testing::TestHostProject(db_)) {
    ObjectFactory()->RegisterObject(
        "TLayersManager", MakeCom<scripttest::TManagerStub>(ComPtr<IUnknown>(static_cast<IRegistry*>(project_.Get()))));
    RegisterPicturesListFactory();
  }
  // The body runs before the members are destroyed, so the global objects are freed while the
  // project and the database still exist.
  ~PictureListsTest() override { FreeGlobalVars(); }

  ComPtr<IRegistryNode> Node(const std::string& path) { return project_->Root()->CreateNode(path); }
  void Store(const std::string& path, int32_t type, const Variant& value) {
    ComPtr<IRegistryNode> node = Node(path);
    node->SetValueType(type);
    node->SetValue(value);
  }
  void StorePicture(const std::string& path, const std::string& stream) { Store(path, rvtBytes, Variant(stream)); }
  // A list is requested as a class name: the factory's prefix, a dot and the registry path.
  static ComPtr<IPictureResource> Pictures(const std::string& path) {
    return CreateObjectAs<IPictureResource>(std::string("КоллекцииКартинок.") + path);
  }
  // Returns the text of the error, or "no error" when the list loads, so that a test can compare
  // it with a plain string.
  static std::string Failure(const std::string& path) {
    try {
      Pictures(path);
    } catch (const EBaseException& e) {
      return e.what();
    }
    return "no error";
  }

  TestDatabase db_;
  ComPtr<THostProject> project_;
};

TEST_F(PictureListsTest, ListWithoutSizesGivesSixteenSquarePicturesFoundByNameInAnyCase) {
  // Stored in the opposite of name order, so the indexes checked below show that the list follows
  // names and not the order of storing.
  StorePicture("Бюджет\\Картинки\\Кнопки\\Открыть", Bitmap(16, 16));
  StorePicture("Бюджет\\Картинки\\Кнопки\\Закрыть", Bitmap(24, 24));
  // Neither text value is a picture: both must be skipped, leaving 2 pictures out of 4 values, and
  // a search for them gives -1.
  Store("Бюджет\\Картинки\\Кнопки\\Комментарий", rvtString, Variant("кнопки панели"));
  Store("Бюджет\\Картинки\\Кнопки\\Подпись", rvtString, Variant("не картинка"));

  // %root% stands for the project's top folder, here "Бюджет": the full path in other letter case
  // at the end must return this same object.
  ComPtr<IPictureResource> list = Pictures("%root%\\Картинки\\Кнопки");
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->Loaded());
  ComPtr<IImageList> images = list->Images();
  ASSERT_EQ(images->Count(), 2);
  EXPECT_EQ(images->Width(), 16);
  EXPECT_EQ(images->Height(), 16);
  // Values come in the node's (name) order: Закрыть, then Открыть.
  EXPECT_EQ(list->IndexOfPicture("ЗАКРЫТЬ"), 0);
  EXPECT_EQ(list->IndexOfPicture("открыть"), 1);
  EXPECT_EQ(list->IndexOfPicture("Подпись"), -1);
  EXPECT_EQ(list->IndexOfPicture("Комментарий"), -1);
  EXPECT_EQ(images->Picture(1).size(), QSize(16, 16));
  // The same list answers a path that differs only in case.
  EXPECT_EQ(Pictures("бюджет\\картинки\\КНОПКИ").Get(), list.Get());
}

TEST_F(PictureListsTest, HeightValueSetsTheWidthAndPicturesAreCutNotScaledWithTheCornerColourTransparent) {
  // The two values act crosswise: "Высота" 16 becomes the width and "Ширина" 32 becomes the height
  // of the list.
  Store("Бюджет\\Высокие\\Значки\\Высота", rvtInteger, Variant(int32_t{16}));
  Store("Бюджет\\Высокие\\Значки\\Ширина", rvtInteger, Variant(int32_t{32}));
  // The picture is 16 by 16 in a place of 16 by 32, so rows 0 to 15 hold the drawing and rows 16
  // to 31 are added. Its marked corner is therefore at (0, 15) in the result, not in the last row.
  StorePicture("Бюджет\\Высокие\\Значки\\Флаг", Bitmap(16, 16));

  ComPtr<IImageList> images = Pictures("Бюджет\\Высокие\\Значки")->Images();
  EXPECT_EQ(images->Width(), 16);
  EXPECT_EQ(images->Height(), 32);
  const QImage picture = images->Picture(0);
  ASSERT_EQ(picture.size(), QSize(16, 32));
  EXPECT_EQ(picture.pixel(5, 5), qRgb(200, 10, 10));            // kept as drawn, not stretched
  EXPECT_EQ(qAlpha(picture.pixel(0, 15)), 0);                    // the corner's colour is the mask
  EXPECT_EQ(qAlpha(picture.pixel(5, 20)), 0);                    // the added part is empty
}

TEST_F(PictureListsTest, UnreadablePictureNamesItselfAndLeavesNoPicturesBehindForTheRetry) {
  const std::string whole = Bitmap(16, 16);
  StorePicture("Бюджет\\Сломанные\\Список\\А", whole);
  // The broken picture stands between two good ones, so "А" has already been read when the failure
  // comes. Had it been kept, the retry would count more than 3 pictures or shift the indexes.
  StorePicture("Бюджет\\Сломанные\\Список\\Б", whole.substr(0, whole.size() / 2));
  StorePicture("Бюджет\\Сломанные\\Список\\В", whole);

  EXPECT_EQ(Failure("Бюджет\\Сломанные\\Список"), "Ошибка чтения картинки \"Б. Возможно ее размер не корректен\"");
  StorePicture("Бюджет\\Сломанные\\Список\\Б", whole);
  ComPtr<IPictureResource> list = Pictures("Бюджет\\Сломанные\\Список");
  EXPECT_EQ(list->Images()->Count(), 3);
  EXPECT_EQ(list->IndexOfPicture("А"), 0);
  EXPECT_EQ(list->IndexOfPicture("Б"), 1);
  EXPECT_EQ(list->IndexOfPicture("В"), 2);
}

TEST_F(PictureListsTest, MissingFolderOrListNamesTheFolderPath) {
  StorePicture("Бюджет\\Есть\\Список\\А", Bitmap(16, 16));
  // The message names the folder that holds the list, not the list itself, even when that folder
  // exists, as in the first pair. A path without a backslash has no folder, so the text ends after
  // the colon.
  for (const auto& [path, folder] : {std::pair{"Бюджет\\Есть\\Другой", "Бюджет\\Есть"},
                                     std::pair{"Бюджет\\Нет\\Список", "Бюджет\\Нет"},
                                     std::pair{"Список", ""}}) {
    EXPECT_EQ(Failure(path), std::string("В реестре не найдены ресурсы картинок по пути: ") + folder) << path;
  }
  // Names of other factories are not taken for picture paths.
  EXPECT_FALSE(ObjectFactory()->SupportsClass("Бюджет\\Есть\\Список"));
}

// Side pictures take their images from a picture list by its registry path.
TEST_F(PictureListsTest, TheSidePicturesControllerHandsOverTheImagesOfAList) {
  RegisterSidePictureControllers();
  StorePicture("Бюджет\\Боковые\\Документы\\Принят", Bitmap(16, 16));
  StorePicture("Бюджет\\Боковые\\Документы\\Отклонен", Bitmap(16, 16));
  // The controller takes the path and gives its result through one params object, which is used
  // again below for the failing path.
  auto controller = CreateController("Платформа.Интерфейсы.РедакторДокументов.ПолучитьКартинкиИзРеестра");
  auto params = MakeCom<TParamValues>();
  params->Set_AsString("ПутьВРеестре", "%root%\\Боковые\\Документы");
  controller->Execute(params.Get());
  auto* images = dynamic_cast<TImageList*>(Pictures("%root%\\Боковые\\Документы")->Images().Get());
  ASSERT_TRUE(images);
  // Lists are shared by path, so the handle the controller returns must belong to the very images
  // found by asking for the list directly.
  EXPECT_EQ(params->Get_Value("Результат").AsInt64(), images->ObjectHandle());

  // Only the list is missing here. The error names its folder with %root% already replaced by
  // "Бюджет".
  params->Set_AsString("ПутьВРеестре", "%root%\\Боковые\\Нет");
  try {
    controller->Execute(params.Get());
    ADD_FAILURE() << "a missing list must be reported";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "В реестре не найдены ресурсы картинок по пути: Бюджет\\Боковые");
  }
}

TEST(PictureListsRegistration, TheScreensFillTheEnginesPictureListsProcedure) {
  StartMarvesta();
  for (const TRegistrationProcedure& procedure : RegistrationProcedures()) {
    if (std::string_view(procedure.name) == "RegisterPicturesListFactory") {
      // Compares function addresses, so the entry must run this very procedure and not another one
      // under the same name.
      EXPECT_EQ(procedure.run, &RegisterPicturesListFactory);
    }
  }
  RegisterPicturesListFactory();
  EXPECT_EQ(ObjectFactory()->FactoryCaption(kPictureListsFactoryName), "КоллекцииКартинок");
  FreeGlobalVars();
}

// A bitmap whose header disagrees with its stream is refused before it is decoded.
TEST(BitmapStreams, OnlyStreamsWhoseHeaderAgreesWithTheirLengthDecode) {
  const std::string whole = Bitmap(8, 4);
  // Returns a copy of the good stream with four bytes replaced, lowest byte first as bitmap
  // headers store numbers: 64 becomes 40 00 00 00 in hex. Offset 2 is the file size, 18 the width
  // and 22 the height.
  auto withU32 = [&](size_t at, uint32_t value) {
    std::string changed = whole;
    for (int i = 0; i < 4; ++i) changed[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return changed;
  };
  struct Case {
    const char* what;
    std::string stream;
    bool decodes;
  };
  // Apart from the first, each stream breaks one agreement. Cutting 5 bytes makes the stated size
  // too large, and a width of 64 asks for eight times the 8 columns that were stored.
  const Case cases[] = {
      {"whole", whole, true},
      {"truncated", whole.substr(0, whole.size() - 5), false},
      {"stated size beyond the stream", withU32(2, static_cast<uint32_t>(whole.size() + 1)), false},
      {"absurd width", withU32(18, 100000), false},
      {"width beyond the pixels", withU32(18, 64), false},
      {"zero height", withU32(22, 0), false},
      {"not a bitmap", "GIF89a" + whole.substr(6), false},
      {"empty", std::string(), false},
  };
  for (const Case& c : cases) {
    // A refused stream gives an empty optional and not an exception, so the size is compared only
    // when there is a picture.
    const std::optional<QImage> picture = DecodeBitmapStream(c.stream);
    EXPECT_EQ(picture.has_value(), c.decodes) << c.what;
    if (picture) {
      EXPECT_EQ(picture->size(), QSize(8, 4)) << c.what;
    }
  }
}

}  // namespace
}  // namespace mv
