/*
 * Merges the images of a grid's side pictures into one list and turns a picture's answer for a
 * record into an index of that list. A picture gets its handlers connected before it asks them for
 * images; the scheme then appends those images and notes where they begin. A query runs from the
 * scheme to the picture, through its event to the handlers, and back with the noted start added.
 * pictures_ and offsets_ must stay parallel: both grow in AddPicture, and a change of base images
 * rebuilds the offsets.
 */
#include "ui/layer/paint/uSidePictures.h"

#include <string_view>

#include "engine/components/uControllerConnections.h"
#include "engine/components/uControllersDef.h"
#include "engine/manager/uEntityListItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uControllerDelegate.h"
#include "platform/controls/uControlView.h"
#include "ui/layer/paint/uSidePictureControllers.h"

namespace mv {

namespace {

constexpr const char* kImageIndexEvent = "ПолучитьИндексКартинки";
constexpr const char* kImagesEvent = "ПолучитьКоллекциюКартинок";
constexpr const char* kPictureAddedEvent = "ДобавлениеНовойКартинки";
// The kind code of a property holding a list.
constexpr PropKind pkList = static_cast<PropKind>(12);
// The size of a list that has no pictures to take its size from.
constexpr int kDefaultImageSize = 16;

// The image list a handler answered: the object itself, or its handle.
ComPtr<IImageList> ImagesOfValue(const Variant& value) {
  // An object must offer IImageList or the build of the picture fails here; a value of another
  // kind is read as a handle.
  if (value.IsUnknown()) {
    auto images = value.AsInterface<IImageList>();
    if (!images) throw EBaseException("TSidePicture", "Результат не является списком картинок", "CreateFromDef");
    return images;
  }
  return ComPtr<IImageList>(ObjectOfHandle<TImageList>(HandleOfValue(value), "TImageList"));
}

// Keeps the source's order, so its image i lands at the target's former count plus i; the offsets
// of a scheme rest on this. The source must be another list, since Count is read anew on each
// turn.
void AppendAll(TImageList& target, IImageList& source) {
  for (int i = 0; i < source.Count(); ++i) target.Add(source.Picture(i));
}

}  // namespace

// --- TSidePicture ---

ComPtr<TSidePicture> TSidePicture::CreateFromDef(ISidePictureDef* definition) {
  auto picture = MakeCom<TSidePicture>();
  picture->name_ = definition->GetName();
  ComPtr<IList> connections = definition->GetConnections();
  // The handlers must be connected before the event below, or nobody would answer with images.
  // They hold the picture from here on, which is why ~TSidePictures has to finalize it.
  ConnectControllers(picture.Get(), picture.Get(), connections.Get(), false);
  auto params = MakeCom<TParamValues>();
  picture->FireEvent(kImagesEvent, params.Get());
  // No answer and an empty answer end alike, in a 16 by 16 list without pictures, so such a
  // picture takes no room in the combined list.
  if (params->HasValue("Результат") && !params->Get_Value("Результат").IsNullOrEmpty())
    picture->images_ = ImagesOfValue(params->Get_Value("Результат"));
  else
    picture->images_ = MakeCom<TImageList>(kDefaultImageSize, kDefaultImageSize);
  return picture;
}

// Connects no handlers: whoever makes the picture must do so, or GetImageIndex finds no "Индекс"
// and answers false.
ComPtr<TSidePicture> TSidePicture::CreateWithImages(const std::string& name, ComPtr<IImageList> images) {
  auto picture = MakeCom<TSidePicture>();
  picture->name_ = name;
  picture->images_ = std::move(images);
  return picture;
}

bool TSidePicture::GetImageIndex(int64_t grid, int32_t& index, std::string& hint) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Грид", Variant(grid));
  FireEvent(kImageIndexEvent, params.Get());
  // The presence of "Индекс" is the answer, not its value: 0 is a valid index, and a handler
  // declines by leaving the name unset.
  if (!params->HasValue("Индекс")) return false;
  index = params->Get_Value("Индекс").AsInt32();
  hint = params->HasValue("Хинт") ? params->Get_AsString("Хинт") : std::string();
  return true;
}

