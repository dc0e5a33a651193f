#pragma once
// TLayerPainter: the cell painter of one layer (engine/layer/uLayerPainterItf.h), without a
// screen of its own: the layer reaches it through ILayerPainterInternal and scripts through
// ILayerPainter; the customizer's grid painting reads it for every cell drawn.
//
// Tables, all in memory:
//   paint table  RecordID, FieldID, BgColor, TextColor, TextFont (a font ID), TextOptions (bits),
//                integers indexed by "RecordID;FieldID" with cached changes (cells are found through
//                a hash index of their keys, uPaintCellIndex.h); a null column is a
//                property not set for that cell;
//   fonts        the faces in the order they were first used; a face's font ID is its place
//                from 1;
//   field list   a copy of the layer's field descriptions ("ID", "FieldName"), indexed by name; a
//                name it lacks is added with an ID from -1000 down that no description uses;
//   snapshot     the paint table as the last StartUpdates (or save) left it.
//
// Events: "ОпределениеСвойствЯчеек" and "ИзменениеЗначенияВПоле" (direct delegates); the
// customizer fires the first after the grid is set up and after accepted changes. The painter
// fires nothing itself. "RegisterLayerPainter" registers the class "TLayerPainter" in the
// object factory.
//
// Scripts see the painter through its automation face (uLayerPainterDisp.h), which its
// ILayerImplementator hands out; the engine object behind that face is the painter's IObject.
// Threads: the layer's thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layer/uLayerImplementatorItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/layer/uLayerPainterItf.h"
#include "platform/orvanta/uEventedObject.h"
#include "platform/zelmar5/uStaticSet.h"
#include "ui/layer/paint/uLayerPaintProps.h"
#include "ui/layer/paint/uNameMemo.h"
#include "ui/layer/paint/uPaintCellIndex.h"
#include "ui/layer/paint/uSetChangeWatch.h"

namespace mv {

inline constexpr const char* kFieldValueChangedPaintEvent = "ИзменениеЗначенияВПоле";

class TLayerPainterDisp;

class TLayerPainter
    : public ComImplements<TEventedObject, ILayerPainter, ILayerPainterInternal, ILayerImplementator> {
 public:
  TLayerPainter();
  static ComPtr<TLayerPainter> CreateForLayer(ILayer* layer);

  // ILayerPainter
  ComPtr<ILayerPaintProps> PropsBuf() override { return buffer_; }
  ComPtr<ILayerPaintProps> PropsNew() override;
  void Read(int32_t recordId, const std::string& fields, ILayerPaintProps* props) override;
  void Write(int32_t recordId, const std::string& fields, ILayerPaintProps* props) override;
  bool Seek(int32_t recordId, const std::string& fieldName) override;
  ComPtr<IDispatch> Data() override;
  ComPtr<IDispatch> Fields() override;
  int32_t Font(const std::string& face) override;
  void Fetch(ILayerPaintProps* to) override;
  void Store(ILayerPaintProps* from) override;
  void StartUpdates() override;

  // ILayerPainterInternal
  ComPtr<IObject> GetObject() override { return ComPtr<IObject>(static_cast<IObject*>(this)); }
  ComPtr<ILayerPainterInternal> CloneWithControllers() override;
  void AttachLayer(ILayer* layer) override;
  void RestoreRecord(int64_t recordId) override;
  void ApplyUpdates() override;
  void CancelUpdates() override;
  bool LocateCell(int64_t recordId, const std::string& fieldName) override;

  // ILayerImplementator: the automation face (one while it lives), then the painter's IObject.
  Variant GetImplementator() override;
  Variant GetNativeLayer() override { return Variant(GetObject()); }
  // Called by the face as it goes.
  void ForgetAutomationFace(const TLayerPainterDisp* face) {
    if (face_ == face) face_ = nullptr;
  }

  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;
  std::string GetClass() override { return "TLayerPainter"; }

  TStaticSet& PaintTable() { return paint_; }

 private:
  // A column of the paint table's current row, as props read an attribute they do not hold.
  Variant RowValue(const std::string& column);
  int64_t FieldIDByName(const std::string& name);
  // The field list's record of the field of that name (its index is "FieldName"), or kNoBuffer.
  RecBuf FieldRecord(std::string_view name);
  // The ID of a listed field, none for a name the list lacks, remembered while the list stays
  // as it is (painting asks it for every cell).
  std::optional<int64_t> ListedFieldID(const std::string& name);
  void GroupFieldsInto(int64_t recordId);
  TLayerPaintProps& PropsOf(ILayerPaintProps* props);
  void StoreInto(TLayerPaintProps& source);
  std::string AllFieldNames();
  TStaticSet& FieldList();
  // Makes `list` the field list; it gets the list's index.
  void AdoptFieldList(std::unique_ptr<TStaticSet> list);

  TStaticSet paint_;
  // The paint table's columns in their order, found once (cells are read per painted cell).
  TField* columns_[6] = {};
  std::unique_ptr<TPaintCellIndex> cells_;
  std::vector<std::string> fonts_;
  std::unique_ptr<TStaticSet> fields_;
  TField* fieldId_ = nullptr;    // the field list's "ID"
  TField* fieldName_ = nullptr;  // and its "FieldName"
  TSetChangeWatch fieldsWatch_;
  TNameMemo listedIds_;
  std::unique_ptr<TStaticSet> snapshot_;
  ILayer* layer_ = nullptr;  // not counted: the layer owns its painter
  ComPtr<TLayerPaintProps> buffer_;
  int64_t nextNegativeId_ = -1000;
  TLayerPainterDisp* face_ = nullptr;  // not counted: the face holds the painter
};

void RegisterLayerPainter();

}  // namespace mv
