#pragma once
// The handbook layers of a layer's handbook fields as named properties: what the layer's
// property "Справочник" gives scripts and views ("Слой.Справочник.КБК"), and how the layer finds
// the handbook record behind "Справочник.Поле" itself.
//
// Read (name):
//   - an empty name gives Null;
//   - "@" in front: the handbook layer is given also when the current value is not in it (else
//     Null then);
//   - "*" next: the handbook of the current record. A layer set up without linked fields
//     (LayerOptions::NoLinkedFields) has no handbook handlers to find it, so a proxy layer of the
//     same alias does: made once, opened empty with the layer's context and detached from its
//     own layer's hooks, kept in the layer's context under "$System.HandbookProxyLayer". The
//     current record is copied into a record appended to the proxy (straight into its buffer, so
//     none of the proxy's field handlers runs), looked up, and the appended record is cancelled
//     on every way out; a failure there gives Null.
//   - no handbook for the name raises "Не удалось получить справочник <name> для слоя <alias>".
// Write: nothing. List: one entry per linked-field handler of the layer, of kind pkObject with
// what Read gives, or of kind pkString with "Ошибка при получении справочника!" when Read fails
// (an entry, not an error).

#include "engine/layer/uLayerItf.h"

namespace mv {

class TLayerHandbookAccessor : public ComImplements<ComObjectRoot, IObjectPropsAccessor> {
 public:
  explicit TLayerHandbookAccessor(ComPtr<ILayer> layer) : layer_(std::move(layer)) {}
  Variant GetPropValue(const std::string& name) override;
  void SetPropValue(const std::string&, const Variant&) override {}
  bool GetPropAccessor(const std::string& name, ComPtr<IObjectPropsAccessor>& accessor) override;
  ComPtr<IList> EnumPropsList() override;

 private:
  // The handbook of `name` looked up through the proxy layer; `found` as FindHandbookForRecord.
  ComPtr<ILayer> FindThroughProxy(const std::string& name, bool& found);
  ComPtr<ILayer> ProxyLayer();

  ComPtr<ILayer> layer_;
};

}  // namespace mv
