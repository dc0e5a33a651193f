/*
 * Keeps a list of texts, either sorted or in the order of adding, and serves it to scripts by
 * name. The sorted order is kept by Add and Put; the other operations go through them or only
 * remove texts, which cannot disturb it. The adapter shares ownership of the list and holds no
 * copy, so its members work on the current texts.
 */
#include "platform/tarvel5/uStringsAdapter.h"

#include <algorithm>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uDispatchTable.h"
#include "platform/belmaro/uText.h"

namespace mv {

const std::string& TNameList::At(int index) const {
  CheckIndex(index);
  return texts_[static_cast<size_t>(index)];
}

int TNameList::Add(std::string text) {
  if (!sorted_) {
    texts_.push_back(std::move(text));
    return Count() - 1;
  }
  // lower_bound finds the first text not less than the new one, which is both the insertion place
  // and where an equal text would stand. With "alpha" and "Gamma" held, "beta" goes in at 1 and
  // "GAMMA" answers -1. The search needs texts_ to be in CompareText order already.
  auto place = std::lower_bound(texts_.begin(), texts_.end(), text,
                                [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  if (place != texts_.end() && SameText(*place, text)) return -1;
  return static_cast<int>(texts_.insert(place, std::move(text)) - texts_.begin());
}

void TNameList::Delete(int index) {
  CheckIndex(index);
  texts_.erase(texts_.begin() + index);
}

bool TNameList::Remove(std::string_view text) {
  const int index = IndexOf(text);
  if (index < 0) return false;
  Delete(index);
  return true;
}

// Scans from the start, so among duplicates in an unsorted list the first is found, and Remove
// takes out just that one.
int TNameList::IndexOf(std::string_view text) const {
  for (size_t i = 0; i < texts_.size(); ++i)
    if (SameText(texts_[i], text)) return static_cast<int>(i);
  return -1;
}

void TNameList::Put(int index, std::string text) {
  CheckIndex(index);
  if (!sorted_) {
    texts_[static_cast<size_t>(index)] = std::move(text);
    return;
  }
  // Add picks the place anew, so the text may land at another position. If the list already holds
  // it elsewhere, Add ignores it and the list ends one text shorter.
  Delete(index);
  Add(std::move(text));
}

std::string TNameList::CommaText() const {
  std::string text;
  for (const std::string& item : texts_) (text.empty() ? text : text += ",") += item;
  return text;
}

// Going through Add applies the list's own rules: "b, a,,A" gives "a", "b" in a sorted list but
// "b", "a", "A" in an unsorted one.
void TNameList::SetCommaText(std::string_view text) {
  texts_.clear();
  for (const std::string& item : SplitText(text, ','))
    if (!Trim(item).empty()) Add(Trim(item));
}

void TNameList::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    throw EIndexOutOfBoundsException("TNameList", "Индекс " + std::to_string(index) + " вне списка", "CheckIndex");
}

namespace {

class TStringsAdapter : public TDispatchable<TStringsAdapter> {
 public:
  explicit TStringsAdapter(std::shared_ptr<TNameList> list) : list_(std::move(list)) {}

  static const TDispatchTable<TStringsAdapter>& DispatchMembers() {
    using A = TStringsAdapter;
    static const auto table =
        TDispatchTable<A>()
            .Property("Count", 0, [](A& a, std::span<Variant>) { return Variant(int32_t{a.list_->Count()}); })
            .Property(
                "Item", 1, [](A& a, std::span<Variant> args) { return Variant(a.list_->At(args[0].AsInt32())); },
                [](A& a, std::span<Variant> index, const Variant& value) { a.list_->Put(index[0].AsInt32(), value.AsString()); })
            .Method("Add", 1, 1, [](A& a, std::span<Variant> args) { return Variant(int32_t{a.list_->Add(args[0].AsString())}); })
            .Method("Delete", 1, 1,
                    [](A& a, std::span<Variant> args) {
                      a.list_->Delete(args[0].AsInt32());
                      return Variant();
                    })
            .Method("IndexOf", 1, 1,
                    [](A& a, std::span<Variant> args) { return Variant(int32_t{a.list_->IndexOf(args[0].AsString())}); })
            .Method("Clear", 0, 0,
                    [](A& a, std::span<Variant>) {
                      a.list_->Clear();
                      return Variant();
                    })
            .Property(
                "CommaText", 0, [](A& a, std::span<Variant>) { return Variant(a.list_->CommaText()); },
                [](A& a, std::span<Variant>, const Variant& value) { a.list_->SetCommaText(value.AsString()); });
    return table;
  }

 private:
  std::shared_ptr<TNameList> list_;
};

}  // namespace

ComPtr<IDispatch> GetStringsAdapter(std::shared_ptr<TNameList> list) {
  // The table's lambdas use list_ without a check, so a null list has to be refused here.
  if (!list) throw EIllegalArgumentException("TStringsAdapter", "Не задан список", "GetStringsAdapter");
  return MakeCom<TStringsAdapter>(std::move(list));
}

}  // namespace mv
