// Side pictures: schemes from metadata (side_pictures_fixture.sql over the components' fixtures),
// their combined images after a grid's record images, attaching to and detaching from grids,
// and the controllers that choose a record's picture by dates and attached files.

#include <gmock/gmock.h>

#include "engine/components/tests/uMetadataFixture.h"
#include "engine/components/uControllersDef.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/com/uDateTime.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "platform/zelmar5/uParsers.h"
#include "com/uMarvestaStartup.h"
#include "ui/layer/paint/uSidePictureControllers.h"
#include "ui/layer/paint/uSidePictures.h"

using namespace mv;
using mv::testing::MakeController;

namespace {

// RunController puts this prefix before the short controller name it is given. A test that calls
// CreateController itself has to add it too.
constexpr const char* kPrefix = "Платформа.Интерфейсы.РедакторДокументов.";

// The pictures differ only in their shade of red: 0, 20, 40 and so on. Thirteen is the largest
// count whose shades all stay within 255 (12 * 20 = 240). The tests compare counts and positions,
// not pixels.
ComPtr<TImageList> Images(int count) {
  auto images = MakeCom<TImageList>(16, 16);
  for (int i = 0; i < count; ++i) {
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(QColor(i * 20, 0, 0));
    images->Add(picture);
  }
  return images;
}

// Runs the side-picture controller `name` on the parameters.
ComPtr<IParamValues> RunController(const std::string& name, std::initializer_list<std::pair<const char*, Variant>> values) {
  auto params = MakeCom<TParamValues>();
  for (const auto& [key, value] : values) params->Set_Value(key, value);
  // The same object carries the arguments in and the answer out. It is returned after the call so
  // that Answer can read what the controller wrote into it.
  CreateController(kPrefix + name)->Execute(params.Get());
  return params;
}

// Folds an answer into one string so that a test can check index and hint with one comparison, for
// example "7 вторая". An untouched parameter set gives "none". A hint without an index gets a text
// of its own, so a half-filled answer can't pass for "none".
std::string Answer(const ComPtr<IParamValues>& params) {
  if (!params->HasValue("Индекс")) return params->HasValue("Хинт") ? "hint without index" : "none";
  return std::to_string(params->Get_Value("Индекс").AsInt32()) + " " + params->Get_AsString("Хинт");
}

// A picture's handler answering `index` for every record.
void AnswerIndex(ISidePicture* picture, int32_t index, const char* hint) {
  // The handler copies the index and the pointer to the hint, not the hint's characters. The text
  // must therefore live as long as the handler does, which string literals do.
  QueryAs<IEventedObject>(picture)->ConnectController(
      "ПолучитьИндексКартинки", MakeController([index, hint](IParamValues* params) {
        params->Set_Value("Индекс", Variant(index));
        params->Set_AsString("Хинт", hint);
      }));
}

// A grid over a one-record set of the given columns.
struct TGridWithRecord {
  TStaticSet set;
  TDataSource source;
  // The destructor deletes the widget in its body, before the members are destroyed. The grid is
  // thus gone while the source and the set it reads from still exist, so keep the grid out of the
  // members' own destruction.
  TCoolGrid& grid = *new TCoolGrid();  // lives as long as its widget

  explicit TGridWithRecord(std::initializer_list<std::pair<const char*, FieldType>> columns) {
    // Only text columns need a size, and 20 characters hold the day codes the tests store as text.
    // The fields must all be added before Open.
    for (const auto& [name, type] : columns) set.AddField(name, type, type == FieldType::String ? 20 : 0);
    set.Open();
    // The new record is left unposted. A test fills in the fields it needs and then calls Post
    // itself.
    set.Append();
    source.SetDataSet(&set);
    grid.SetDataSource(&source);
  }
  ~TGridWithRecord() { delete grid.Widget(); }
  Variant Handle() const { return Variant(grid.ObjectHandle()); }
};

class SidePicturesTest : public mv::testing::MetadataTest {
 protected:
  // The third fixture is given relative to the directory of the components' fixtures, because it
  // lies beside this test and not with the other two.
  SidePicturesTest()
      : MetadataTest({"controllers_fixture.sql", "binds_fixture.sql",
                      "../../../ui/layer/paint/tests/side_pictures_fixture.sql"}) {}
  void SetUp() override {
    StartMarvesta();
    StartAs("tester");
    // These controllers stand behind the images of the fixture's pictures. The different counts, 2
    // and 3, let a test tell from a count or an offset which list was used.
    for (const auto& [name, count] : {std::pair{"Тест.ДвеКартинки", 2}, std::pair{"Тест.ТриКартинки", 3}}) {
      lists_.push_back(Images(count));
      ControllersFactory()->Registrator()->RegisterInstance(
          name, ComPtr<IController>(MakeController([list = lists_.back()](IParamValues* params) {
            // Only a numeric handle is handed out, and it keeps nothing alive. The list lives on
            // through the reference captured by the lambda and the one in lists_.
            params->Set_Value("Результат", Variant(list->ObjectHandle()));
          })));
    }
  }

