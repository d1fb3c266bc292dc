// Notice of journals and markers removed or replaced behind a writer's
// back. A writer keeps its journal and markers open (and its journal
// mapped) from one operation to the next; one removed meanwhile would take
// its records with it. The system tells (inotify, delivering SIGIO) when a
// watched file loses a name, and the next operation asks a flag: no call
// per operation.
#pragma once

#include <string>

namespace kv::journal {

// Watches the journal or marker at path, open in this process.
void watch_journal(const std::string &path);

// Whether a watched file lost a name (or this process was forked) since
// the last call; what the system queued is read then.
bool journals_changed();

}  // namespace kv::journal
