// Who may edit a task's layer data and its locks, and who may delete a task.

#include <gmock/gmock.h>

#include "metaeditors/tasks/uLayerTaskRules.h"

using namespace mv;
using namespace mv::tasks;

TEST(LayerTaskRules, TheLayerDataIsEditedUnderRight7ByTheTasksPeopleAsTheStateLets) {
  struct Case {
    const char* name;
    TTaskLayerAccess access;
    bool editable;
    bool locks;
  };
  // Each access starts with layerRight set, so a row states only what it adds. The owner row with
  // stateForExecuter shows that a role counts only together with its own state flag, while
  // stateLayerData opens the data without any role.
  auto with = [](auto change) {
    TTaskLayerAccess access;
    access.layerRight = true;
    change(access);
    return access;
  };
  const std::vector<Case> cases = {
      {"owner, owner's state", with([](auto& a) { a.isOwner = a.stateForOwner = true; }), true, false},
      {"owner, executer's state only", with([](auto& a) { a.isOwner = a.stateForExecuter = true; }), false, false},
      {"executer, executer's state, locks", with([](auto& a) { a.isExecuter = a.stateForExecuter = a.stateLock = true; }),
       true, true},
      {"anyone, state lets everybody", with([](auto& a) { a.stateLayerData = true; }), true, false},
      {"stranger, nothing", with([](auto&) {}), false, false},
      {"administrator", with([](auto& a) { a.adminMode = true; }), true, true},
      {"owner without right 7", with([](auto& a) {
         // The same flags as the first row, which is editable, so the refusal comes from the
         // missing right alone.
         a.isOwner = a.stateForOwner = true;
         a.layerRight = false;
       }),
       false, false},
      {"administrator without right 7", with([](auto& a) {
         // adminMode otherwise gives both answers without a role or state; without layerRight it
         // gives neither.
         a.adminMode = true;
         a.layerRight = false;
       }),
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TLayerEditRights rights = TaskLayerEditRights(c.access);
    EXPECT_EQ(rights.editable, c.editable);
    EXPECT_EQ(rights.locksEditable, c.locks);
  }
}

TEST(LayerTaskRules, OnlyTheOwnerWithRight6DeletesATaskAndNeverAnAcceptedOne) {
  // Null stands for an event that has not happened. The third argument is the acceptance and the
  // fourth the rejection.
  const Variant none = Variant::Null();
  const Variant date = Variant("2024-01-01");
  EXPECT_TRUE(CanDeleteTask(true, true, none, none));
  EXPECT_FALSE(CanDeleteTask(false, true, none, none));
  EXPECT_FALSE(CanDeleteTask(true, false, none, none));
  EXPECT_FALSE(CanDeleteTask(true, true, date, none)) << "accepted";
  // Acceptance blocks deletion only while no rejection is set, so the same accepted task becomes
  // deletable once the fourth argument is filled.
  EXPECT_TRUE(CanDeleteTask(true, true, date, date)) << "accepted, then rejected";
}
