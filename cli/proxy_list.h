#pragma once
// The proxies of a batch from -x and --proxy-file, checked before anything is asked.
#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "text/text.h"

namespace lexomir {

// The proxies as the proxy box would hold them (GBK), or nothing with error set: a file that cannot be read
// or names no proxy, a line of a file that is no proxy (with its number), a proxy not valid in the chosen
// encoding. A message never shows a password, nor what follows the first colon of a text that is no proxy.
std::optional<std::vector<Text>> read_proxies(const CliOptions& options, std::string& error);

}  // namespace lexomir
