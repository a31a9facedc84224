#pragma once
// An in-process tray for tests: keeps each icon's spec and current menu and
// lets a test choose items and click the icon as a user would.

#include <map>
#include <mutex>
#include <optional>

#include "platform/tray.h"

namespace qv::platform {

class FakeTrayIcon final : public TrayIcon {
 public:
  explicit FakeTrayIcon(TrayIconSpec spec) : spec_(std::move(spec)) {}
  const std::string& id() const override { return spec_.id; }
  Status set_menu(const std::vector<TrayMenuItem>& menu) override;

  std::vector<TrayMenuItem> menu() const;
  const TrayIconSpec& spec() const { return spec_; }
  // Runs the menu handler as if the item had been chosen.
  void choose(const std::string& item_id);
  void click(const TrayClick& click);
  // The next set_menu fails with this text.
  void fail_next_set_menu(std::string text);

 private:
  mutable std::mutex mutex_;
  TrayIconSpec spec_;
  std::optional<std::string> fail_next_;
};

class FakeTrayService final : public TrayService {
 public:
  Result<std::shared_ptr<TrayIcon>> create(TrayIconSpec spec) override;
  std::shared_ptr<TrayIcon> find(const std::string& id) override;
  std::shared_ptr<FakeTrayIcon> icon(const std::string& id);
  // The next create fails with this text.
  void fail_next_create(std::string text);

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<FakeTrayIcon>> icons_;
  std::optional<std::string> fail_next_;
};

}  // namespace qv::platform
