/*
 * Exposes a TStaticSet to callers by name, through a table that turns each member name into a call
 * on the set. The calls reach the set through Set(), which uses either a plain pointer, valid as
 * long as the caller or keepAlive_ keeps the set, or a handle resolved anew each time. The factory
 * functions choose between these two ways. DataSetOfAdapter and DataSetOfValue go in the other
 * direction, from an object or value received back to the set behind it.
 */
#include "platform/tarvel5/uDataSetAdapter.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uDispatchTable.h"
#include "platform/zelmar5/uDataSetHolder.h"

namespace mv {

namespace {

// IStaticSet is implemented beside the dispatch interface so that DataSetOfAdapter can recognise
// an adapter by querying for it and then reach the set.
class TDataSetAdapter : public ComImplements<TDispatchable<TDataSetAdapter>, IStaticSet> {
 public:
  TDataSetAdapter(TStaticSet& dataset, ComPtr<IUnknown> keepAlive) : keepAlive_(std::move(keepAlive)), dataset_(&dataset) {}
  // Over the set's handle: every call resolves it, so a set freed meanwhile raises.
  explicit TDataSetAdapter(int32_t handle) : handle_(handle) {}

  TStaticSet& DataSet() override { return Set(); }

  static const TDispatchTable<TDataSetAdapter>& DispatchMembers() {
    // The table is built once, on first use, and shared by all adapters, which is why its lambdas
    // capture nothing and get the adapter as an argument.
    static const auto table =
        TDispatchTable<TDataSetAdapter>()
            .Method("First", 0, 0, [](TDataSetAdapter& a, std::span<Variant>) { return a.Do(&TStaticSet::First); })
            .Method("Next", 0, 0, [](TDataSetAdapter& a, std::span<Variant>) { return a.Do(&TStaticSet::Next); })
            .Method("Append", 0, 0, [](TDataSetAdapter& a, std::span<Variant>) { return a.Do(&TStaticSet::Append); })
            .Method("Edit", 0, 0, [](TDataSetAdapter& a, std::span<Variant>) { return a.Do(&TStaticSet::Edit); })
            .Method("Post", 0, 0, [](TDataSetAdapter& a, std::span<Variant>) { return a.Do(&TStaticSet::Post); })
            .Method("Cancel", 0, 0, [](TDataSetAdapter& a, std::span<Variant>) { return a.Do(&TStaticSet::Cancel); })
            .Method("Delete", 0, 0, [](TDataSetAdapter& a, std::span<Variant>) { return a.Do(&TStaticSet::Delete); })
            .Property("Eof", 0, [](TDataSetAdapter& a, std::span<Variant>) { return Variant(a.Set().Eof()); })
            .Property("RecordCount", 0,
                      [](TDataSetAdapter& a, std::span<Variant>) { return Variant(int32_t{a.Set().RecordCount()}); })
            .Method("Locate", 2, 2,
                    [](TDataSetAdapter& a, std::span<Variant> args) {
                      return Variant(a.Set().Locate(args[0].AsString(), args[1]));
                    })
            .Method("GroupData", 2, 2,
                    [](TDataSetAdapter& a, std::span<Variant> args) {
                      // The source has to be another adapter: an integer handle, which
                      // DataSetOfValue would resolve, ends in the type mismatch here.
                      TStaticSet* source = DataSetOfAdapter(args[0].IfUnknown());
                      if (!source) throw EComError(DISP_E_TYPEMISMATCH, "GroupData: источник не является набором данных");
                      a.Set().GroupData(source, args[1].AsString());
                      return Variant();
                    })
            .Method("FieldExists", 1, 1,
                    [](TDataSetAdapter& a, std::span<Variant> args) {
                      return Variant(a.Set().FindField(args[0].AsString()) != nullptr);
                    })
            .Property(
                "FieldValue", 1,
                [](TDataSetAdapter& a, std::span<Variant> args) {
                  return a.Set().FieldByName(args[0].AsString()).Value();
                },
                [](TDataSetAdapter& a, std::span<Variant> index, const Variant& value) {
                  a.Set().FieldByName(index[0].AsString()).SetValue(value);
                });
    return table;
  }

 private:
  TStaticSet& Set() {
    // Zero marks an adapter made over a pointer, so handle_ alone decides which of the two ways is
    // used.
    if (handle_ == 0) return *dataset_;
    if (TStaticSet* set = ResolveHandleAs<TStaticSet>(handle_)) return *set;
    throw EComError(E_POINTER, "Набор данных уже освобождён", "TDataSetAdapter");
  }
  // Runs an action of the set that takes and returns nothing, and answers an empty Variant for it.
  Variant Do(void (TStaticSet::*action)()) {
    (Set().*action)();
    return {};
  }

  ComPtr<IUnknown> keepAlive_;
  TStaticSet* dataset_ = nullptr;
  int32_t handle_ = 0;
};

}  // namespace

ComPtr<IDispatch> GetDataSetAdapter(IUnknown*, TStaticSet& dataset, ComPtr<IUnknown> keepAlive) {
  return MakeCom<TDataSetAdapter>(dataset, std::move(keepAlive));
}

ComPtr<IDispatch> GetDataSetAdapterByHandle(TStaticSet& dataset) { return MakeCom<TDataSetAdapter>(dataset.ObjectHandle()); }

ComPtr<IDispatch> GetOwningDataSetAdapter(IUnknown* owner, std::unique_ptr<TStaticSet> dataset) {
  if (!dataset) throw EIllegalArgumentException("TDataSetAdapter", "Не задан набор данных", "GetOwningDataSetAdapter");
  // The holder takes over the set and the adapter keeps the holder as its keepAlive, so the raw
  // reference passed along stays valid for as long as the adapter exists.
  auto holder = MakeCom<TDataSetHolder>(std::move(dataset));
  return GetDataSetAdapter(owner, holder->DataSet(), ComPtr<IUnknown>(static_cast<IDataSetHolder*>(holder.Get())));
}

TStaticSet* DataSetOfAdapter(IUnknown* object) {
  ComPtr<IStaticSet> adapter = object ? QueryAs<IStaticSet>(object) : ComPtr<IStaticSet>();
  // The pointer is plain and the reference gained by the query ends with this call, so the caller
  // must keep the object alive while using the set.
  return adapter ? &adapter->DataSet() : nullptr;
}

TStaticSet* DataSetOfValue(const Variant& value) {
  if (value.IsNullOrEmpty()) return nullptr;
  if (value.IsUnknown()) return DataSetOfAdapter(value.IfUnknown());
  if (!value.IsNumeric()) return nullptr;
  return ResolveHandleAs<TStaticSet>(value.AsInt64Or(0));
}

}  // namespace mv
