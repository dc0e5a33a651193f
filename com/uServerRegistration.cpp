/*
 * Writes and removes the registry entries of the server's classes and its type library.
 * ClassEntryOf turns one server class into an entry, and RegisterServerClasses writes these one by
 * one before the type library's own entry. Both directions walk ServerClasses(), so the two stay
 * in step as long as that list does.
 */
#include "com/uServerRegistration.h"

#include "com/uClassFactories.h"
#include "com/automation/uLayersTypeLibrary.h"
#include "platform/host/uClassRegistry.h"

namespace mv {

namespace {
// The form's toolbox bitmap and its status bits: a simple frame that acts like a label.
constexpr int32_t kFormToolboxBitmap = 1;
constexpr int32_t kFormMiscStatus = 0x12000;

TClassEntry ClassEntryOf(const TServerClass& serverClass, const std::string& serverPath) {
  TClassEntry entry;
  entry.clsid = serverClass.clsid;
  entry.name = serverClass.name;
  entry.progId = std::string(layers_tlb::Name) + "." + std::string(serverClass.name);
  // A class that the type library does not list keeps the entry's default description.
  if (const layers_tlb::TCoClass* coClass = layers_tlb::FindCoClass(serverClass.clsid))
    entry.description = coClass->helpString;
  entry.threadingModel = ThreadingModelName(serverClass.threading);
  entry.serverPath = serverPath;
  // Only forms are marked as controls and linked to the type library; other kinds leave these
  // fields at their defaults.
  if (serverClass.kind == TFactoryKind::ActiveXForm) {
    entry.control = true;
    entry.toolboxBitmap = kFormToolboxBitmap;
    entry.miscStatus = kFormMiscStatus;
    entry.typeLibrary = layers_tlb::LIBID;
  }
  return entry;
}
}  // namespace

void RegisterServerClasses(IRegistryNode& root, const std::string& serverPath) {
  for (const TServerClass& serverClass : ServerClasses()) WriteClassEntry(root, ClassEntryOf(serverClass, serverPath));
  WriteTypeLibraryEntry(root, {layers_tlb::LIBID, std::string(layers_tlb::Name), std::string(layers_tlb::Version),
                               std::string(layers_tlb::HelpString), serverPath});
}

void UnregisterServerClasses(IRegistryNode& root) {
  // Removal needs just the class ID, but a class that has left the list since registration would
  // keep its entry.
  for (const TServerClass& serverClass : ServerClasses()) RemoveClassEntry(root, serverClass.clsid);
  RemoveTypeLibraryEntry(root, layers_tlb::LIBID, std::string(layers_tlb::Version));
}

}  // namespace mv