  // Takes the same way as a caller would: the factory registered for side pictures, its child for
  // the scheme's name, then the object itself. An unknown name raises an error on this way, which
  // the metadata test checks.
  static ComPtr<ISidePicturesSchema> Scheme(const std::string& name) {
    auto factory = ObjectFactory()->GetFactory(kSidePicturesFactoryName);
    return factory->GetChild(name)->CreateObject(name).As<ISidePicturesSchema>();
  }

  std::vector<ComPtr<TImageList>> lists_;
};

}  // namespace

// Uses pictures built in code, so no metadata is needed. The global index is the count of base
// images, plus the images of the pictures before, plus the picture's own answer. For the second
// picture that is 0 + 2 + 1 = 3 at first, and 4 + 2 + 1 = 7 once four base images are set.
TEST(SidePictures, APicturesIndexIsOffsetByTheImagesBeforeIt) {
  RegisterSidePictureControllers();
  auto first = TSidePicture::CreateWithImages("Первая", Images(2));
  auto second = TSidePicture::CreateWithImages("Вторая", Images(3));
  AnswerIndex(second.Get(), 1, "вторая");
  auto scheme = MakeCom<TSidePictures>();
  scheme->AddPicture(first.Get());
  scheme->AddPicture(second.Get());

  // Both start with values no answer would give, so the checks show that the call really wrote
  // them.
  std::string hint = "как было";
  int32_t index = -5;
  ASSERT_TRUE(scheme->GetGlobalImageIndexAndHint(0, second.Get(), hint, index));
  EXPECT_EQ(index, 3) << "without base images the second picture starts at 2";
  scheme->SetBaseImages(Images(4).Get());
  // Four base images, two of the first picture and three of the second make up the combined list.
  EXPECT_EQ(scheme->Images()->Count(), 9);
  ASSERT_TRUE(scheme->GetGlobalImageIndexAndHint(0, second.Get(), hint, index));
  EXPECT_EQ(index, 7);
  EXPECT_EQ(hint, "вторая");
  // The hint is set back before the failing call, while the index keeps 7 from the call before.
  // Both must come out unchanged, so a caller may rely on its own defaults when the result is
  // false.
  hint = "как было";
  EXPECT_FALSE(scheme->GetGlobalImageIndexAndHint(0, first.Get(), hint, index)) << "a picture that does not answer";
  EXPECT_EQ(index, 7);
  EXPECT_EQ(hint, "как было");

  const Variant schemeValue{ComPtr<ISidePicturesSchema>(scheme)};
  auto run = [&](const ComPtr<TSidePicture>& picture) {
    return Answer(RunController("ПолучитьИндексКартинки",
                      {{"БоковыеКартинки", schemeValue}, {"БоковаяКартинка", Variant(ComPtr<ISidePicture>(picture))}}));
  };
  // The controller has to agree with the direct call above: the same offset for a picture that
  // answers, and no parameters written for one that has no handler.
  EXPECT_EQ(run(second), "7 вторая");
  EXPECT_EQ(run(first), "none");
  // This picture was never added to the scheme. That is an error, unlike a picture of the scheme
  // that merely gives no answer.
  auto stranger = TSidePicture::CreateWithImages("Чужая", Images(1));
  EXPECT_THAT([&] { run(stranger); },
              ::testing::ThrowsMessage<EBaseException>(::testing::HasSubstr("Передана некорректная коллекция боковых картинок")));

  EXPECT_EQ(scheme->PictureByName("Вторая").Get(), static_cast<ISidePicture*>(second.Get()));
  EXPECT_FALSE(scheme->PictureByName("вторая")) << "names compare with case";
  // Properties are looked up by picture name, also with case. An unknown name gives Null and does
  // not raise.
  EXPECT_TRUE(QueryAs<IObjectPropsAccessor>(scheme.Get())->GetPropValue("вторая").IsNull());

  // Pictures of one scheme added to another keep their order after the other's own.
  auto target = MakeCom<TSidePictures>();
  // One own image goes first, so the pictures taken over get new offsets: the first starts at 1,
  // the second at 3. With its own answer of 1 the second picture ends at 4.
  target->AddPicture(TSidePicture::CreateWithImages("Своя", Images(1)).Get());
  RunController("ДобавитьБоковыеКартинкиВСхему",
      {{"Схема", Variant(ComPtr<ISidePicturesSchema>(target))}, {"Картинки", schemeValue}});
  ASSERT_EQ(target->Count(), 3);
  EXPECT_EQ(target->PictureByIndex(2)->GetName(), "Вторая");
  hint.clear();
  ASSERT_TRUE(target->GetGlobalImageIndexAndHint(0, second.Get(), hint, index));
  EXPECT_EQ(index, 4) << "after one own image and the first picture's two";
  // Tests outside the fixture register the controllers themselves, so they also release the global
  // state at their end.
  FreeGlobalVars();
}

