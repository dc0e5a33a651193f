# The host project and its services: settings registry, users, generators, dialogs, modal forms,
# classifier handbooks, command line and initialisation file, and the heap's tuning.
mv_library(mv_hostproject
  SOURCES uHostSql.cpp uHostSchema.cpp uSettingsRegistry.cpp uHostUsers.cpp uHostGenerators.cpp uHostIniFile.cpp
          uCommandLine.cpp uHeapTuning.cpp uDialogService.cpp uRegistryXmlExchange.cpp uHostRecordLocks.cpp uHostProject.cpp
          uModalForms.cpp uHostHandBooks.cpp uHostParamsCollection.cpp
  DEPS mv_host mv_fbclient mv_docconditions)
# Scripts of the build tree and its tests include the modules straight from the sources.
target_compile_definitions(mv_hostproject PRIVATE MV_HOST_MODULES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/modules")
mv_test(test_hostproject
  SOURCES tests/test_host_registry.cpp tests/test_host_project.cpp tests/test_host_ini_and_command_line.cpp
          tests/test_heap_tuning.cpp
          tests/test_dialog_service.cpp tests/test_host_project_scripts.cpp tests/test_host_record_locks.cpp
          tests/test_modal_forms.cpp tests/test_host_handbooks.cpp tests/test_host_params_collection.cpp
  DEPS mv_hostproject mv_testdb)
# The workplace the record-lock tests kill while it holds locks.
add_executable(record_lock_holder tests/record_lock_holder.cpp)
target_link_libraries(record_lock_holder PRIVATE mv_hostproject)
add_dependencies(test_hostproject record_lock_holder)
target_compile_definitions(test_hostproject PRIVATE MV_RECORD_LOCK_HOLDER="$<TARGET_FILE:record_lock_holder>")
