#pragma once
// The libcurl transport: every transfer and every timer of the process runs
// on one network thread through the multi interface, so a waiting request
// holds no other thread.

#include <memory>

#include "net/http_client.h"

namespace qv::net {

class CurlLoop;

class CurlTransport final : public Transport {
 public:
  CurlTransport();
  ~CurlTransport() override;
  Result<std::shared_ptr<Client>, Failure> build(const ClientConfig& config) override;

 private:
  std::shared_ptr<CurlLoop> loop_;
};

}  // namespace qv::net