TEST_F(SidePicturesTest, SchemesComeFromMetadataOncePerName) {
  auto scheme = Scheme("Документы");
  ASSERT_TRUE(scheme);
  // The pointers are compared, not the contents: whatever one holder changes in a scheme, such as
  // its base images, is seen by the others.
  EXPECT_EQ(Scheme("Документы").Get(), scheme.Get()) << "a second request gets the same scheme";
  ASSERT_EQ(scheme->Count(), 2);
  EXPECT_EQ(scheme->PictureByIndex(0)->GetName(), "Состояние") << "pictures by their position";
  EXPECT_EQ(scheme->PictureByIndex(0)->Images()->Count(), 2) << "images from the picture's handler";
  EXPECT_EQ(scheme->PictureByIndex(1)->Images()->Count(), 3);
  EXPECT_EQ(scheme->Images()->Count(), 5);
  // A scheme without pictures is valid and comes back empty. Only an unknown name is an error.
  EXPECT_EQ(Scheme("Пустая")->Count(), 0);

  // The rows of both lists carry one interface ID; each answers only its own interface.
  auto schemeRow = SystemDefinitionList(kSidePictureSchemesLayer)->Get(0);
  auto pictureRow = SystemDefinitionList(kSidePicturesLayer)->Get(0);
  EXPECT_TRUE(schemeRow.As<ISidePictureSchemaDef>());
  EXPECT_FALSE(schemeRow.As<ISidePictureDef>());
  EXPECT_TRUE(pictureRow.As<ISidePictureDef>());
  EXPECT_FALSE(pictureRow.As<ISidePictureSchemaDef>());

  EXPECT_EQ(ErrorOf([] { Scheme("Нет такой"); }), "Не удалось найти схему боковых картинок");
  auto factory = ObjectFactory()->GetFactory(kSidePicturesFactoryName);
  // A superset is enough here, so further schemes in the fixtures don't break the test.
  EXPECT_THAT(factory->GetSupportedClassNames(), ::testing::IsSupersetOf({"Документы", "Пустая"}));
  EXPECT_EQ(ObjectFactory()->FactoryCaption(kSidePicturesFactoryName), "БоковыеКартинки");
  auto source = factory.As<IFactoryMetadataSource>();
  ASSERT_TRUE(source);
  EXPECT_EQ(source->MetadataLayerName(), "Платформа.Представления.БоковыеКартинки.Схемы");
}

