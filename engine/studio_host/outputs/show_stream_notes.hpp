// Stream changes that reach the show from outside its own sequence: a stream
// started by anyone, the stream's outputs stopped under a show that relied on
// them, and the Studio stopped. Each takes the show lock once, never waits,
// and publishes the changed session (or nothing when nothing changed).
#pragma once

#include <string>

namespace corvalith::engine {

class Engine;

void note_stream_started(const Engine& engine);
void note_stream_stopped(const Engine& engine);
// Always resets the show; `reason` becomes the detail of the steps it closes.
void end_show_on_stream_end(const Engine& engine, const std::string& reason);

}  // namespace corvalith::engine
