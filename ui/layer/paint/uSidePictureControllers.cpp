/*
 * Implements the controllers that connect side pictures to a grid and choose the picture and hint
 * for its current row. They read named parameters, raise when a needed interface is not there, and
 * put answers back into the same parameter set. Connecting stores the grid's earlier image list in
 * the cache, where disconnecting looks for it, so both must be given the same cache. The
 * controllers that choose an index leave the parameters untouched when no condition applies. None
 * of them has fields: what must outlast a call lives in the cache, the schema or the grid.
 */
#include "ui/layer/paint/uSidePictureControllers.h"

#include <string>

#include "engine/components/uObjectsBindDef.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/com/uDateTime.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uViewItf.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/uParsers.h"
#include "ui/layer/adapters/uCoolGridView.h"
#include "ui/layer/paint/uPictureLists.h"
#include "ui/layer/paint/uSidePictures.h"

namespace mv {

namespace {

constexpr const char* kPrefix = "Платформа.Интерфейсы.РедакторДокументов.";
constexpr const char* kRecordImages = "КартинкиДляЗаписей";
// Cache key for the handle of the image list that the grid had before connecting; the
// disconnecting controller reads it back.
constexpr const char* kOldImages = "OldImages";
// The picture's index is appended to make the cache key, so picture 2 has its bind under
// "SidePicturesBind2".
constexpr const char* kBindKey = "SidePicturesBind";

class TSidePictureController : public ComImplements<TBaseObject, IController> {
 protected:
  // Turns a null interface into an error that names the parameter, so callers can use the result
  // without checking it.
  template <class I>
  ComPtr<I> Param(IParamValues* params, const char* name, const char* itfName) {
    auto value = params->Get_Value(name).AsInterface<I>();
    if (!value)
      throw EBaseException(ClassName(), std::string("Параметр \"") + name + "\" не поддерживает " + itfName, "Perform");
    return value;
  }
  ComPtr<ISidePicturesSchema> Scheme(IParamValues* params, const char* name = "БоковыеКартинки") {
    return Param<ISidePicturesSchema>(params, name, "ISidePicturesSchema");
  }
  ComPtr<ISidePicture> Picture(IParamValues* params) {
    return Param<ISidePicture>(params, "БоковаяКартинка", "ISidePicture");
  }
  ComPtr<IObjectPropsAccessor> View(IParamValues* params) {
    return Param<IObjectPropsAccessor>(params, "Грид", "IView");
  }
  ComPtr<IObjectCache> Cache(IParamValues* params) { return Param<IObjectCache>(params, "Кэш", "IObjectCache"); }

  // A connected bind of the side-picture aspect for one picture, kept in the cache.
  void BindPicture(ComPtr<IObjectsBind> bind, int32_t index, IObjectCache& cache, IObjectPropsAccessor& view,
                   ISidePicturesSchema& scheme, ISidePicture& picture) {
    // Cached before it is set up, so the cache already holds the bind if one of the next steps
    // raises.
    cache.Put(kBindKey + std::to_string(index), Variant(bind), true);
    bind->Set_Obj("Объект", QueryAs<IObject>(&view));
    bind->Set_Obj("БоковыеКартинки", QueryAs<IObject>(&scheme));
    bind->Set_Obj("БоковаяКартинка", QueryAs<IObject>(&picture));
    // Connected last, once the grid, the schema and the picture are all in place.
    bind->Connect();
  }

  // The record of the grid's dataset to answer for: none when the grid has no data.
  static TStaticSet* GridRecord(IParamValues* params) {
    auto* grid = ObjectOfHandle<TCoolGrid>(HandleOfValue(params->Get_Value("Грид")), "TCoolGrid");
    TStaticSet* set = grid ? grid->GetActiveDataSet() : nullptr;
    // Bof and Eof together mean that the set has no rows; one of them alone can hold while the
    // cursor stands in a set with data.
    if (!set || !set->Active() || (set->Bof() && set->Eof())) return nullptr;
    return set;
  }

