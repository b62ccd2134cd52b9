// A list of proxies as a proxy file or the batch window's box holds it: comments and blanks skipped, every
// proxy checked, the first bad one named with its line and without its password.
#include "batch/proxy_list.h"

#include <gtest/gtest.h>

namespace lexomir {
namespace {

TEST(ProxyList, CommentsAndBlanksAreSkippedAndEveryProxyIsKept) {
  ProxyListFault fault;
  const auto proxies =
      split_proxy_list("# ours\r\n  10.0.0.2:8080  \n\n\t[::1]:3128\nalice:secret@proxy.example:80", fault);
  ASSERT_TRUE(proxies);
  EXPECT_EQ(*proxies,
            (std::vector<std::string>{"10.0.0.2:8080", "[::1]:3128", "alice:secret@proxy.example:80"}));
  EXPECT_EQ(split_proxy_list("", fault), std::vector<std::string>{});
}

TEST(ProxyList, TheFirstBadProxyIsNamedByItsLineWithoutItsPassword) {
  ProxyListFault fault;
  EXPECT_FALSE(
      split_proxy_list("10.0.0.2:8080\n# fine\nalice:secret@proxy.example:65536\nnot a proxy", fault));
  EXPECT_EQ(fault.line, 3);
  EXPECT_EQ(fault.shown, "alice:***");
  EXPECT_NE(fault.fault.find("port"), std::string::npos) << fault.fault;
}

}  // namespace
}  // namespace lexomir
