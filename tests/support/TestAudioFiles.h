// Small sound files made by the tests themselves: RIFF WAVE pieces and MP3
// frames of silence.
#pragma once

#include <cstdint>
#include <string>

namespace testfiles {

inline void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

inline void Put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

// One RIFF chunk; an odd body gets its pad byte unless `pad` is false.
inline std::string Chunk(const std::string& id, const std::string& body, bool pad = true) {
    std::string s = id;
    Put32(s, static_cast<uint32_t>(body.size()));
    s += body;
    if (pad && body.size() % 2)
        s.push_back('\0');
    return s;
}

// The body of a "fmt " chunk.
inline std::string Fmt(uint16_t tag, uint16_t channels = 1, uint16_t bits = 8,
                       uint32_t rate = 11025) {
    std::string s;
    Put16(s, tag);
    Put16(s, channels);
    Put32(s, rate);
    Put32(s, rate * channels * bits / 8);
    Put16(s, static_cast<uint16_t>(channels * bits / 8));
    Put16(s, bits);
    return s;
}

inline std::string Riff(const std::string& chunks) {
    std::string s = "RIFF";
    Put32(s, static_cast<uint32_t>(chunks.size() + 4));
    return s + "WAVE" + chunks;
}

// A PCM wave file holding `samples`.
inline std::string Wave(const std::string& samples, uint16_t channels = 1, uint16_t bits = 8) {
    return Riff(Chunk("fmt ", Fmt(1, channels, bits)) + Chunk("data", samples));
}

// MPEG-1 layer III frames of silence: mono, 44100 Hz, 128 kbit/s, 1152
// samples (about 26 ms) each.
inline std::string SilentMp3(int frames) {
    std::string frame(417, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    frame[3] = '\xC0';
    std::string file;
    for (int i = 0; i < frames; ++i)
        file += frame;
    return file;
}

} // namespace testfiles
