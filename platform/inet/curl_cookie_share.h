#pragma once
// The libcurl share handle that holds the Linux build's cookie store.
#include <curl/curl.h>

namespace lexomir::platform {

// Initialises libcurl once for the process and hands out the share handle that holds the cookies.
// It lives as long as the process: detached workers may still use it while the program ends.
CURLSH* cookie_share();

}  // namespace lexomir::platform
