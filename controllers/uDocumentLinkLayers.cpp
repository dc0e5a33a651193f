/*
 * Finds the versions of a layer that use a document version, builds filter text for link lookups,
 * and opens layers at most once per alias and version while they stay in the map. The cache keeps
 * its layers in the map given to its constructor, so whoever shares that map shares the opened
 * layers.
 */
#include "controllers/uDocumentLinkLayers.h"

#include "controllers/uControllerParams.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uVersionsDefItf.h"
#include "platform/orvanta/uVersionsHelperItf.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

std::vector<int32_t> VersionsUsingDocument(const std::string& alias, const std::string& documentAlias,
                                           int32_t documentVersion) {
  ComPtr<IVersionsHelper> helper = CreateVersionsHelper();
  ComPtr<IList> versions = helper->GetVersions(alias);
  std::vector<int32_t> numbers;
  for (int32_t i = 0; i < versions->Size(); ++i) {
    auto version = QueryAs<IVersionDef>(versions->Get(i));
    // Items that are no version definitions are skipped; a version without an assembly ends the
    // whole search instead.
    if (!version) continue;
    ComPtr<IAssemblyDef> assembly = version->Get_SourceAssembly();
    if (!assembly)
      throw EBaseException("GetVersionsUsingDocument", "Не задана сборка для источников в версии " +
                                                           std::to_string(version->Get_Number()) + " слоя " + alias);
    if (helper->IsVersionInAssembly(assembly->Get_Code(), documentAlias, documentVersion))
      numbers.push_back(version->Get_Number());
  }
  return numbers;
}

void TLinkFilter::Equals(const std::string& field, const Variant& value) {
  // A "]" would end the bracketed name early and let the rest be read as filter text.
  if (field.find(']') != std::string::npos)
    throw EIllegalArgumentException("TLinkFilter", "Недопустимое имя поля в условии: " + field, "Equals");
  // Equals("A", 1) and then Equals("B", 2) give "[A] = 1 and [B] = 2".
  text_ += (text_.empty() ? "[" : " and [") + field + "] = " + ExprLiteral(value);
}

TLinkLayerCache::TLinkLayerCache(ComPtr<IStringKeyMap> map) : map_(std::move(map)) {}

ComPtr<ILayer> TLinkLayerCache::Get(const std::string& alias, int32_t version) {
  // Alias "Docs" with version 3 is kept under "Docs$Version3", with -1 under plain "Docs".
  const std::string key = version == -1 ? alias : alias + "$Version" + std::to_string(version);
  if (ComPtr<ILayer> layer = QueryAs<ILayer>(map_->Get(key).Get())) return layer;
  ComPtr<ILayer> layer = RequiredLayersManager("TLinkLayerCache")->CreateLayer(Variant(alias));
  ComPtr<IVariables> context;
  if (version != -1) {
    context = CoVariables::Create();
    context->Set("$Version.ВерсияДанных", Variant(version));
  }
  layer->Open(context.Get(), false);
  // Stored only after Open has returned, so a layer whose opening threw is not handed out by a
  // later call.
  map_->Put(key, ComPtr<IUnknown>(layer));
  return layer;
}

}  // namespace mv
