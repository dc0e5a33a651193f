#pragma once
// TLayerReferenceCorrectController: carries a changed master value of a document header into the
// rows of its details of kind 2 (saved by their own statements). A header layer gets its own
// instance (TLayer::ConnectReferenceCorrector) on "ДоПринятияИзменений",
// "ПослеПринятияИзменений", "ДоОтменыИзмененийЗаписи" and "ДоОтменыИзменений"; Execute reads
// "Слой" (the header) and "$EventName".
//
// - Before a record is posted (not a record inserted and not stored yet), every header field that a detail link
//   follows and whose value changed (Null against Null, or equal texts, is no change) is noted
//   for its details, and those details are opened for the record by its old values.
// - After the post, each noted detail takes the new values: its context variables "$Layer.<field>"
//   follow them, and its rows are edited to the new values — or deleted, when they were filled
//   from a handbook keyed by a changed field, unless the header's context sets
//   "$System.ВсегдаОбновлятьДеталь". Single records of such a detail may no longer be reverted.
//   A failure raises "Ошибка при обновлении детализации <name>(<alias>): " and the cause.
// - Reverting a header record rolls back the record's details; rolling back the header puts the
//   detail context variables back.
//
// An instance keeps state for its header (the map of links, built from the first layer it serves;
// the noted changes; the values to put back): it is never shared between layers.
// Threads: the header's. Errors: the framework's missing-parameter error without "Слой".

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

struct ILayer;

class TLayerReferenceCorrectController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 private:
  // A detail (the header's detail field) and a field of its rows.
  struct DetailLink {
    std::string detail;
    std::string detailField;
  };
  // The new values of the fields of one detail, in the order noted.
  struct DetailChange {
    std::string detail;
    std::vector<std::pair<std::string, Variant>> values;
  };

  void BuildReferenceMap(ILayer& layer);
  void NoteChanges(ILayer& layer);
  void ApplyChanges(ILayer& layer);
  void ApplyToDetail(ILayer& layer, const DetailChange& change);
  void SetContextVariables(ILayer& detail, const DetailChange& change);
  void UpdateRows(ILayer& layer, ILayer& detail, const DetailChange& change);
  void RestoreContextVariables(ILayer& layer);

  bool mapBuilt_ = false;
  // Header field -> the detail fields that follow it.
  std::map<std::string, std::vector<DetailLink>> references_;
  std::vector<DetailChange> pending_;
  // Detail -> detail field -> the value to put back on a rollback.
  std::map<std::string, std::map<std::string, Variant>> undo_;
};

}  // namespace mv
