#pragma once
// The cell painter of a layer: display properties of single cells (background colour, text
// colour, font face, font style) kept in memory per layer, written by controllers and scripts and
// read by the grid painting of the layer's customizer. Never written to the database.
//
// A cell is a record ("ID" of the layer's record) and a field (by name). Colours are Windows
// colour values (blue, green, red from high byte to low: 255 is red). Text options are the bits
// 1 "fsBold", 2 "fsItalic", 4 "fsUnderline", 8 "fsStrikeOut", written as a comma list of names.
// Record ID lpAllRecords (-16711681) writes every record of the layer; any other value is a plain
// record ID, and 0 with a field name stands for the layer's current record.
//
// The layer makes its painter through the object factory ("TLayerPainter", as
// ILayerPainterInternal) on first demand. Threads: the layer's thread.

#include <cstdint>
#include <string>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/com/uDispatch.h"
#include "platform/com/uVariant.h"

namespace mv {

struct ILayer;

namespace LayerPainterOpts {
inline constexpr int32_t CurrentRecord = 0;
inline constexpr int32_t AllRecords = static_cast<int32_t>(0xFF00FFFFu);
inline constexpr int32_t GridTitle = static_cast<int32_t>(0xFF00FFFEu);
}  // namespace LayerPainterOpts

// Properties of one cell as a value object. A property put marks it assigned and not null (an
// empty font face or option text stays null). Masks: bit 1 BgColor, 2 TextColor, 4 TextFont,
// 8 TextOptions.
struct ILayerPaintProps : virtual IUnknown {
  MV_INTERFACE("{021C23DF-3794-444B-97BF-71667EE6720A}", IUnknown);
  virtual int32_t Get_BgColor() = 0;
  virtual void Set_BgColor(int32_t value) = 0;
  virtual int32_t Get_TextColor() = 0;
  virtual void Set_TextColor(int32_t value) = 0;
  virtual std::string Get_TextFont() = 0;
  virtual void Set_TextFont(const std::string& value) = 0;
  virtual std::string Get_TextOptions() = 0;
  virtual void Set_TextOptions(const std::string& value) = 0;
  // Flags not 0: those properties become null (and assigned), their values reset. Flags 0: every
  // property is unassigned and not null, and the attributes are dropped.
  virtual void Clear(uint32_t flags) = 0;
  // An attribute set on this object, else the paint-table column of that name in the painter's
  // current row (a column the table lacks raises).
  virtual Variant Get_Attribute(const std::string& name) = 0;
  virtual void Set_Attribute(const std::string& name, const Variant& value) = 0;
  // The option bits Fetch read (0 otherwise), and the null mask.
  virtual uint32_t OptionBits() = 0;
  virtual uint32_t NullMask() = 0;
};

struct ILayerPainter : virtual IUnknown {
  MV_INTERFACE("{0732D962-47EA-46E6-93CC-6A2C0EA743E2}", IUnknown);
  // The painter's one buffer object (the same on every call), and a new one.
  virtual ComPtr<ILayerPaintProps> PropsBuf() = 0;
  virtual ComPtr<ILayerPaintProps> PropsNew() = 0;
  // Seek(recordId, fields) then Fetch(props): `fields` is one field name, taken whole.
  virtual void Read(int32_t recordId, const std::string& fields, ILayerPaintProps* props) = 0;
  // Seek and Store for every field of the comma list ("*": every field of the layer), or for
  // every record of the layer with lpAllRecords (nothing when its data is closed).
  virtual void Write(int32_t recordId, const std::string& fields, ILayerPaintProps* props) = 0;
  // Makes the cell's row current, creating it when missing; answers whether it existed. Record 0
  // with a field name: the layer's current record ("TLayerPainter::Seek. Нет записей в слое" for
  // a layer without records). A record without a field: every field of the record gets its row.
  // Neither: every record's rows are made and the answer is false.
  virtual bool Seek(int32_t recordId, const std::string& fieldName) = 0;
  // The paint table and the field list as dataset adapters.
  virtual ComPtr<IDispatch> Data() = 0;
  virtual ComPtr<IDispatch> Fields() = 0;
  // The ID of a font face (without regard to case), registered on first use from 1 up.
  virtual int32_t Font(const std::string& face) = 0;
  // The current row into the props object (the buffer when none is given), and back; Store raises
  // "Неизвестное свойство текста: <name>" for an unknown option name, keeping what it wrote.
  virtual void Fetch(ILayerPaintProps* to) = 0;
  virtual void Store(ILayerPaintProps* from) = 0;
  // Takes a snapshot of the paint table: later cancels return to it.
  virtual void StartUpdates() = 0;
};

// What the layer and its customizer use.
struct ILayerPainterInternal : virtual IUnknown {
  MV_INTERFACE("{7997AA94-EEA8-4855-B2AF-86ABE6F1DE39}", IUnknown);
  virtual ComPtr<IObject> GetObject() = 0;
  // A new painter attached to no layer with the same controllers on its events; no rows.
  virtual ComPtr<ILayerPainterInternal> CloneWithControllers() = 0;
  // Copies the layer's field list (names to IDs); a later call rebuilds it, the rows stay.
  virtual void AttachLayer(ILayer* layer) = 0;
  // The record's rows as the snapshot holds them (nothing without a snapshot).
  virtual void RestoreRecord(int64_t recordId) = 0;
  // After the layer's save: a snapshot is renewed and the paint changes accepted.
  virtual void ApplyUpdates() = 0;
  // With the layer's cancel: the paint changes dropped, the table back to the snapshot.
  virtual void CancelUpdates() = 0;
  // Makes the cell's row current when it exists (a field never seen gives false, and is not
  // registered). For painting: an index search, no rows added.
  virtual bool LocateCell(int64_t recordId, const std::string& fieldName) = 0;
};

inline constexpr const char* kLayerPainterClass = "TLayerPainter";
inline constexpr const char* kCellPropsEvent = "ОпределениеСвойствЯчеек";

// The engine side of a painter kept as IUnknown (empty for none).
ComPtr<ILayerPainterInternal> PainterOf(const ComPtr<IUnknown>& painter);

// Fires the painter's "ОпределениеСвойствЯчеек" with "Слой", "Свойства" (its ILayerPainter) and
// "Событие" = `when` ("ПослеНастройкиГрида", "ПослеПринятияИзменений"), when the layer has a
// painter; nothing otherwise.
void FireCellPropsEvent(ILayer& layer, const char* when);

}  // namespace mv