ComPtr<IControllerDelegate> TSidePicture::CreateDelegateForEvent(const std::string& eventName) {
  if (SameText(eventName, kImageIndexEvent)) return MakeCom<TDirectControllerDelegate>(eventName, 4);
  if (SameText(eventName, kImagesEvent)) return MakeCom<TDirectControllerDelegate>(eventName, 3);
  return TEventedObject::CreateDelegateForEvent(eventName);
}

ComPtr<IList> TSidePicture::EnumConnectionPoints() {
  static constexpr std::string_view kEvents[] = {kImageIndexEvent, kImagesEvent};
  return AppendEventNames(TEventedObject::EnumConnectionPoints(), kEvents);
}

// --- TSidePictures ---

TSidePictures::TSidePictures() : images_(MakeCom<TImageList>(kDefaultImageSize, kDefaultImageSize)) {}

// A picture handed to AddPicture from outside is not in built_: it is only released here, and
// finalizing it stays with its maker.
TSidePictures::~TSidePictures() {
  for (const ComPtr<TSidePicture>& picture : built_) picture->Finalize();
}

// No definitions give an empty scheme, while an item that is not a picture definition stops the
// build.
ComPtr<TSidePictures> TSidePictures::Create(IList* definitions) {
  auto scheme = MakeCom<TSidePictures>();
  for (int32_t i = 0; definitions && i < definitions->Size(); ++i) {
    auto definition = definitions->Get(i).As<ISidePictureDef>();
    if (!definition) throw EBaseException("TSidePictures", "Передано не описание боковой картинки", "Create");
    // Kept in built_ before it is added, so that the destructor finalizes it even when AddPicture
    // raises.
    scheme->built_.push_back(TSidePicture::CreateFromDef(definition.Get()));
    scheme->AddPicture(scheme->built_.back().Get());
  }
  return scheme;
}

ComPtr<ISidePicture> TSidePictures::PictureByName(const std::string& name) {
  for (const ComPtr<ISidePicture>& picture : pictures_)
    if (picture->GetName() == name) return picture;
  return {};
}

ComPtr<ISidePicture> TSidePictures::PictureByIndex(int32_t index) {
  if (index < 0 || index >= Count())
    throw EIndexOutOfBoundsException(ClassName(), "Индекс вне границ: " + std::to_string(index), "PictureByIndex");
  return pictures_[index];
}

void TSidePictures::AppendImages(ISidePicture& picture) {
  // The start is noted before the images go in, and also for a picture without images, to keep
  // offsets_ in step with pictures_. With 2 base images, a picture of 3 and a picture of 1, the
  // offsets are 2 and 5.
  offsets_.push_back(images_->Count());
  if (ComPtr<IImageList> own = picture.Images()) AppendAll(*images_, *own);
}

void TSidePictures::AddPicture(ISidePicture* picture) {
  if (!picture) throw EIllegalArgumentException(ClassName(), "Не задана боковая картинка", "AddPicture");
  // Images, offset and picture are in place before the event fires, so a handler finds the new
  // picture under the last index and can already ask for its combined index.
  AppendImages(*picture);
  pictures_.emplace_back(picture);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("БоковыеКартинки", Variant(ComPtr<ISidePicturesSchema>(this)));
  params->Set_Value("БоковаяКартинка", Variant(ComPtr<ISidePicture>(picture)));
  FireEvent(kPictureAddedEvent, params.Get());
}

