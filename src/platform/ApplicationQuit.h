#pragma once
// Whether the application is quitting. Set where quit begins (the Quit menu
// item, its shortcut, SIGTERM and SIGINT all go through quitApplication())
// and again by the shut-down itself, for an event loop ended another way;
// read from any thread. Work that ends without its outcome because the
// application is going (a request under way whose device object goes with
// the shut-down) asks it, to say that the application quit rather than that
// the device left. It stays set to the end of the process; a new
// application delegate (the tests make one after another in one process)
// clears it.

namespace platform {

void markApplicationQuitting();
void clearApplicationQuitting();
bool applicationIsQuitting();

} // namespace platform
