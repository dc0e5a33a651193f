#pragma once
// The remembered answers of the questions asked when saved layer descriptions move stored data.
// An answer "Yes to all" or "No to all" sets a bit, and a set bit answers the same question
// from then on without asking:
//
//   0x01 / 0x02   move the layer's data: yes / no to all
//   0x04 / 0x08   pick substitute columns in the new table
//   0x10 / 0x20   delete the old data after a table change
//   0x40 / 0x80   clear the columns no longer used after a field change
//   0x100 / 0x200 move a field added by a block descriptor to a free column
//
// The word is kept in the system property "Платформа.Синхронизация.ПодтвержденияПриПереносе"
// (the metadata layer "Платформа.Свойства"), shared by every user, except "Yes to all" to
// deleting the old data (0x10): that answer deletes rows, so it is remembered for the user who
// gave it only (his setting "Платформа.Синхронизация.УдалятьСтарыеДанныеПриПереносе") and is
// never read from the shared word. Resetting the property to "0" (and the setting to false)
// brings the questions back.
//
// Threads: the user-interface thread.

#include <cstdint>

#include "engine/manager/uLayersManagerItf.h"

namespace mv {

inline constexpr const char* kMigrationConfirmationsProperty = "Платформа.Синхронизация.ПодтвержденияПриПереносе";
inline constexpr const char* kDeleteOldDataSetting = "Платформа.Синхронизация.УдалятьСтарыеДанныеПриПереносе";

namespace MigrationAnswer {
inline constexpr uint16_t MoveYes = 0x01, MoveNo = 0x02;
inline constexpr uint16_t SubstituteYes = 0x04, SubstituteNo = 0x08;
inline constexpr uint16_t DeleteOldYes = 0x10, DeleteOldNo = 0x20;
inline constexpr uint16_t ClearUnusedYes = 0x40, ClearUnusedNo = 0x80;
inline constexpr uint16_t DescriptorFieldYes = 0x100, DescriptorFieldNo = 0x200;
}  // namespace MigrationAnswer

// The answers in force for the current user: the shared word and his own bit.
uint16_t LoadMigrationAnswers();
// Stores the answers: the shared word in the system property (and its row of
// "Платформа.Свойства", committed, when the manager has that layer), the user's own bit in his
// setting. Errors of the commit propagate.
void SaveMigrationAnswers(ILayersManager& manager, uint16_t answers);

}  // namespace mv
