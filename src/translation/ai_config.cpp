/*
 * Reads an AiProviderConfig from JSON: baseUrl, apiKey and model as fields and systemPrompt as an
 * optional one, then lets the record reader's finish give the config or its error.
 */
#include "translation/ai_config.h"

namespace qv::command {

Result<translation::AiProviderConfig> JsonReader<translation::AiProviderConfig>::read(const Json& v) {
  translation::AiProviderConfig c;
  RecordReader reader(v, "AiProviderConfig");
  reader.field("baseUrl", c.base_url);
  reader.field("apiKey", c.api_key);
  reader.field("model", c.model);
  reader.optional_field("systemPrompt", c.system_prompt);
  return reader.finish(std::move(c));
}

}  // namespace qv::command
