#pragma once
// Rebuilding the data of a handbook layer shown in its history mode from the change rows of
// requests. The rebuilt rows never reach the database: they stay in the layer's data as its
// stored state, each with its history status in "СтатусИД":
//   0 unchanged, 1 deleted by a request, 2 modified, 3 added, 6 modified but not in the handbook.
//
// Two builders lay change rows over the records:
//   pending      requests not yet accepted, oldest change first: new values laid over;
//   rolled back  accepted requests, newest first: old values put back, so the data show the
//                handbook as it was before those changes; in marking mode the records the
//                changes touched are only marked.
//
// Before its first build the layer's context keeps a copy of the stored records
// ("ЗагрузкаИзменений.КопияИсходныхДанных"), which later builds and the history grid compare with.
// While a build runs none of the layer's own dataset handlers fires, its insert and delete events
// are off and its context holds "ЗагрузкаИзменений.ЗаблокироватьОбновлениеЗаголовка"; all of it
// comes back however the build ends, and the layer's filter is off after every change row.
//
// Threads: the host thread. Errors: what the layers and datasets raise; the header-context
// restore raises "Ошибка при восстановлении контекста в слое ..." when a header key holds fewer
// values than its fields.

#include <string>

#include "engine/layer/uLayerItf.h"

namespace mv::requests {

enum class HistoryBuilder { Pending, RolledBack };

// The history status field of the layer's data, added (integer) when missing.
inline constexpr const char* kHistoryStatus = "СтатусИД";
void EnsureHistoryStatusField(ILayer& history);

// A new, unopened layer of change rows.
ComPtr<ILayer> NewChangeRowsLayer(ILayer& history);

// Opens the change rows of the layer's alias accepted on or after the day (a whole day number).
void OpenChangesAcceptedSince(ILayer& history, ILayer& changes, int32_t day);

// Opens the change rows of the layer's alias and keeps those of the listed requests: accepted
// ones (and, with `positiveState`, those whose "Состояние" is above 0) or pending ones.
enum class RequestKind { Accepted, Pending };
void OpenChangesOfRequests(ILayer& history, ILayer& changes, const std::string& requestList, RequestKind kind,
                           bool positiveState);

// Lays the opened change rows over the layer's data.
void BuildHistory(ILayer& history, ILayer& changes, HistoryBuilder builder, bool markingMode);

// Rebuilds the whole view of a history layer from its history parameters (preprocessing, the
// dated view, pending requests, marks, the changed-records-only view).
void OpenHistoryData(ILayer& history);

}  // namespace mv::requests
