// Plays a generated MIDI tune, a generated wave sound and an MP3 (encoded
// from a generated wave with the lame command line, when it is installed)
// through the flat audio functions and the real sound device, for a check by
// ear; with SDL_AUDIODRIVER=disk the device writes its samples to a file (and
// SDL_VIDEODRIVER=dummy runs it where there is no display).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <algorithm>
#include <vector>

#include "VORN_RT/media/Sonvel.h"
#include "VORN_RT/platform/Platform.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& b, uint32_t v, int n, bool bigEndian) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * (bigEndian ? n - 1 - i : i))));
}

void Save(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                static_cast<std::streamsize>(b.size()));
}

// A C major scale on a piano, then a chord, looping from the chord.
Bytes Tune() {
    Bytes t = {0, 0xC0, 0};
    const int notes[] = {60, 62, 64, 65, 67, 69, 71, 72};
    for (int n : notes) {
        Bytes on = {0x90, static_cast<uint8_t>(n), 100};
        t.insert(t.end(), on.begin(), on.end());
        t.insert(t.end(), {0x83, 0x60, 0x80, static_cast<uint8_t>(n), 0, 0});
    }
    t.pop_back();
    t.insert(t.end(), {0, 0xB0, 111, 0, 0, 0x90, 60, 90, 0, 0x90, 64, 90, 0, 0x90, 67, 90,
                       0x87, 0x40, 0x80, 60, 0, 0, 0x80, 64, 0, 0, 0x80, 67, 0, 0, 0xFF, 0x2F, 0});
    Bytes b = {'M', 'T', 'h', 'd'};
    Put(b, 6, 4, true);
    Put(b, 0, 2, true);
    Put(b, 1, 2, true);
    Put(b, 480, 2, true);
    b.insert(b.end(), {'M', 'T', 'r', 'k'});
    Put(b, static_cast<uint32_t>(t.size()), 4, true);
    b.insert(b.end(), t.begin(), t.end());
    return b;
}

// Seconds of a falling sine, 16-bit mono at 22050 Hz.
Bytes Beep(double seconds, double hz) {
    int frames = static_cast<int>(22050 * seconds);
    Bytes data;
    for (int i = 0; i < frames; ++i) {
        double env = 1.0 - static_cast<double>(i) / frames;
        Put(data, static_cast<uint16_t>(static_cast<int16_t>(12000 * env * std::sin(2 * M_PI * hz * i / 22050))), 2, false);
    }
    Bytes b = {'R', 'I', 'F', 'F'};
    Put(b, static_cast<uint32_t>(36 + data.size()), 4, false);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(b, 16, 4, false);
    Put(b, 1, 2, false);
    Put(b, 1, 2, false);
    Put(b, 22050, 4, false);
    Put(b, 44100, 4, false);
    Put(b, 2, 2, false);
    Put(b, 16, 2, false);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put(b, static_cast<uint32_t>(data.size()), 4, false);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

bool Encode(const std::string& wave, const std::string& mp3) {
    pid_t pid = fork();
    if (pid == 0) {
        execlp("lame", "lame", "--quiet", wave.c_str(), mp3.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Lets the sound play, pumping the platform's events and timers as the game's
// frame wait does.
void Play(double seconds) {
    TPlatform& platform = Platform();
    int64_t end = platform.NowMs() + static_cast<int64_t>(seconds * 1000);
    while (platform.NowMs() < end && !platform.Terminated()) {
        platform.WaitEvent(std::min<int64_t>(10, end - platform.NowMs()));
        TPlatformEvent event;
        while (platform.PollEvent(event))
            if (event.Kind == TPlatformEventKind::Close) platform.Terminate();
    }
}

}  // namespace

int main() {
    try {
        Platform();
    } catch (const EVornError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    char pattern[] = "/tmp/vorn-playsound-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    std::string dir = pattern;
    Save(dir + "/tune.mid", Tune());
    Save(dir + "/beep.wav", Beep(0.5, 880));
    Save(dir + "/long.wav", Beep(2.0, 330));
    bool haveMp3 = Encode(dir + "/long.wav", dir + "/music.mp3");

    int failures = 0;
    auto start = std::chrono::steady_clock::now();
    auto check = [&](int32_t result, const char* what) {
        double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%6.2f s  %-24s %s\n", at, what, result ? "ok" : "FAILED");
        if (!result) ++failures;
    };
    check(SonvelInitialize(), "initialise");
    check(SonvelInitMidi(), "MIDI synthesiser");
    check(SonvelInitWave(), "wave player");
    check(SonvelPlayMusic((dir + "/tune.mid").c_str()), "MIDI music");
    SonvelSetMusicVolume(100);
    SonvelFadeInMusic(0);
    Play(4.0);
    SonvelStopMusic();
    for (int i = 0; i < 3; ++i) {
        check(SonvelPlaySound((dir + "/beep.wav").c_str(), 100, 100 + 25 * i, 20 + 30 * i), "wave sound");
        Play(0.4);
    }
    if (haveMp3) {
        check(SonvelPlayMusic((dir + "/music.mp3").c_str()), "MP3 music");
        SonvelSetMusicVolume(100);
        SonvelFadeInMusic(500);
        Play(2.5);
        SonvelStopMusic();
    } else {
        std::printf("%-28s skipped (no lame)\n", "MP3 music");
    }
    SonvelFinalize();
    std::filesystem::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
