#include "amendments/uTruncTableLineImages.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace mv {

namespace {

// A record slot is reused once its record goes; its generation tells the two apart.
using RecordKey = std::pair<RecBuf, uint32_t>;

struct TLineImages {
  std::map<RecordKey, std::vector<Variant>> lines;
};

// The images of every set that keeps them, by set; an entry whose set is gone has expired.
std::map<const TStaticSet*, std::weak_ptr<TLineImages>>& Registry() {
  static std::map<const TStaticSet*, std::weak_ptr<TLineImages>> registry;
  return registry;
}

std::shared_ptr<TLineImages> ImagesOf(const TStaticSet& data) {
  const auto found = Registry().find(&data);
  return found == Registry().end() ? nullptr : found->second.lock();
}

RecordKey KeyOf(const TStaticSet& data, RecBuf record) { return {record, data.Relation().Generation(record)}; }

// When an inserted line begins its first edit, the fields still show it as it was.
void KeepImageOnEdit(TLineImages& images, TStaticSet& data) {
  if (data.State() != DataSetState::Edit) return;
  const RecBuf record = data.CurrentRecord();
  if (record == kNoBuffer || data.Relation().StatusOf(record) != UpdateStatus::Inserted) return;
  const auto [entry, added] = images.lines.try_emplace(KeyOf(data, record));
  if (!added) return;
  for (int i = 0; i < data.FieldCount(); ++i) entry->second.push_back(data.Fields(i).Value());
}

}  // namespace

void KeepInsertedLineImages(TStaticSet& data) {
  if (ImagesOf(data)) return;
  auto images = std::make_shared<TLineImages>();
  Registry()[&data] = images;
  // The listener holds the images: they live as long as the set keeps its listeners.
  data.AddNotifyListener([images](TStaticSet& set, int kind) {
    if (kind == SetNotify::EnterCurrent) KeepImageOnEdit(*images, set);
  });
  std::erase_if(Registry(), [](const auto& entry) { return entry.second.expired(); });
}

std::optional<Variant> InsertedLineValue(TStaticSet& data, const std::string& field) {
  const TField* wanted = &data.FieldByName(field);
  int index = 0;
  while (&data.Fields(index) != wanted) ++index;
  const std::shared_ptr<TLineImages> images = ImagesOf(data);
  const RecBuf record = data.CurrentRecord();
  if (!images || record == kNoBuffer || data.Relation().StatusOf(record) != UpdateStatus::Inserted) return std::nullopt;
  const auto found = images->lines.find(KeyOf(data, record));
  if (found == images->lines.end() || index >= static_cast<int>(found->second.size())) return std::nullopt;
  return found->second[static_cast<size_t>(index)];
}

}  // namespace mv
