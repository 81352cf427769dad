// Where the platform layer reports what it cannot show (failed loads, message
// boxes without a display). The game routes it into its own log at start-up.
#pragma once

#include <functional>
#include <string>

namespace plat {

using LogSink = std::function<void(const std::string&)>;

// Replaces the sink; an empty sink restores the default (standard error).
void SetLogSink(LogSink sink);
void Log(const std::string& line);

} // namespace plat
