#pragma once
// The bases cursor of the amendments balancing table: the levels of aggregation ("bases") of one
// basis type, read from the cursor layer "РеестрПоправок.ТаблицаБалансировкиПоправок.КурсорПоБазисам"
// (one record per basis: "Уровень", "СлойАлиас", "МаппингКлючей", "МаппингСумм", "СкрытыеКлючи"),
// one created (not opened) layer per record in ascending "Уровень", and the current one.
//
// Operations (IBasisesCursor):
//   Previous      the basis before the current one, moving there; empty and no move on the first
//                 basis or without bases
//   Current       the current basis; empty without bases
//   Next(move)    the basis after the current one (moving there with `move`); empty and no move
//                 on the last basis or without bases
//   HasNext       a basis follows the current one
//   HasPrevious   a basis precedes the current one (false without bases)
// Named properties: "ТекущийБазис" (also "CurrentBasis"), "СледующийБазис" and "ПредыдущийБазис"
// (reading them moves the cursor), "ЕстьСледующий", "ЕстьПредыдущий", and "МаппингКлючей",
// "МаппингСумм", "СкрытыеКлючи": the field of the cursor record of the current basis's alias
// (exact comparison), "" when there is none. Listing the properties reports the next and the
// previous basis without moving.
//
// The factory registered as "КурсорПоБазисам" makes a cursor for the parameter "ТипБазиса"
// (required): the cursor layer comes from the object factory, opened with "$Layer.ТипБазиса".
//
// Threads: the host thread. Errors: CheckRequiredParams's; "Не удалось получить слой
// РеестрПоправок.ТаблицаБалансировкиПоправок.КурсорПоБазисам" (EBaseException, method
// "CreateObjectGetItf"); a basis alias the layers manager cannot resolve fails there.

#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "platform/orvanta/uEventedObject.h"

namespace mv {

inline constexpr const char* kBasisesCursorFactoryName = "КурсорПоБазисам";
inline constexpr const char* kBasisesCursorLayerAlias = "РеестрПоправок.ТаблицаБалансировкиПоправок.КурсорПоБазисам";

struct IBasisesCursor : virtual IObject {
  MV_INTERFACE("{DEC89A57-D6B9-4E51-BCEF-17B06EEADAD2}", IObject);
  virtual ComPtr<ILayer> Previous() = 0;
  virtual ComPtr<ILayer> Current() = 0;
  virtual ComPtr<ILayer> Next(bool move) = 0;
  virtual bool HasNext() = 0;
  virtual bool HasPrevious() = 0;
};

class TBasisesCursorMan : public ComImplements<TEventedObject, IBasisesCursor> {
 public:
  // `cursorLayer` is open on the records of one basis type, indexed on "Уровень".
  explicit TBasisesCursorMan(ComPtr<ILayer> cursorLayer);

  ComPtr<ILayer> Previous() override;
  ComPtr<ILayer> Current() override;
  ComPtr<ILayer> Next(bool move) override;
  bool HasNext() override;
  bool HasPrevious() override;

  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  ComPtr<IList> EnumProps() override;
  void Finalize() override;

 private:
  // The cursor record's field of the current basis, "" without one.
  std::string MappingOfCurrent(const std::string& field);
  bool IsLast() const { return static_cast<int>(bases_.size()) == index_ + 1; }

  ComPtr<ILayer> cursorLayer_;
  std::vector<ComPtr<ILayer>> bases_;
  int index_ = -1;
};

class TBasisesCursorFactory : public ComImplements<TBaseObject, IObjectFactory> {
 public:
  // ECreateObjectNotSupported: a cursor needs its basis type.
  ComPtr<IUnknown> CreateObject(const std::string& name) override;
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
  bool SupportsClass(const std::string&) override { return true; }
};

}  // namespace mv
