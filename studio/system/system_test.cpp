// The Studio's process-wide pieces: the machine profile's rules, the web fetcher
// against a server on loopback, and the cells that keep the first value.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "base/testing/loopback_http.hpp"
#include "studio/system/machine_profile.hpp"
#include "studio/system/singletons.hpp"
#include "studio/system/web_client.hpp"
#include "ziroraraz/sources/web_text.hpp"

namespace corvalith::studio {
namespace {

// Checks the whole summary string, so a change in field order or wording fails here too.
TEST(MachineProfile, FamilyAndDriverFromTheAdapterOrNvidiaSmi) {
  struct Case {
    AdapterFacts adapter;
    std::optional<std::string> smi;
    const char* summary;
  };
  // In turn: the driver version comes from driver_info when nvidia-smi gives nothing; an Intel
  // adapter stays qsv although nvidia-smi reports 551.23; AMD gives amf; an unknown hardware card
  // gives hw, and its 1.2 is no plausible driver; a software adapter becomes nvenc once nvidia-smi
  // answers; and a software adapter alone gives none.
  const Case cases[] = {
      {{"NVIDIA GeForce RTX 3070", "", "560.94", false}, std::nullopt,
       "linux|cores=8|eng=none|be=nvenc|gpu=NVIDIA GeForce RTX 3070|nv=560.94"},
      {{"Intel(R) UHD Graphics 770", "32.0.15.6094", "", false}, "551.23\n",
       "linux|cores=8|eng=none|be=qsv|gpu=Intel(R) UHD Graphics 770|nv=551.23"},
      {{"AMD Radeon RX 6600", "", "", false}, std::nullopt, "linux|cores=8|eng=none|be=amf|gpu=AMD Radeon RX 6600|nv=none"},
      {{"Some Card", "1.2", "", false}, std::nullopt, "linux|cores=8|eng=none|be=hw|gpu=Some Card|nv=none"},
      {{"llvmpipe (LLVM 15.0.6, 256 bits)", "", "", true}, "551.23",
       "linux|cores=8|eng=none|be=nvenc|gpu=llvmpipe (LLVM 15.0.6, 256 bits)|nv=551.23"},
      {{"", "", "", true}, std::nullopt, "linux|cores=8|eng=none|be=none|gpu=|nv=none"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(build_machine_profile("linux", 8, c.adapter, c.smi).summary, c.summary);
  }
  // A core count of 0 is raised to 1.
  EXPECT_EQ(build_machine_profile("linux", 0, {}, std::nullopt).cores, 1U);
  // The run begins with 32.0, and a major of 32 is under the floor of 300.
  EXPECT_EQ(read_driver_version("32.0.15.6094"), std::nullopt);
  // 1.2 is passed over for its low major, then 535.104 fits and the trailing .05 is ignored.
  EXPECT_EQ(read_driver_version("v 1.2 then 535.104.05"), (std::pair<std::uint32_t, std::uint32_t>{535, 104}));
  // Three processors give the pairs (0,0), (0,0) and (0,1); the repeated one is a second thread of
  // the same core, which leaves 2.
  EXPECT_EQ(count_cores("processor: 0\nphysical id: 0\ncore id: 0\n\nprocessor: 1\nphysical id: 0\ncore id: 0\n\n"
                        "processor: 2\nphysical id: 0\ncore id: 1\n"),
            2U);
  // Equal addresses show that both calls return the one kept profile.
  EXPECT_EQ(&machine_profile(), &machine_profile());
  EXPECT_GE(machine_profile().cores, 1U);
}

TEST(WebClient, RedirectsTimeLimitsAndAnswers) {
  std::mutex lock;
  std::string agent;
  // The handler writes agent and the test reads it later, so both take the lock.
  base::testing::LoopbackHttp server([&](const std::string& head) {
    const auto path = base::testing::request_path(head);
    {
      std::lock_guard l(lock);
      if (const auto at = head.find("User-Agent: "); at != std::string::npos) {
        // 12 is the length of "User-Agent: "; the value runs from there to the end of the line.
        agent = head.substr(at + 12, head.find("\r\n", at) - at - 12);
      }
    }
    const auto redirect = [](std::string to) { return "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\n\r\n"; };
    // /one reaches /ok on its third request, the last one allowed. /a would need a fourth, so the
    // 302 from /c is reported.
    if (path == "/one") return std::string("HTTP/1.1 301 Moved\r\nLocation: /two\r\nContent-Length: 0\r\n\r\n");
    if (path == "/two") return redirect("/ok");
    if (path == "/a") return redirect("/b");
    if (path == "/b") return redirect("/c");
    if (path == "/c") return redirect("/ok");
    if (path == "/ftp") return redirect("ftp://127.0.0.1/x");
    // 2,000,000 bytes is beyond the limit of 1,048,576.
    if (path == "/big") return "HTTP/1.1 200 OK\r\nContent-Length: 2000000\r\n\r\n" + std::string(2'000'000, 'x');
    if (path == "/ok") return std::string("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    return std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  });
  EXPECT_EQ(web_fetcher(server.url("/one")), "hello");  // two redirects followed
  EXPECT_EQ(web_fetcher(server.url("/a")).error(), "the address answered 302");  // the third is the answer
  // The target's scheme is refused, so the redirect itself becomes the answer.
  EXPECT_EQ(web_fetcher(server.url("/ftp")).error(), "the address answered 302");
  EXPECT_EQ(web_fetcher(server.url("/missing")).error(), "the address answered 404");
  EXPECT_EQ(web_fetcher(server.url("/big")).error(), "the answer is over 1024 KB: point at something smaller");
  EXPECT_EQ(web_fetcher("ftp://127.0.0.1/").error(), "only http and https addresses can be read");
  {
    std::lock_guard l(lock);
    EXPECT_EQ(agent, "Corvalith/4.1.1");
  }
  // A port nobody listens on.
  const auto closed = [] {
    // The server goes away when the lambda returns, which leaves an address whose port was just
    // given up.
    base::testing::LoopbackHttp gone([](const std::string&) { return std::string(); });
    return gone.base();
  }();
  EXPECT_EQ(web_fetcher(closed + "/").error(), "nothing answered at that address");

  install_web_fetcher();
  install_web_fetcher();
  EXPECT_EQ(ziroraraz::fetch_web_text(server.url("/ok")), "hello");  // the engine reads through it
}

// The cells can't be emptied again, so this test relies on running before anything else in the
// process fills them.
TEST(Singletons, TheFirstValueStaysAndKindsRegisterOnce) {
  set_matte_model_path("/models/first.onnx");
  set_matte_model_path("/models/second.onnx");
  EXPECT_EQ(matte_model_path(), std::filesystem::path("/models/first.onnx"));
  auto first = std::make_shared<int>(1);
  // Watches the second runtime without keeping it alive.
  std::weak_ptr<int> later_watch;
  set_ndi_runtime(first);
  {
    // The test's own reference ends with this block, so an expired watch proves that the cell kept
    // none.
    auto later = std::make_shared<int>(2);
    later_watch = later;
    set_ndi_runtime(later);
  }
  EXPECT_EQ(ndi_runtime(), first);
  EXPECT_TRUE(later_watch.expired());  // released again

  // Sixteen threads race for the first use of the sampler state and both window kinds.
  std::vector<std::thread> threads;
  std::set<const GpuUseState*> states;
  std::mutex lock;
  for (int k = 0; k < 16; ++k) {
    threads.emplace_back([&] {
      const auto s = gpu_use_state();
      register_preview_class();
      register_projector_class();
      // Taken only after the three calls, so that it guards the set without putting the racing
      // calls in order.
      std::lock_guard l(lock);
      states.insert(s.get());
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(states.size(), 1U);
  // Sixteen calls for each kind still count as 2.
  EXPECT_EQ(window_kind_registrations(), 2U);
  EXPECT_EQ(register_preview_class().name, "CorvalithPreview");
  (void)gpu_use_percent();  // never waits for a measurement
}

TEST(Singletons, TheBusiestCardGivesTheGpuUse) {
  const auto drm = std::filesystem::temp_directory_path() / ("drm-" + std::to_string(::getpid()));
  const auto card = [&](const char* name, const char* text) {
    std::filesystem::create_directories(drm / name / "device");
    // Mirrors the layout of /sys/class/drm, where each card's figure is in its device folder.
    std::ofstream(drm / name / "device" / "gpu_busy_percent") << text;
  };
  // Nothing has been created yet; the failed listing gives no value instead of throwing.
  EXPECT_EQ(drm_busy_percent(drm), std::nullopt);  // no such folder
  card("card0", "12\n");
  card("card1", "250");  // capped
  card("card2", "busy");
  // An entry without the busy file is skipped, as is the unreadable "busy" of card2.
  std::filesystem::create_directories(drm / "renderD128");
  EXPECT_EQ(drm_busy_percent(drm), 100.0);
  // With the capped card gone, 12 is the largest left, which also shows that the files are read
  // anew on each call.
  std::filesystem::remove(drm / "card1" / "device" / "gpu_busy_percent");
  EXPECT_EQ(drm_busy_percent(drm), 12.0);
  std::filesystem::remove_all(drm);
}

}  // namespace
}  // namespace corvalith::studio
