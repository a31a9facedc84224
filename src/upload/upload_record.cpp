/*
 * Maps an UploadRecord to JSON and back. to_json always writes all four keys and puts null for an
 * empty delete_hash. The reader fills a record field by field through RecordReader, and finish
 * gives the Result.
 */
#include "upload/upload_record.h"

namespace qv::upload {

Json to_json(const UploadRecord& record) {
  Json j = Json::object();
  j["url"] = record.url;
  j["delete_hash"] = record.delete_hash ? Json(*record.delete_hash) : Json(nullptr);
  j["provider"] = record.provider;
  j["timestamp"] = record.timestamp;
  return j;
}

}  // namespace qv::upload

namespace qv::command {

Result<upload::UploadRecord> JsonReader<upload::UploadRecord>::read(const Json& v) {
  upload::UploadRecord r;
  RecordReader reader(v, "UploadRecord");
  reader.field("url", r.url);
  reader.optional_field("delete_hash", r.delete_hash);
  reader.field("provider", r.provider);
  reader.field("timestamp", r.timestamp);
  return reader.finish(std::move(r));
}

}  // namespace qv::command
