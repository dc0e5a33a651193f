// A workplace that dies holding record locks, for the record-lock tests: it opens a project on
// the database as a workplace does, locks the records in a batch, writes "locked" on its output
// and keeps them until it is killed. It also ends when its input closes or after a minute, so a
// test that dies never leaves it behind.
//
//   record_lock_holder <database> <user> <table> <ids>     the password in MV_LOCK_HOLDER_PASSWORD

#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "platform/com/uHResult.h"
#include "platform/host/uHostProject.h"

int main(int argc, char** argv) {
  using namespace mv;
  if (argc != 5) {
    std::cerr << "record_lock_holder <database> <user> <table> <ids>\n";
    return 2;
  }
  alarm(60);
  try {
    const char* password = std::getenv("MV_LOCK_HOLDER_PASSWORD");
    THostProjectOptions options;
    options.connection = {argv[1], argv[2], password ? password : ""};
    options.login = "holder";
    auto project = MakeCom<THostProject>(std::move(options));
    FbTransaction batch(project->Connection());
    batch.Begin();
    CheckHResult(project->DBToolsFor(&batch)->LockRecords(argv[3], argv[4], "ID", "UpdateDate"));
    std::cout << "locked" << std::endl;
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
  } catch (const std::exception& e) {
    std::cout << e.what() << std::endl;
    return 1;
  }
}
