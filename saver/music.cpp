#include "saver/music.h"
namespace vx {
Music::Music(platform::Platform& platform, std::array<std::filesystem::path, 4> musicFiles) : platform_(platform), files_(musicFiles) {}
void Music::MusicStart() {}
bool Music::MusicTimer_Timer() { return true; }
void Music::MusicStop() {}
}
