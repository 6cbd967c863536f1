// whisper.cpp as upstream builds and calls it: the model opened with the default context
// parameters, each run with the default greedy parameters on the given threads. For every line
// "run" on standard input it runs once over 5 s of a voiced tone and prints the encoder's time in
// milliseconds on a line of its own.
// Usage: upstream_encoder <model.bin> <threads>
#include <whisper.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <model.bin> <threads>\n", argv[0]);
        return 2;
    }
    whisper_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
    whisper_context* context = whisper_init_from_file_with_params(argv[1], whisper_context_default_params());
    if (!context) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    std::vector<float> audio(5 * WHISPER_SAMPLE_RATE);
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = float(0.1 * std::sin(2 * M_PI * 180 * double(i) / WHISPER_SAMPLE_RATE));

    whisper_full_params parameters = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    parameters.n_threads = std::atoi(argv[2]);
    parameters.print_progress = false;
    parameters.print_realtime = false;
    parameters.print_timestamps = false;

    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        if (std::strncmp(line, "run", 3) != 0)
            continue;
        whisper_reset_timings(context);
        if (whisper_full(context, parameters, audio.data(), int(audio.size())) != 0) {
            std::fprintf(stderr, "the run failed\n");
            return 1;
        }
        std::printf("%.1f\n", double(whisper_get_timings(context)->encode_ms));
        std::fflush(stdout);
    }
    whisper_free(context);
    return 0;
}