  // Writes both outputs together, so a later answer in the same call replaces the index and the
  // hint of an earlier one.
  static void Answer(IParamValues* params, int32_t index, const std::string& hint) {
    params->Set_Value("Индекс", Variant(index));
    params->Set_AsString("Хинт", hint);
  }
};

class TAfterInitInterfaceController : public ComImplements<TSidePictureController> {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"БоковыеКартинки", "Грид", "Кэш"});
    auto scheme = Scheme(params);
    auto cache = Cache(params);
    ComPtr<IObjectPropsAccessor> view = GridView(params);
    // Must be read before the property is overwritten below, or the grid's earlier list would be
    // lost for disconnecting.
    const int64_t handle = HandleOfValue(view->GetPropValue(kRecordImages));
    // Zero means that the grid had no list. Nothing is cached then, and disconnecting sets the
    // property to Null.
    if (handle != 0) {
      scheme->SetBaseImages(ObjectOfHandle<TImageList>(handle, "TImageList"));
      cache->Put(kOldImages, Variant(handle), false);
    }
    // The schema has received the grid's earlier list as its base by now, before its own combined
    // handle is asked for.
    view->SetPropValue(kRecordImages, Variant(scheme->Images()->ObjectHandle()));
    ComPtr<IObjectsBindDef> definition = FindBindDef(kSidePicturesBindName);
    if (!definition)
      throw EBaseException(ClassName(), std::string("Не удалось найти связь ") + kSidePicturesBindName, "Perform");
    // One bind per picture: a schema of three pictures fills the cache keys ending in 0, 1 and 2.
    for (int32_t i = 0; i < scheme->Count(); ++i)
      BindPicture(ComPtr<IObjectsBind>(TStdObjectsBind::Create(definition.Get())), i, *cache, *view, *scheme,
                  *scheme->PictureByIndex(i));
  }

 private:
  // The view under "Грид", or a new grid view over the grid whose handle it holds.
  ComPtr<IObjectPropsAccessor> GridView(IParamValues* params) {
    const Variant value = params->Get_Value("Грид");
    if (value.IsUnknown()) return View(params);
    auto* grid = ObjectOfHandle<TCoolGrid>(LiveHandleOfValue(value), "TCoolGrid");
    return MakeCom<TCoolGridView>(grid, false);
  }
};

class TBeforeDisconnectSidePictures : public ComImplements<TSidePictureController> {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"БоковыеКартинки", "Грид", "Кэш"});
    auto cache = Cache(params);
    // The presence test tells a grid that had no list from one whose handle was saved.
    View(params)->SetPropValue(kRecordImages, cache->Contains(kOldImages) ? cache->Get(kOldImages) : Variant::Null());
  }
};

class TShowNewPictureOnAppendInSchema : public ComImplements<TSidePictureController> {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"БоковыеКартинки", "БоковаяКартинка", "Грид", "Кэш"});
    auto scheme = Scheme(params);
    // Binds are made by name in "System.ObjectBinds"; the root routes no undeclared names there.
    auto binds = ObjectFactory()->GetFactory(kObjectBindsFactoryName);
    ComPtr<IObjectsBind> bind = binds ? CreateObjectAs<IObjectsBind>(kSidePicturesBindName, nullptr, binds.Get())
                                      : ComPtr<IObjectsBind>();
    // Covers both a missing bind factory and a factory that could not make the bind.
    if (!bind)
      throw EBaseException(ClassName(), std::string("Не удалось создать связь ") + kSidePicturesBindName, "Perform");
    // Takes the new picture to be the last in the schema, so it must have been appended before
    // this call. With three pictures the index is 2, which continues the numbering used when
    // connecting.
    BindPicture(bind, scheme->Count() - 1, *Cache(params), *View(params), *scheme, *Picture(params));
  }
};

class TAddSidePictureToSchema : public ComImplements<TSidePictureController> {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Схема", "Картинки"});
    auto target = Scheme(params, "Схема");
    auto source = Scheme(params, "Картинки");
    // Adding to the scheme itself would grow the list it walks.
    const int32_t count = source->Count();
    for (int32_t i = 0; i < count; ++i) target->AddPicture(source->PictureByIndex(i).Get());
  }
};

class TGetPicturesFromRegister : public ComImplements<TSidePictureController> {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"ПутьВРеестре"});
    // The caption prefix is what the picture list factory recognises: the path "Папка\Список" is
    // asked for as "КоллекцииКартинок.Папка\Список".
    const std::string name = std::string(kPictureListsCaption) + "." + params->Get_AsString("ПутьВРеестре");
    auto pictures = CreateObjectAs<IPictureResource>(name);
    if (!pictures) throw EClassNotSupported(name);
    auto* images = dynamic_cast<TImageList*>(pictures->Images().Get());
    // The result is a plain number that does not keep the list alive; the picture list factory
    // does, through its cached folders. An image list of another class answers 0.
    params->Set_Value("Результат", Variant(images ? images->ObjectHandle() : 0));
  }
};

class TGetImageIndexController : public ComImplements<TSidePictureController> {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"БоковаяКартинка", "БоковыеКартинки"});
    std::string hint;
    int32_t index = 0;
    // The outputs are written only when the schema reports a picture, so the initial index 0 is
    // not mistaken for an answer.
    if (Scheme(params)->GetGlobalImageIndexAndHint(HandleOfValue(params->Get_Value("Грид")), Picture(params).Get(),
                                                   hint, index))
      Answer(params, index, hint);
  }
};