TEST_F(SidePicturesTest, AttachingPutsThePicturesAfterTheGridsRecordImagesAndDetachingGivesThemBack) {
  auto scheme = Scheme("Документы");
  const Variant schemeValue(scheme);
  // Only the first picture gets a handler here. The second one answers through what its metadata
  // gives it, which is the attached files hint checked below.
  AnswerIndex(scheme->PictureByIndex(0).Get(), 0, "состояние");
  TGridWithRecord grid({{"AttachedFiles", FieldType::Integer}});
  grid.set.FieldByName("AttachedFiles").SetAsInteger(2);
  grid.set.Post();
  auto own = Images(4);
  grid.grid.SetRecordImages(own.Get());
  auto cache = MakeCom<TObjectCache>();

  RunController("ПодключитьБоковыеКартинки", {{"БоковыеКартинки", schemeValue}, {"Грид", grid.Handle()}, {"Кэш", Variant(ComPtr<IObjectCache>(cache))}});
  EXPECT_EQ(grid.grid.GetRecordImages(), scheme->Images().Get());
  EXPECT_EQ(scheme->Images()->Count(), 9);
  // The grid's former list is remembered in the cache by its handle. Detaching depends on this
  // entry to give the grid its own images back.
  EXPECT_EQ(cache->Get("OldImages").AsInt64(), own->ObjectHandle());
  // Each picture has a bind of its own in the cache, under a key ending in the picture's position.
  // The bind ties together the picture, its scheme and the grid's view.
  for (int32_t i = 0; i < 2; ++i) {
    auto bind = cache->Get("SidePicturesBind" + std::to_string(i)).AsInterface<IObjectsBind>();
    ASSERT_TRUE(bind) << i;
    EXPECT_TRUE(SameObject(bind->Get_Obj("БоковаяКартинка").Get(), scheme->PictureByIndex(i).Get())) << i;
    EXPECT_TRUE(SameObject(bind->Get_Obj("БоковыеКартинки").Get(), scheme.Get())) << i;
    EXPECT_TRUE(bind->Get_Obj("Объект")) << i;
  }

  auto ask = [&](int32_t picture) {
    return Answer(RunController("ПолучитьИндексКартинки", {{"БоковыеКартинки", schemeValue},
                                                 {"БоковаяКартинка", Variant(scheme->PictureByIndex(picture))},
                                                 {"Грид", grid.Handle()}}));
  };
  // The four images of the grid shift both pictures: 4 + 0 = 4 for the first, and 4 + 2 + 0 = 6
  // for the second.
  EXPECT_EQ(ask(0), "4 состояние") << "the first picture after the grid's four images";
  EXPECT_EQ(ask(1), "6 Документ имеет прикрепленные файлы") << "the second after the first's two";

  // A picture added later shows through the same list and gets a bind of its own.
  auto added = TSidePicture::CreateWithImages("Добавленная", Images(1));
  scheme->AddPicture(added.Get());
  // The grid is not given a new list. It holds the scheme's combined list, which grows from 9 to
  // 10 images when a picture is added.
  EXPECT_EQ(grid.grid.GetRecordImages()->Count(), 10);
  // From here on the controllers get the view kept in the bind as their grid, not the handle used
  // for attaching. Both forms have to work.
  auto view = cache->Get("SidePicturesBind0").AsInterface<IObjectsBind>()->Get_Obj("Объект");
  RunController("ПоказатьНовуюБоковуюКартинку", {{"БоковыеКартинки", schemeValue},
                                       {"БоковаяКартинка", Variant(ComPtr<ISidePicture>(added))},
                                       {"Грид", Variant(view)},
                                       {"Кэш", Variant(ComPtr<IObjectCache>(cache))}});
  // The scheme had two pictures, so the added one is at position 2, and its key follows from that.
  auto addedBind = cache->Get("SidePicturesBind2").AsInterface<IObjectsBind>();
  ASSERT_TRUE(addedBind);
  EXPECT_TRUE(SameObject(addedBind->Get_Obj("БоковаяКартинка").Get(), added.Get()));

  // The view of the grid detaches: its record images are the grid's own again.
  view = cache->Get("SidePicturesBind0").AsInterface<IObjectsBind>()->Get_Obj("Объект");
  RunController("ОтключитьБоковыеКартинки", {{"БоковыеКартинки", schemeValue}, {"Грид", Variant(view)}, {"Кэш", Variant(ComPtr<IObjectCache>(cache))}});
  EXPECT_EQ(grid.grid.GetRecordImages(), own.Get());
  // Drops the binds while the grid, the scheme and the pictures they refer to still exist.
  cache->Clear();
}

