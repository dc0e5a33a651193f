#pragma once
// Values that do not fit one ordinary column of a layer's table, saved next to the record's
// main statement ("Основной", uLayerUpdateQueryBuilders.h):
//
// - Blob fields (types 16 and 17, role below 3, saved into the database) live in the shared
//   table LayerBlobs, one row per record ID and value index. The stored blob fields of a layer are
//   numbered in description order from 0; a field whose DBName is "BLOB" and digits takes that
//   number as its index (the numbering goes on from it) and has no column of its own; any other
//   blob field keeps the index in its column, written by the main statement.
// - Long-string fields (a DBName listing several columns) are cut into pieces of a fixed number
//   of characters, piece i into the i-th column; reading concatenates the columns again.
//
// The controllers run on the layer's query-forming events after the main builder: they need
// "Слой" (ILayer) and "Запросы" (IParamValues holding "Основной"); a missing one raises
// EIllegalArgumentException and nothing is added. All statements bind their values.

#include <cstdint>
#include <string>

#include "engine/dataaccess/uQueryParams.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr int32_t kBlobQueriesOrder = 500;
// Formula columns of the fields table are shorter.
inline constexpr int32_t kFormulaPieceLength = 512;

// On insert: "ВставкаБлобов<index>" per blob field (runs when the value is not null; raises
// unless it inserts one row). On modify: "ОбновлениеБлобов<index>" (value not null; an update
// that finds no row inserts it instead) and "УдалениеБлобов<index>" (value null). On delete:
// "УдалениеБлобов" removing every value of the record. Order 500: after the main statement.
class TCreateBlobQueries : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Whether a blob statement runs for the record in "Данные": modes 1 (update) and 2 (insert)
// when the field's value is not null, 3 (delete) when it is null. Answers in "МожноВыполнять".
class TProcessBlobQueryCondition : public ComImplements<TBaseObject, IController> {
 public:
  enum Mode : int32_t { ForUpdate = 1, ForInsert = 2, ForDelete = 3 };
  TProcessBlobQueryCondition(TStaticSet& data, const std::string& fieldName, Mode mode);
  void Execute(IParamValues* params) override;

 private:
  TSector sector_;
  Mode mode_;
};

// One piece of a long text: characters [number * length, (number + 1) * length) of the field's
// value, never cut inside a character; an empty text for a piece past the end, null for a null
// value. Bound under the name "ls_" + field name + piece number.
class TLongStringSectorQueryParam : public ComImplements<TSectorQueryParam> {
 public:
  TLongStringSectorQueryParam(TStaticSet& dataSet, int32_t pieceLength, int32_t pieceNumber,
                              const std::string& fieldName);
  Variant GetParamData(RecBuf record) override;
  std::string AsString(RecBuf record) override;

 private:
  int32_t pieceLength_;
  int32_t pieceNumber_;
};

// Puts the columns of the long-string fields (saved, role below 3, FieldFlags without 2) into the
// insert or modify "Основной": a DBName naming one column (also a quoted name holding a comma)
// gets the plain value, several columns one piece each.
class TModifyQueryForLongStrings : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// "Платформа.Слои.ВключитьПоддержкуДлинныхПолей": connects TModifyQueryForLongStrings to the
// insert and modify events of "Слой" unless the layer has a multi-column field (then the save
// wiring connected it already).
class TConnectLongFieldsAspect : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The save wiring of a layer's long-string and blob fields: one TModifyQueryForLongStrings on the
// insert and modify events when a field's DBName lists several columns, then one
// TCreateBlobQueries on the insert, modify and delete events when a field is a blob.
void ConnectLongStringAndBlobQueries(ILayer& layer);

// The piece length of a long-string column of `tableName`.
int32_t LongStringPieceLength(const std::string& tableName, const std::string& column);

}  // namespace mv
