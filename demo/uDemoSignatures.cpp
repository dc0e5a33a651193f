/*
 * Gives a file database its own signing set: a folder beside it, the files in that folder and the
 * project settings that point to them. The order matters, since the files need the folder and the
 * settings name the files. Files are made only when missing, while the settings and the library
 * registration are written on each successful call.
 */
#include "demo/uDemoSignatures.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host/uServerLoader.h"
#include "platform/zelmar5/db/uFbConnection.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "workflow/signatures/uCertificateIssuer.h"
#include "workflow/signatures/uCryptoParams.h"

namespace mv {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSignatureServersLibrary = "libMarvesta.so";
constexpr const char* kSignatureDatabaseSetting = "Платформа\\НастройкиПодключения\\28";

// An existing file is taken as it is, so a later change of signschema.sql does not reach it.
void EnsureSignatureDatabase(const fs::path& file) {
  if (fs::exists(file)) return;
  ConnectionSettings settings;
  settings.database = file.string();
  FbConnection connection = FbConnection::CreateDatabase(settings);
  std::ifstream script(fs::path(MV_DB_SCHEMA_DIR) / "signschema.sql");
  std::stringstream text;
  text << script.rdbuf();
  RunSqlScript(connection, text.str());
}

// The authority and the user's certificate, made once: a user whose files are there keeps them.
void EnsureCertificates(const fs::path& folder, const std::string& login) {
  // One missing file causes all three to be made again. The authority's private key is never
  // written, so a new user certificate cannot be issued under an existing ca.crt.
  if (fs::exists(folder / "user.key") && fs::exists(folder / "user.crt") && fs::exists(folder / "ca.crt")) return;
  const TIssuedCertificate authority = IssueCertificate("Демо: удостоверяющий центр", nullptr, -1, 3650, true);
  const TIssuedCertificate user = IssueCertificate(login.empty() ? "Пользователь демо" : login, &authority, -1, 3650, false);
  WriteCertificatePem(folder / "ca.crt", authority);
  WriteCertificatePem(folder / "user.crt", user);
  WritePrivateKeyPem(folder / "user.key", user);
}

}  // namespace

std::string DemoSignaturesFolder(const std::string& database) {
  const fs::path file(database);
  // Only the last extension is dropped: "/data/demo.fdb" gives "/data/demo-signatures".
  return (file.parent_path() / (file.stem().string() + "-signatures")).string();
}

bool SetUpDemoSignatures(const std::string& database, THostProject& project) {
  if (IsServerDatabase(database)) return false;
  // Made absolute because the paths are stored in the settings and must not depend on the working
  // directory.
  const fs::path folder = fs::absolute(DemoSignaturesFolder(database));
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);  // the user's key lives here
  EnsureSignatureDatabase(folder / "signatures.fdb");
  EnsureCertificates(folder, project.GetCurrentLogin());
  ComPtr<IRegistryNode> root = project.Root();
  root->CreateNode(kSignatureDatabaseSetting)->SetValue(Variant((folder / "signatures.fdb").string()));
  root->CreateNode(kCryptoParamsNode)->SetValue(Variant(CryptoParamsOf(folder / "user.crt", folder / "user.key", folder / "ca.crt")));
  RegisterServerLibrary(kSignatureServersLibrary);
  return true;
}

}  // namespace mv
