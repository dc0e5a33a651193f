#pragma once
// Signing in the demo workplace: on first run the demo makes, beside its database file, a
// signature database (db/signschema.sql) and a certificate authority with a certificate of the
// workplace's user; every run points the project's settings at them (the signature database as
// connection setting 28, the certificate, key and trusted authority as the user's crypto
// parameters) and registers the signature servers' library in the project's class registry.
// A database on a server has nothing beside it: signing stays off there.
// Threads: the host thread. Errors: EBaseException / EDatabaseError when a file or the signature
// database cannot be made.

#include <string>

#include "platform/host/uHostProject.h"

namespace mv {

// The folder beside `database` that holds the signature database and the certificates.
std::string DemoSignaturesFolder(const std::string& database);

// Makes what is missing and sets the project up for signing; false (nothing made) for a server
// database.
bool SetUpDemoSignatures(const std::string& database, THostProject& project);

}  // namespace mv
