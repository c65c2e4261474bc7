// What the apply pass remembers between passes: one running feeder per NDI,
// network media and web page source, the NDI start failures already logged, and
// one background-removal worker per source that needs one. Each table is keyed by
// the source's name and sits behind a borrow cell of its own. Taking a feeder out
// of its table stops it (waiting for its thread); a worker is only told to stop.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>

#include "base/json/value.hpp"
#include "studio/document/borrow_cell.hpp"
#include "studio/services/studio_services.hpp"

namespace corvalith::studio {

struct NdiReceiver {
  std::string sender;
  std::shared_ptr<FeedTarget> target;
  StopFlag stop;
  std::thread thread;
  ~NdiReceiver();
};

struct NetMediaFeeder {
  json::Value settings;  // as they were when it started; the sweep compares them
  std::shared_ptr<FeedTarget> target;
  StopFlag stop;
  std::shared_ptr<WakeSignal> wake;
  std::shared_ptr<ChildSlot> child;
  std::thread thread;
  ~NetMediaFeeder();
};

struct WebPageFeeder {
  json::Value settings;  // with "fps" the effective rate
  std::shared_ptr<WebPageChannel> commands;
  std::shared_ptr<FeedTarget> target;
  StopFlag flag;
  std::thread thread;
  ~WebPageFeeder();
};

struct CutoutWorker {
  std::weak_ptr<ziroraraz::MediaEngine> engine;
  StopFlag stop;
  std::shared_ptr<CutoutLabels> labels;
  bool has_thread = false;  // false when the thread couldn't start
  ~CutoutWorker();          // raises the stop flag; never waits
};

struct ApplyState {
  BorrowCell<std::map<std::string, std::unique_ptr<NdiReceiver>>> ndi_receivers;
  BorrowCell<std::map<std::string, std::string>> ndi_failures;
  BorrowCell<std::map<std::string, std::unique_ptr<NetMediaFeeder>>> net_media;
  BorrowCell<std::map<std::string, std::unique_ptr<WebPageFeeder>>> web_pages;
  BorrowCell<std::unordered_map<std::string, std::unique_ptr<CutoutWorker>>> cutouts;
  bool told_empty_slots = false;  // the one debug line about slots still empty
};

}  // namespace corvalith::studio