TEST_F(SidePicturesTest, AGridWithoutRecordImagesKeepsTheSchemesOffsetsAndDetachesToNone) {
  auto scheme = Scheme("Документы");
  const Variant schemeValue(scheme);
  TGridWithRecord grid({{"AttachedFiles", FieldType::Integer}});
  grid.set.FieldByName("AttachedFiles").SetAsInteger(1);
  grid.set.Post();
  auto cache = MakeCom<TObjectCache>();
  RunController("ПодключитьБоковыеКартинки", {{"БоковыеКартинки", schemeValue}, {"Грид", grid.Handle()}, {"Кэш", Variant(ComPtr<IObjectCache>(cache))}});
  // Without record images there is nothing to remember, and the missing entry is what tells this
  // case from the one above. The second picture then starts at 0 + 2 = 2, and detaching leaves the
  // grid with no list at all.
  EXPECT_FALSE(cache->Contains("OldImages"));
  EXPECT_EQ(Answer(RunController("ПолучитьИндексКартинки", {{"БоковыеКартинки", schemeValue},
                                                  {"БоковаяКартинка", Variant(scheme->PictureByIndex(1))},
                                                  {"Грид", grid.Handle()}})),
            "2 Документ имеет прикрепленные файлы");
  auto view = cache->Get("SidePicturesBind0").AsInterface<IObjectsBind>()->Get_Obj("Объект");
  RunController("ОтключитьБоковыеКартинки", {{"БоковыеКартинки", schemeValue}, {"Грид", Variant(view)}, {"Кэш", Variant(ComPtr<IObjectCache>(cache))}});
  EXPECT_EQ(grid.grid.GetRecordImages(), nullptr);
  cache->Clear();
}

TEST_F(SidePicturesTest, AttachingWithoutTheAspectsDefinitionNamesIt) {
  // Removes the bind's definition before anything is attached. The scheme itself still loads,
  // otherwise its own error would show up here in place of the one that names the bind.
  Execute("delete from BINDS where ITEM_ID = 2120");
  TGridWithRecord grid({{"AttachedFiles", FieldType::Integer}});
  auto cache = MakeCom<TObjectCache>();
  EXPECT_EQ(ErrorOf([&] {
              RunController("ПодключитьБоковыеКартинки", {{"БоковыеКартинки", Variant(Scheme("Документы"))},
                                                {"Грид", grid.Handle()},
                                                {"Кэш", Variant(ComPtr<IObjectCache>(cache))}});
            }),
            std::string("Не удалось найти связь ") + kSidePicturesBindName);
}

TEST_F(SidePicturesTest, ADocumentsPictureFollowsItsAcceptanceAndRejection) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant(kSidePicturesLayer));
  layer->Open(nullptr, false);
  const Variant layerValue(layer);
  struct Case {
    const char* accepted;
    const char* rejected;
    const char* expected;
  };
  // "Позиция" and "Название" hold values; "Нет" is no field of the layer.
  const Case cases[] = {
      {"Позиция", "Название", "1 Документ принят"},
      {"Нет", "Название", "0 Документ отклонен"},
      {nullptr, "Позиция", "0 Документ отклонен"},
      {"Нет", "Нет", "none"},
      {nullptr, nullptr, "none"},
  };
  // An acceptance date is looked at first, so a record with both dates counts as accepted. A
  // parameter that is absent and one that names an unknown field are both passed over, and the
  // rejection field then decides.
  for (const Case& c : cases) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", layerValue);
    // A null name leaves the parameter out altogether, which is a different case from an empty
    // text. The fixed list taken by RunController can't express that, so the call is built by
    // hand.
    if (c.accepted) params->Set_AsString("ПолеДатаПринятия", c.accepted);
    if (c.rejected) params->Set_AsString("ПолеДатаОтклонения", c.rejected);
    CreateController(std::string(kPrefix) + "ПолучитьИндексКартинкиПоДате")->Execute(params.Get());
    EXPECT_EQ(Answer(params), c.expected) << (c.accepted ? c.accepted : "-") << "/" << (c.rejected ? c.rejected : "-");
  }
}

