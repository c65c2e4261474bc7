/*
 * Checks that the application context is built on another thread with at least kContextThreadStack
 * of stack, and that an exception thrown there comes back as the error's text. The second test
 * then reads the built context itself, and the script that writes a failure reason over the page.
 */
#include "apps/desktop/start/app_context.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

namespace corvalith::desktop {
namespace {

// pthread_getattr_np fills in the attributes of the calling thread, so the size is the builder's
// only when this runs inside the callback.
std::size_t own_stack_size() {
  pthread_attr_t attr;
  pthread_getattr_np(pthread_self(), &attr);
  std::size_t size = 0;
  pthread_attr_getstacksize(&attr, &size);
  pthread_attr_destroy(&attr);
  return size;
}

TEST(AppContext, IsBuiltOnAThreadWithAnEightMegabyteStackAndAFaultComesBackAsText) {
  std::size_t stack = 0;
  pthread_t builder{};
  auto built = build_on_context_thread([&] {
    stack = own_stack_size();
    builder = pthread_self();
    return build_app_context(builtin_assets());
  });
  ASSERT_TRUE(built) << built.error();
  EXPECT_GE(stack, kContextThreadStack);
  EXPECT_FALSE(pthread_equal(builder, pthread_self()));

  // The return type is spelled out because a body that only throws would be deduced as void.
  auto failed = build_on_context_thread([]() -> AppContext { throw std::runtime_error("no asset set"); });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "no asset set");
}

TEST(AppContext, HoldsTheOneStartPageUnderThePolicyTheNameAndAnIcon) {
  const AppContext context = build_app_context(builtin_assets());
  ASSERT_EQ(context.assets.size(), 1u);
  const std::string& page = context.assets.at("/index.html");
  EXPECT_NE(page.find("<p>Starting Corvalith\u2026</p>"), std::string::npos);
  EXPECT_NE(page.find(std::string("content=\"") + std::string(kPagePolicy) + "\""), std::string::npos);
  // The check above compares the page with the same constant and would pass after an edit to the
  // policy; this one fails when its length changes.
  EXPECT_EQ(kPagePolicy.size(), 52u);
  EXPECT_EQ(context.package.name, "Corvalith");
  EXPECT_EQ(context.package.package_name, "corvalith-desktop");
  EXPECT_NE(context.default_icon, nullptr);
  // A reason with quotes and markup stays text.
  EXPECT_EQ(start_failure_script("a \"b\" <i>"),
            "document.querySelector('p').textContent = \"Corvalith couldn't start: a \\\"b\\\" <i>\";");
}

}  // namespace
}  // namespace corvalith::desktop
