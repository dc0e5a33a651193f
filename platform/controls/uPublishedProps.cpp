#include "platform/controls/uPublishedProps.h"

#include "platform/belmaro/uText.h"

namespace mv {

const TPublishedProp* TPublishedProps::Find(std::string_view name) const {
  for (const TPublishedProp& row : rows_)
    if (SameText(row.name, name)) return &row;
  return parent_ ? parent_->Find(name) : nullptr;
}

std::vector<const TPublishedProp*> TPublishedProps::All() const {
  std::vector<const TPublishedProp*> all = parent_ ? parent_->All() : std::vector<const TPublishedProp*>{};
  for (const TPublishedProp& row : rows_) all.push_back(&row);
  return all;
}

}  // namespace mv