TEST(SidePictureControllers, ClassifierDatesCompareAsDayCodesWhateverTheColumnType) {
  RegisterSidePictureControllers();
  // The day is read once, so that the dates, codes and texts of the table all refer to the same
  // day.
  const double today = Today();
  const int32_t todayCode = DateEx(today);
  const std::string tomorrowText = std::to_string(DateEx(today + 1));
  struct Case {
    const char* what;
    FieldType type;
    Variant open, close;
    const char* expected;
  };
  // Both limits take in the day itself: a value opened today is in effect, and one closed today is
  // already closed. A Null date sets no limit on its side.
  const Case cases[] = {
      {"dates, open tomorrow", FieldType::Date, Variant(today + 1), Variant::Null(), "0 Значение классификатора еще не вступило в действие"},
      {"dates, open today", FieldType::Date, Variant(today), Variant::Null(), "none"},
      {"dates, closed today", FieldType::Date, Variant(today - 3), Variant(today), "0 Значение классификатора закрыто"},
      {"dates, closed tomorrow", FieldType::Date, Variant::Null(), Variant(today + 1), "none"},
      {"open later and closed: closed wins", FieldType::Date, Variant(today + 1), Variant(today - 1),
       "0 Значение классификатора закрыто"},
      {"codes, open tomorrow", FieldType::Integer, Variant(int64_t{DateEx(today + 1)}), Variant::Null(),
       "0 Значение классификатора еще не вступило в действие"},
      {"codes, closed today", FieldType::Integer, Variant::Null(), Variant(int64_t{todayCode}), "0 Значение классификатора закрыто"},
      {"texts, open tomorrow", FieldType::String, Variant(tomorrowText), Variant::Null(),
       "0 Значение классификатора еще не вступило в действие"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both columns get the type under test, so that a date, a day code and its text must lead to
    // the same answer.
    TGridWithRecord grid({{"DateOpen", c.type}, {"DateClose", c.type}});
    grid.set.FieldByName("DateOpen").SetValue(c.open);
    grid.set.FieldByName("DateClose").SetValue(c.close);
    grid.set.Post();
    EXPECT_EQ(Answer(RunController("ПолучитьИндексКартинкиПоДатеОткрытия", {{"Грид", grid.Handle()}})), c.expected);
  }
  TGridWithRecord withoutClose({{"DateOpen", FieldType::Date}});
  // With a closing column, tomorrow's opening date would give the "not yet in effect" hint, as in
  // the first case of the table. The answer "none" is thus due to the missing column alone.
  withoutClose.set.FieldByName("DateOpen").SetValue(Variant(today + 1));
  withoutClose.set.Post();
  EXPECT_EQ(Answer(RunController("ПолучитьИндексКартинкиПоДатеОткрытия", {{"Грид", withoutClose.Handle()}})), "none")
      << "both columns are needed";
  FreeGlobalVars();
}

TEST(SidePictureControllers, OnlyARecordWithAttachedFilesGetsTheirPicture) {
  RegisterSidePictureControllers();
  // The column holds a number: 2 gives the picture, while 0 and Null both count as no files.
  for (const auto& [value, expected] : {std::pair{Variant(int64_t{2}), "0 Документ имеет прикрепленные файлы"},
                                        std::pair{Variant(int64_t{0}), "none"}, std::pair{Variant::Null(), "none"}}) {
    TGridWithRecord grid({{"AttachedFiles", FieldType::Integer}});
    grid.set.FieldByName("AttachedFiles").SetValue(value);
    grid.set.Post();
    EXPECT_EQ(Answer(RunController("ПолучитьИндексКартинкиДляПрикрепленныхФайлов", {{"Грид", grid.Handle()}})), expected)
        << value.AsString();
  }
  // A grid without the AttachedFiles column is no error. The controller gives no answer, so it can
  // be attached to any grid.
  TGridWithRecord without({{"Другое", FieldType::Integer}});
  without.set.Post();
  EXPECT_EQ(Answer(RunController("ПолучитьИндексКартинкиДляПрикрепленныхФайлов", {{"Грид", without.Handle()}})), "none");
  FreeGlobalVars();
}
