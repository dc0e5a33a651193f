/*
 * Turns registry nodes into image lists and serves them by name through the object factory. The
 * factory splits a requested path into folder and list name, takes the folder from its cache or
 * reads it, and lets the folder load the list on first lookup; the result is then registered, so a
 * repeated request skips the search. While a list loads, each bitmap stream has its header checked
 * against its length, is decoded by Qt, gets a transparent background and is fitted to the list's
 * size.
 */
#include "ui/layer/paint/uPictureLists.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr int kDefaultPictureSide = 16;
constexpr int kMaxPictureSide = 4096;
constexpr const char* kNotFoundMessage = "В реестре не найдены ресурсы картинок по пути: ";

// --- bitmap streams ---

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kCoreHeaderSize = 12;  // the oldest info header, 16-bit sizes
constexpr size_t kInfoHeaderSize = 40;

// Puts the little-endian number together byte by byte, so neither alignment nor the host's byte
// order matters. The caller must have made sure that four bytes exist from `at` on.
uint32_t ReadU32(std::string_view s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

uint16_t ReadU16(std::string_view s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

struct TBitmapHeader {
  uint64_t pixelsAt = 0;
  int64_t width = 0, height = 0;
  uint32_t bitCount = 0, compression = 0;
};

std::optional<TBitmapHeader> ReadBitmapHeader(std::string_view s) {
  // 14 + 12 = 26 bytes cover everything the core branch reads, up to the bit count at offsets 24
  // and 25. The longer info header is read only after its own check for 54 bytes.
  if (s.size() < kFileHeaderSize + kCoreHeaderSize || s[0] != 'B' || s[1] != 'M') return std::nullopt;
  TBitmapHeader header;
  header.pixelsAt = ReadU32(s, 10);
  const uint32_t infoSize = ReadU32(s, kFileHeaderSize);
  if (infoSize == kCoreHeaderSize) {
    header.width = ReadU16(s, 18);
    header.height = static_cast<int16_t>(ReadU16(s, 20));
    header.bitCount = ReadU16(s, 24);
  } else if (infoSize >= kInfoHeaderSize && s.size() >= kFileHeaderSize + kInfoHeaderSize) {
    header.width = static_cast<int32_t>(ReadU32(s, 18));
    // A negative height marks rows stored from the top down; the sign is kept here, and the size
    // check works with the absolute value.
    header.height = static_cast<int32_t>(ReadU32(s, 22));
    header.bitCount = ReadU16(s, 28);
    header.compression = ReadU32(s, 30);
  } else {
    return std::nullopt;
  }
  return header;
}

// Whether the sizes of the header fit the stream: the file size it states is not beyond the
// stream's end (0 stands for the stream itself), and an uncompressed pixel array lies within.
bool HeaderAgreesWithStream(const TBitmapHeader& header, std::string_view s) {
  const uint64_t stated = ReadU32(s, 2);
  const uint64_t end = stated == 0 ? s.size() : stated;
  if (end > s.size() || header.pixelsAt >= end) return false;
  if (header.width < 1 || header.width > kMaxPictureSide || header.height == 0 ||
      std::llabs(header.height) > kMaxPictureSide)
    return false;
  switch (header.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
  // The length of run-length data does not follow from width and height, so the row arithmetic
  // below cannot be applied to it.
  if (header.compression == kRle8 || header.compression == kRle4) return true;
  if (header.compression != kRgb && header.compression != kBitFields) return false;
  // Rows are padded to whole four-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 units, so 16 bytes. With sides limited to 4096 the 64-bit product cannot overflow.
  const uint64_t rowBytes = (static_cast<uint64_t>(header.width) * header.bitCount + 31) / 32 * 4;
  return header.pixelsAt + rowBytes * static_cast<uint64_t>(std::llabs(header.height)) <= end;
}

// The colour of the bottom-left pixel becomes transparent, as pictures drawn for masked lists
// expect.
QImage Masked(const QImage& picture) {
  // The cast to QRgb below needs exactly four bytes per pixel, which this format guarantees
  // whatever the source had.
  QImage masked = picture.convertToFormat(QImage::Format_ARGB32);
  // Read before the loop, which overwrites this very pixel.
  const QRgb transparent = masked.pixel(0, masked.height() - 1);
  for (int y = 0; y < masked.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
    for (int x = 0; x < masked.width(); ++x)
      if (line[x] == transparent) line[x] = qRgba(0, 0, 0, 0);
  }
  return masked;
}

// Clamped while still 64-bit, so that narrowing to int cannot wrap: -5 becomes 0 and 10000 becomes
// 4096. A width of 0 makes AddPicture skip the fitting.
int SideValue(const ComPtr<IRegistryNode>& entry, const char* name) {
  ComPtr<IRegistryNode> value = entry->FindNode(name);
  const int64_t side = value ? VarToIntDefault(value->Value(), kDefaultPictureSide) : kDefaultPictureSide;
  return static_cast<int>(std::clamp<int64_t>(side, 0, kMaxPictureSide));
}

bool IsListSetting(std::string_view name) {
  return SameText(name, "Высота") || SameText(name, "Ширина") || SameText(name, "Комментарий");
}

std::string PicturesPrefix() { return std::string(kPictureListsCaption) + "."; }

}  // namespace

// The header is checked before Qt sees the data; a stream that passes but still fails to decode
// gives nothing as well.
std::optional<QImage> DecodeBitmapStream(std::string_view stream) {
  const std::optional<TBitmapHeader> header = ReadBitmapHeader(stream);
  if (!header || !HeaderAgreesWithStream(*header, stream)) return std::nullopt;
  QImage picture;
  if (!picture.loadFromData(reinterpret_cast<const uchar*>(stream.data()), static_cast<int>(stream.size()), "BMP") ||
      picture.isNull())
    return std::nullopt;
  return picture;
}

// --- TPictureResource ---

TPictureResource::TPictureResource(ComPtr<IRegistryNode> entry)
    : entry_(std::move(entry)), name_(entry_->Name()), images_(MakeCom<TImageList>(kDefaultPictureSide, kDefaultPictureSide)) {}

// The flag stays false until every picture is in, so Find tries again after a failed load.
// Pictures are added in the order of the node's children, and values that are not byte streams
// take no index.
void TPictureResource::Load() {
  loaded_ = false;
  names_.clear();
  // The stored collections keep the width under "Высота" and the height under "Ширина".
  const int width = SideValue(entry_, "Высота");
  const int height = SideValue(entry_, "Ширина");
  images_->Reset(width, height);
  for (const ComPtr<IRegistryNode>& value : entry_->Children()) {
    const std::string name = value->Name();
    if (IsListSetting(name) || value->ValueType() != rvtBytes) continue;
    try {
      AddPicture(name, value->Value().AsString());
    } catch (const std::exception&) {
      // A half-filled list would shift the indexes of the next load's pictures.
      names_.clear();
      images_->Reset(width, height);
      throw EBaseException(ClassName(), "Ошибка чтения картинки \"" + name + ". Возможно ее размер не корректен\"",
                           "Load");
    }
  }
  loaded_ = true;
}

void TPictureResource::AddPicture(const std::string& name, const std::string& stream) {
  const std::optional<QImage> picture = DecodeBitmapStream(stream);
  // Load catches this error and raises its own, which names the picture.
  if (!picture) throw EBaseException(ClassName(), "not a bitmap", "AddPicture");
  // Masking comes before fitting because the transparent colour is taken from the picture's own
  // bottom-left corner. After widening, that corner could be an added pixel, and the real
  // background would stay opaque.
  QImage fitted = Masked(*picture);
  // A picture of another size is cut or widened (transparently) to the list's, not scaled.
  if (fitted.size() != QSize(images_->Width(), images_->Height()) && images_->Width() != 0)
    fitted = fitted.copy(0, 0, images_->Width(), images_->Height());
  const int index = images_->Add(fitted);
  // Inserting at the index that Add returned keeps names_ parallel to the images.
  names_.insert(names_.begin() + index, name);
}

// Of several pictures whose names differ only in case, the first one answers.
int TPictureResource::IndexOfPicture(std::string_view name) {
  for (size_t i = 0; i < names_.size(); ++i)
    if (SameText(names_[i], name)) return static_cast<int>(i);
  return -1;
}

// --- TPicturesListResource ---

TPicturesListResource::TPicturesListResource(const ComPtr<IRegistryNode>& entry) {
  if (!entry) return;
  // Only the list objects are made here; their pictures are read when Find first meets the name.
  for (ComPtr<IRegistryNode>& child : entry->Children()) lists_.push_back(MakeCom<TPictureResource>(std::move(child)));
}

ComPtr<TPictureResource> TPicturesListResource::Find(std::string_view name) {
  for (const ComPtr<TPictureResource>& list : lists_)
    if (SameText(list->Name(), name)) {
      if (!list->Loaded()) list->Load();
      return list;
    }
  return {};
}

// --- TPictureResourceFactory ---

ComPtr<IObjectFactory> TPictureResourceFactory::FindChild(const std::string& name) {
  if (auto registered = TDynamicObjectFactory::FindChild(name)) return registered;
  // The root asks every dynamic factory for every name it does not know: only ours are looked up.
  if (!StartsText(PicturesPrefix(), name)) return {};
  return GetChild(name);
}

ComPtr<IObjectFactory> TPictureResourceFactory::GetChild(const std::string& path) {
  const std::string prefix = PicturesPrefix();
  // "КоллекцииКартинок.Папка\Список" becomes "Папка\Список", so the prefixed and the bare spelling
  // share one registration.
  const std::string bare = StartsText(prefix, path) ? path.substr(prefix.size()) : path;
  if (auto registered = TDynamicObjectFactory::FindChild(bare)) return registered;
  return Resolve(bare);
}

// The last backslash parts folder from list: "A\B\C" is list "C" in folder "A\B". A path without a
// backslash names a list directly under the registry root.
ComPtr<IObjectFactory> TPictureResourceFactory::Resolve(const std::string& path) {
  const std::string expanded = ExpandRootMacro(path);
  const size_t slash = expanded.rfind('\\');
  const std::string folderPath = slash == std::string::npos ? std::string() : expanded.substr(0, slash);
  const std::string listName = slash == std::string::npos ? expanded : expanded.substr(slash + 1);
  ComPtr<TPictureResource> list = Folder(folderPath).Find(listName);
  if (!list) throw EBaseException(ClassName(), kNotFoundMessage + folderPath, "GetChild");
  auto child = MakeCom<TSingletoneBasedFactory>(ComPtr<IUnknown>(static_cast<IPictureResource*>(list.Get())));
  // Registered under the path as it was given, before macro expansion, since that is the spelling
  // GetChild looks up on the next request.
  RegisterClass(path, child);
  return child;
}

// Folders are cached under their case-folded path. They are held by unique_ptr, so a returned
// reference stays valid when the vector grows.
TPicturesListResource& TPictureResourceFactory::Folder(const std::string& folderPath) {
  const std::string key = FoldCase(folderPath);
  for (auto& [cached, folder] : folders_)
    if (cached == key) return *folder;
  auto registry = SupportsOrRaise<IRegistry>(GetProjectServer().Get(), "IRegistry");
  ComPtr<IRegistryNode> root = registry->Root();
  if (!root) throw EBaseException(ClassName(), kRemoteRegistryError, "GetChild");
  ComPtr<IRegistryNode> entry = folderPath.empty() ? root : root->FindNode(folderPath);
  // A folder that the registry lacks is cached too, as one without lists. The errors above are
  // raised before anything is cached, so those requests are tried afresh.
  folders_.emplace_back(key, std::make_unique<TPicturesListResource>(entry));
  return *folders_.back().second;
}

void RegisterPicturesListFactory() {
  ObjectFactory()->RegisterFactory(kPictureListsFactoryName, MakeCom<TPictureResourceFactory>(), kPictureListsCaption);
}

}  // namespace mv