class TGetImageIndexByDate : public ComImplements<TSidePictureController> {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Слой"});
    auto layer = Param<ILayer>(params, "Слой", "ILayer");
    TStaticSet* data = layer->GetData();
    // Acceptance is tested first and returns at once, so a document with both dates shows as
    // accepted with index 1. With neither date nothing is answered.
    if (IsSet(data, params, "ПолеДатаПринятия")) return Answer(params, 1, "Документ принят");
    if (IsSet(data, params, "ПолеДатаОтклонения")) return Answer(params, 0, "Документ отклонен");
  }

 private:
  // The field that the parameter names holds a value in the current record.
  static bool IsSet(TStaticSet* data, IParamValues* params, const char* parameter) {
    // Missing data, an omitted parameter and an unknown field name all count as "not set" and
    // raise nothing.
    if (!data || !params->HasValue(parameter)) return false;
    const TField* field = data->FindField(params->Get_AsString(parameter));
    return field && !field->IsNull();
  }
};

class TGetImageIndexByDateOpen : public ComImplements<TSidePictureController> {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Грид"});
    TStaticSet* set = GridRecord(params);
    const TField* open = set ? set->FindField("DateOpen") : nullptr;
    const TField* close = set ? set->FindField("DateClose") : nullptr;
    if (!open || !close) return;
    // Today is reduced to the same kind of day code that DayCodeOf gives, so the time of day plays
    // no part in the comparisons.
    const int32_t today = DateEx(Today());
    // The opening day itself is already in force, while the closing day already counts as closed.
    // For a value opening on the 10th and closing on the 20th, the 9th gives the first hint, the
    // 10th to the 19th give none, and the 20th gives the second.
    if (!open->IsNull() && today < DayCodeOf(*open)) Answer(params, 0, "Значение классификатора еще не вступило в действие");
    // There is no return after the first test, so when both hold the "closed" hint replaces the
    // other one.
    if (!close->IsNull() && today >= DayCodeOf(*close)) Answer(params, 0, "Значение классификатора закрыто");
  }
};

class TGetImageIndexForFileAttach : public ComImplements<TSidePictureController> {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Грид"});
    TStaticSet* set = GridRecord(params);
    const TField* files = set ? set->FindField("AttachedFiles") : nullptr;
    // The null test comes before the number is read; a count of 0 gives no picture, just like a
    // null.
    if (files && !files->IsNull() && files->AsInteger() > 0) Answer(params, 0, "Документ имеет прикрепленные файлы");
  }
};

template <class T>
void Register(const char* name) {
  // One instance serves every call made under the name, so a controller must not keep the state of
  // a call in fields.
  ControllersFactory()->Registrator()->RegisterInstance(std::string(kPrefix) + name, ComPtr<IController>(MakeCom<T>()));
}

}  // namespace

// Brings fields of different types to one comparable day code: dates are converted, texts parsed,
// and any other type is taken to hold the code already, so a whole number passes through
// unchanged. Null gives 0, which callers must tell apart themselves, as the date controller does
// by testing IsNull first.
int32_t DayCodeOf(const TField& field) {
  if (field.IsNull()) return 0;
  switch (field.DataType()) {
    case FieldType::Date:
    case FieldType::DateTime: return DateEx(field.AsFloat());
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo: return StringToDateEx(field.AsString());
    default: return static_cast<int32_t>(field.AsInteger());
  }
}

// Callers find a controller by its full name, the common prefix plus the text given here: the
// first one is "Платформа.Интерфейсы.РедакторДокументов.ПодключитьБоковыеКартинки". Changing
// either part breaks callers that use the old name.
void RegisterSidePictureControllers() {
  Register<TAfterInitInterfaceController>("ПодключитьБоковыеКартинки");
  Register<TBeforeDisconnectSidePictures>("ОтключитьБоковыеКартинки");
  Register<TShowNewPictureOnAppendInSchema>("ПоказатьНовуюБоковуюКартинку");
  Register<TAddSidePictureToSchema>("ДобавитьБоковыеКартинкиВСхему");
  Register<TGetPicturesFromRegister>("ПолучитьКартинкиИзРеестра");
  Register<TGetImageIndexController>("ПолучитьИндексКартинки");
  Register<TGetImageIndexByDate>("ПолучитьИндексКартинкиПоДате");
  Register<TGetImageIndexByDateOpen>("ПолучитьИндексКартинкиПоДатеОткрытия");
  Register<TGetImageIndexForFileAttach>("ПолучитьИндексКартинкиДляПрикрепленныхФайлов");
}

}  // namespace mv
