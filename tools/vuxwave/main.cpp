// vuxwave: makes a mono 16-bit PCM wave file from a one-line description:
// "rate milliseconds hertz decay", a tone of that pitch whose loudness falls
// by the decay factor (per millisecond, 0 to 1) from full at the start.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>

namespace {

struct ToneLine {
    int rate = 0;
    int milliseconds = 0;
    double hertz = 0.0;
    double decay = 0.0;
};

void Put(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    }
}

std::string WaveFile(const ToneLine& tone) {
    // Multiplied before dividing to keep precision, rounding down: 11025 Hz for 50 ms gives 551
    // samples. The limits in main keep the product at 960,000,000 or less, which fits 32 bits.
    const auto count =
        static_cast<uint32_t>(tone.rate) * static_cast<uint32_t>(tone.milliseconds) / 1000;
    std::string samples;
    for (uint32_t i = 0; i < count; ++i) {
        const double ms = 1000.0 * i / tone.rate;
        // With decay in 0..1 the level stays within -1..1. A decay of 0.99 leaves about 0.37 after
        // 100 ms.
        const double level = std::pow(tone.decay, ms) *
                             std::sin(2.0 * std::numbers::pi * tone.hertz * i / tone.rate);
        // The peak of 30000 stays below the 16-bit limit of 32767. Going through int16_t keeps the
        // two's complement bits of negative samples.
        Put(samples, static_cast<uint16_t>(static_cast<int16_t>(std::lround(level * 30000.0))), 2);
    }
    std::string out = "RIFF";
    // The 36 is what follows this field before the samples: 4 bytes of "WAVE", 24 of format chunk
    // and 8 of data chunk header.
    Put(out, static_cast<uint32_t>(36 + samples.size()), 4);
    out += "WAVEfmt ";
    Put(out, 16, 4);
    Put(out, 1, 2); // PCM
    Put(out, 1, 2); // mono
    Put(out, static_cast<uint32_t>(tone.rate), 4);
    Put(out, static_cast<uint32_t>(tone.rate) * 2, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    out += "data";
    Put(out, static_cast<uint32_t>(samples.size()), 4);
    return out + samples;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vuxwave TONE.txt OUT.wav\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    ToneLine tone;
    // WaveFile relies on these limits; the lowest, 1000 Hz for 1 ms, still gives one sample.
    if (!(in >> tone.rate >> tone.milliseconds >> tone.hertz >> tone.decay) || tone.rate < 1000 ||
        tone.rate > 96000 || tone.milliseconds < 1 || tone.milliseconds > 10000 ||
        tone.decay < 0.0 || tone.decay > 1.0) {
        std::cerr << "vuxwave: the line must be \"rate milliseconds hertz decay\"\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << WaveFile(tone);
    return out ? 0 : 1;
}
