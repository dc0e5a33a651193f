/*
 * Fetches the Firebird client's master and utility interfaces on first use and keeps the pointers
 * for later calls.
 */
#include "platform/zelmar5/db/uFbClient.h"

namespace mv {

Firebird::IMaster* FbMaster() {
  static Firebird::IMaster* const master = Firebird::fb_get_master_interface();
  return master;
}

Firebird::IUtil* FbUtil() {
  static Firebird::IUtil* const util = FbMaster()->getUtilInterface();
  return util;
}

}  // namespace mv
