#pragma once
// Re-read of system fields after a record was inserted or modified ("Обновление атрибутов записи
// после изменения"): the columns the database fills itself (who created or changed the row,
// when, its row version) are read back for the saved row and written into the record in memory,
// so that it holds what is stored. The query runs last among the record's queries (order 0).

#include <string>

#include "engine/dataaccess/uUpdateQueryItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// Puts "ОбновлениеПослеИзменений" into the event's "Запросы" for the layer of "Слой": the
// listed columns (comma-separated) that the layer's dataset has. Raises EIllegalArgumentException
// when "Слой" or "Запросы" is missing.
class TCreateUpdateAfterModifyQuery : public ComImplements<TBaseObject, IController> {
 public:
  explicit TCreateUpdateAfterModifyQuery(std::string columns) : columns_(std::move(columns)) {}
  void Execute(IParamValues* params) override;

 private:
  std::string columns_;
};

// Reads the columns of the query's bag ("FieldMap": column name to the dataset column's index;
// "IDStore": the index of the "ID" column) for the row whose ID the record holds, and writes
// them into the record. Always succeeds; finding no row or several copies nothing. Database
// errors pass through. The dataset must outlive the processor (the layer keeps both).
class TUpdateAfterModifyProcessor : public ComImplements<TBaseObject, IUpdateQueryProcessor> {
 public:
  // Raises EIllegalArgumentException "QM = nil" without a query manager.
  TUpdateAfterModifyProcessor(ComPtr<IQueryManager> queryManager, TStaticSet& data);
  bool ProcessQuery(IUpdateQuery* query, RecBuf data, RecBuf oldData) override;

 private:
  ComPtr<IQueryManager> queryManager_;
  TStaticSet& data_;
};

}  // namespace mv
