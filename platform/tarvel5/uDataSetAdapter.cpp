#include "platform/tarvel5/uDataSetAdapter.h"

#include "platform/belmaro/uDispatchTable.h"

namespace mv {

namespace {

class TDataSetAdapter : public TDispatchable<TDataSetAdapter> {
 public:
  explicit TDataSetAdapter(TStaticSet& dataset) : dataset_(dataset) {}
  explicit TDataSetAdapter(std::unique_ptr<TStaticSet> owned) : owned_(std::move(owned)), dataset_(*owned_) {}

  static const TDispatchTable<TDataSetAdapter>& DispatchMembers() {
    static const auto table =
        TDispatchTable<TDataSetAdapter>()
            .Method("First", 0, 0, [](TDataSetAdapter& a, std::span<Variant>) { return a.Do(&TStaticSet::First); })
            .Method("Next", 0, 0, [](TDataSetAdapter& a, std::span<Variant>) { return a.Do(&TStaticSet::Next); })
            .Method("Append", 0, 0, [](TDataSetAdapter& a, std::span<Variant>) { return a.Do(&TStaticSet::Append); })
            .Method("Edit", 0, 0, [](TDataSetAdapter& a, std::span<Variant>) { return a.Do(&TStaticSet::Edit); })
            .Method("Post", 0, 0, [](TDataSetAdapter& a, std::span<Variant>) { return a.Do(&TStaticSet::Post); })
            .Method("Cancel", 0, 0, [](TDataSetAdapter& a, std::span<Variant>) { return a.Do(&TStaticSet::Cancel); })
            .Method("Delete", 0, 0, [](TDataSetAdapter& a, std::span<Variant>) { return a.Do(&TStaticSet::Delete); })
            .Property("Eof", 0, [](TDataSetAdapter& a, std::span<Variant>) { return Variant(a.dataset_.Eof()); })
            .Property("RecordCount", 0,
                      [](TDataSetAdapter& a, std::span<Variant>) { return Variant(int32_t{a.dataset_.RecordCount()}); })
            .Method("Locate", 2, 2,
                    [](TDataSetAdapter& a, std::span<Variant> args) {
                      return Variant(a.dataset_.Locate(args[0].AsString(), args[1]));
                    })
            .Method("FieldExists", 1, 1,
                    [](TDataSetAdapter& a, std::span<Variant> args) {
                      return Variant(a.dataset_.FindField(args[0].AsString()) != nullptr);
                    })
            .Property(
                "FieldValue", 1,
                [](TDataSetAdapter& a, std::span<Variant> args) {
                  return a.dataset_.FieldByName(args[0].AsString()).Value();
                },
                [](TDataSetAdapter& a, std::span<Variant> index, const Variant& value) {
                  a.dataset_.FieldByName(index[0].AsString()).SetValue(value);
                });
    return table;
  }

 private:
  Variant Do(void (TStaticSet::*action)()) {
    (dataset_.*action)();
    return {};
  }

  std::unique_ptr<TStaticSet> owned_;  // declared first: the reference below may point into it
  TStaticSet& dataset_;
};

}  // namespace

ComPtr<IDispatch> GetDataSetAdapter(IUnknown*, TStaticSet& dataset) { return MakeCom<TDataSetAdapter>(dataset); }

ComPtr<IDispatch> GetDataSetAdapter(IUnknown*, std::unique_ptr<TStaticSet> dataset) {
  if (!dataset) throw EComError(E_POINTER, HResultText(E_POINTER));
  return MakeCom<TDataSetAdapter>(std::move(dataset));
}

}  // namespace mv