bool TSidePictures::GetGlobalImageIndexAndHint(int64_t grid, ISidePicture* picture, std::string& hint,
                                               int32_t& index) {
  int32_t own = 0;
  std::string ownHint;
  const bool answered = picture && picture->GetImageIndex(grid, own, ownHint);
  size_t position = 0;
  while (position < pictures_.size() && !SameObject(pictures_[position].Get(), picture)) ++position;
  // Checked even when no handler answered, so a null or foreign picture raises instead of passing
  // for a record without an image.
  if (position == pictures_.size())
    throw EBaseException(ClassName(), "Передана некорректная коллекция боковых картинок", "GetGlobalImageIndexAndHint");
  if (!answered) return false;
  // With offsets 2 and 5, the second picture's own index 0 becomes 5.
  index = own + offsets_[position];
  hint = ownHint;
  return true;
}

void TSidePictures::SetBaseImages(IImageList* images) {
  base_ = images;
  // The list is reset in place because a grid may be showing this very object. It takes the size
  // of the base images, or keeps its own without them.
  images_->Reset(images ? images->Width() : images_->Width(), images ? images->Height() : images_->Height());
  offsets_.clear();
  // Base images go first so that the grid's own record indices stay valid; the pictures' offsets
  // then start after them, at 4 for a base of 4 images.
  if (images) AppendAll(*images_, *images);
  for (const ComPtr<ISidePicture>& picture : pictures_) AppendImages(*picture);
}

Variant TSidePictures::Get_PropValue(const std::string& name) {
  ComPtr<ISidePicture> picture = PictureByName(name);
  return picture ? Variant(picture) : Variant::Null();
}

ComPtr<IList> TSidePictures::EnumProps() {
  ComPtr<IList> list = TEventedObject::EnumProps();
  auto pictures = MakeCom<TArrayList>();
  // A copy made at the time of the call: pictures added later do not appear in a list already
  // handed out.
  for (const ComPtr<ISidePicture>& picture : pictures_) pictures->Add(ComPtr<IUnknown>(picture));
  list->Add(MakePropDescription("Элементы", pkList, Variant(ComPtr<IList>(pictures))));
  return list;
}

ComPtr<IControllerDelegate> TSidePictures::CreateDelegateForEvent(const std::string& eventName) {
  if (SameText(eventName, kPictureAddedEvent)) return MakeCom<TDirectControllerDelegate>(eventName, 2);
  return TEventedObject::CreateDelegateForEvent(eventName);
}

ComPtr<IList> TSidePictures::EnumConnectionPoints() {
  static constexpr std::string_view kEvents[] = {kPictureAddedEvent};
  return AppendEventNames(TEventedObject::EnumConnectionPoints(), kEvents);
}

// --- TSidePicturesFactory ---

std::vector<std::string> TSidePicturesFactory::GetSupportedClassNames() {
  return RegisteredAndDeclaredNames(kSidePictureSchemesLayer, "Название");
}

ComPtr<IObjectFactory> TSidePicturesFactory::Build(const std::string& name) {
  ComPtr<ILayerEntityList> schemes = SystemDefinitionList(kSidePictureSchemesLayer);
  ComPtr<IUnknown> found;
  // A missing list, an unknown name and a row that is no scheme definition share one error.
  if (!schemes || !schemes->FindByKeyFields("Название", Variant(name), ISidePictureSchemaDef::IID, found) ||
      !found.As<ISidePictureSchemaDef>())
    throw EBaseException(ClassName(), "Не удалось найти схему боковых картинок", "GetChild");
  ComPtr<IList> pictures = found.As<ISidePictureSchemaDef>()->GetPictures();
  auto scheme = TSidePictures::Create(pictures.Get());
  auto child = MakeCom<TSingletoneBasedFactory>(ComPtr<IUnknown>(static_cast<ISidePicturesSchema*>(scheme.Get())));
  // Registered only once the scheme is complete, so a failed build leaves nothing under the name;
  // later requests then get this same scheme.
  RegisterClass(name, child);
  return child;
}

void RegisterSidePictures() {
  ObjectFactory()->RegisterFactory(kSidePicturesFactoryName, MakeCom<TSidePicturesFactory>(), kSidePicturesCaption);
  RegisterSidePictureDefs();
  RegisterSidePictureControllers();
}

}  // namespace mv
